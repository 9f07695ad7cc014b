// The whole program, desktrio itself, under scripts made of any bytes: menus, keys, typing,
// clicks and drags anywhere, waits, dates and times, print requests with hostile names,
// printer states, drains. Each input is one run of `desktrio --script` in a drive of its own,
// with a file outside the drive that a link inside points at. The run ends by itself, by
// the end of its script or a line it refuses (exit 0 or 1), never by a signal or a sanitizer
// report, within a minute; and the printer never gets a byte of the file outside the drive.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The leak check searches the printer's output for this text, so it must not occur in the drive's
// own files or in anything a script can type or name.
const char* const secret = "OUTSIDE-THE-DRIVE-4f1c";

// The lengths of this table and the four below are repeated as plain numbers in script_from's pick
// calls. An entry added without raising its number is never chosen; one removed without lowering
// it lets pick index past the end.
const char* const menus[] = {"Calculator", "Clock", "Print Spooler", "Print File...",
                             "Close Accessories"};
const char* const keys[] = {"Return", "Escape", "Tab",   "Backspace", "Space",  "Up",
                            "Down",   "Left",   "Right", "F10",       "Delete", "Home"};
// Besides plain files: the link, two climbs with .. that end at SECRET.TXT beside the drive, a
// missing file, a drive letter the run is not given, a folder, a path through a file, lower case,
// and a name with no backslash after the colon.
const char* const names[] = {
    "C:\\A.TXT",
    "C:\\B.TXT",
    "C:\\DIR\\C.TXT",
    "C:\\LINK.TXT",
    "C:\\..\\SECRET.TXT",
    "C:\\DIR\\..\\..\\SECRET.TXT",
    "C:\\NONE.TXT",
    "Z:\\A.TXT",
    "C:\\DIR",
    "C:\\A.TXT\\..\\B.TXT",
    "c:\\a.txt",
    "C:A.TXT",
};
const char* const shows[] = {"calc", "clock", "spooler", "windows", "bells", "printer"};
const char* const states[] = {"ready", "busy", "offline", "timeout"};

// Writes at most 60 lines, stopping once the input is used up. A line begun with too few bytes is
// still completed, because the provider then returns the lowest value of each range.
std::string script_from(FuzzedDataProvider& in) {
  std::ostringstream s;
  auto pick = [&](int n) { return in.ConsumeIntegralInRange<int>(0, n - 1); };
  for (int line = 0; line < 60 && in.remaining_bytes() > 0; line++) {
    switch (pick(13)) {
      case 0:
        s << "menu " << menus[pick(5)] << "\n";
        break;
      case 1: {
        std::string text;
        int n = pick(12);
        static const char chars[] = "0123456789.+-*/%=\\CcEeMmRr:xX ";
        // The - 1 leaves out the string's terminating zero.
        for (int i = 0; i < n; i++) text += chars[pick(sizeof chars - 1)];
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (!text.empty()) s << "type " << text << "\n";
        break;
      }
      case 2:
        s << "key " << keys[pick(12)] << "\n";
        break;
      case 3:
        s << "click " << pick(640) << " " << pick(400) << (pick(4) == 0 ? " shift" : "") << "\n";
        break;
      case 4:
        s << "drag " << pick(640) << " " << pick(400) << " " << pick(640) << " " << pick(400)
          << "\n";
        break;
      case 5:
        s << "wait " << pick(120001) << "\n";
        break;
      case 6:
        s << "print " << names[pick(12)];
        // Copies run from 0 to 3, so a request for none is tried too.
        if (pick(2)) s << " copies " << pick(4);
        if (pick(3) == 0) s << " delete";
        s << "\n";
        break;
      case 7:
        s << "printer " << states[pick(4)] << "\n";
        break;
      case 8:
        s << "drain\n";
        break;
      case 9:
        s << "show " << shows[pick(6)] << "\n";
        break;
      case 10: {
        int month = 1 + pick(12);
        // Days are 10 to 19, which exist in every month and need no padding: picks of 40, 1 and 5
        // give 2020-02-15.
        s << "date " << 1980 + pick(120) << "-" << (month < 10 ? "0" : "") << month << "-1"
          << pick(10) << "\n";
        break;
      }
      case 11: {
        int h = pick(24), m = pick(60);
        s << "time " << (h < 10 ? "0" : "") << h << ":" << (m < 10 ? "0" : "") << m << ":00\n";
        break;
      }
      default:
        // std::hex stays set on the stream, so without std::dec the coordinates and waits of later
        // lines would come out in hexadecimal.
        s << "key 0x" << std::hex << in.ConsumeIntegral<uint16_t>() << std::dec << "\n";
        break;
    }
  }
  return s.str();
}

// The temporary stream closes at the end of the statement, so the text is written out before the
// program is started.
void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as empty, which is how a run that printed nothing passes the
// leak check.
std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The folder stands in single quotes in a shell command, so its name must contain none; the
// mkdtemp template ensures that.
void remove_tree(const std::string& dir) {
  std::string cmd = "rm -rf '" + dir + "'";
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cannot remove %s\n", dir.c_str());
}

}  // namespace

// Everything of a run lies under one new folder. Only a run that passes reaches remove_tree; an
// abort leaves the folder with its script, output and error text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  char tmpl[] = "/tmp/desktrio-fuzz-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) std::abort();
  const std::string top = tmpl, drive = top + "/c", state = top + "/state";
  mkdir(drive.c_str(), 0700);
  mkdir((drive + "/DIR").c_str(), 0700);
  mkdir(state.c_str(), 0700);
  write_file(drive + "/A.TXT", "one\ttab\r\nline two\f");
  // 3000 characters with no line end make one very long line.
  write_file(drive + "/B.TXT", std::string(3000, 'b'));
  write_file(drive + "/DIR/C.TXT", "c\n");
  write_file(top + "/SECRET.TXT", secret);
  if (symlink((top + "/SECRET.TXT").c_str(), (drive + "/LINK.TXT").c_str()) != 0) std::abort();
  const std::string script = top + "/run.script", out = top + "/printer.out";
  write_file(script, script_from(in));

  std::vector<std::string> args = {DESKTRIO_BINARY, "--script",  script,       "--drive",
                                   "C=" + drive,    "--printer", "file:" + out};
  // argv and envp hold pointers into the strings of args and env_strings, so neither vector may
  // change once its pointers are taken. Both lists must end with a null pointer.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The child's own state and runtime folders, so that nothing of the user's is touched.
  std::vector<std::string> env_strings = {"XDG_STATE_HOME=" + state, "XDG_CONFIG_HOME=" + state,
                                          "XDG_RUNTIME_DIR=" + state, "HOME=" + top};
  // Copies the rest of the environment but skips the inherited XDG_ and HOME entries, which would
  // otherwise stand beside the four set above.
  for (char** e = environ; *e != nullptr; e++) {
    if (std::strncmp(*e, "XDG_", 4) != 0 && std::strncmp(*e, "HOME=", 5) != 0)
      env_strings.push_back(*e);
  }
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, (top + "/stderr").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // Polls every 10 ms. Only the sleeps are counted, so the real limit is slightly over a minute.
  // The waitpid after SIGKILL blocks until the child is reaped.
  for (int waited_ms = 0;; waited_ms += 10) {
    pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) break;
    if (waited_ms > 60000) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      std::fprintf(stderr, "desktrio did not end within a minute:\n%s\n",
                   read_file(script).c_str());
      std::abort();
    }
    usleep(10000);
  }
  // Read only after the child has ended, so the text is complete. The exit status alone is not
  // enough: AddressSanitizer exits with 1 by default, a status allowed here, and an undefined
  // behaviour report can let the program run on to exit 0.
  const std::string said = read_file(top + "/stderr");
  const bool ended_well = WIFEXITED(status) &&
                          (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1) &&
                          said.find("Sanitizer") == std::string::npos &&
                          said.find("runtime error") == std::string::npos;
  const bool leaked = read_file(out).find(secret) != std::string::npos;
  if (!ended_well || leaked) {
    std::fprintf(stderr, "%s\nscript:\n%s\nstandard error:\n%s\n",
                 leaked ? "the printer got the file outside the drive" : "desktrio failed",
                 read_file(script).c_str(), said.c_str());
    std::abort();
  }
  remove_tree(top);
  return 0;
}
