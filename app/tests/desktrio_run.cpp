/*
 * Runs the binary through the shell and gathers what it leaves behind. SetUp makes a temporary
 * directory, and run and run_args build a command line that changes into it, sets the variables
 * from environment() and redirects the output to files. run_command executes that line and reads
 * the files back, while printed and expect_image look at what else the run wrote there. TearDown
 * removes the directory, so results must be read before it.
 */
#include "app/tests/desktrio_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/xol/env_png.h"

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_file(const fs::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary);
  f << text;
}

void Desktrio::SetUp() {
  char tmpl[] = "/tmp/desktrio-run-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  dir_ = tmpl;
  fs::create_directory(dir_ / "rt");
  // Mode 0700, because this becomes XDG_RUNTIME_DIR, which the XDG specification wants open to its
  // owner alone.
  fs::permissions(dir_ / "rt", fs::perms::owner_all);
  write_file(dir_ / "MEMO.TXT", "hello\tworld\r\nline two\r\n");
}

void Desktrio::TearDown() { fs::remove_all(dir_); }

run_result Desktrio::run_command(const std::string& cmd) {
  run_result r;
  int status = std::system(cmd.c_str());
  // -1 means the shell itself did not exit normally or could not be started. A signal that kills
  // desktrio under the shell usually shows as 128 plus its number, such as 139 for SIGSEGV.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = read_file(dir_ / "out.txt");
  r.err = read_file(dir_ / "err.txt");
  return r;
}

run_result Desktrio::run(const std::string& script, const std::string& options, bool from_stdin) {
  write_file(dir_ / "script.txt", script);
  // The cd comes first, so script.txt, out.txt, err.txt and a relative printer.out all land in
  // dir_.
  std::string cmd = "cd '" + dir_.string() + "' && " + environment() + " '" DESKTRIO_BINARY "' " +
                    (from_stdin ? "--script - " : "--script script.txt ") + printer_option_ + " " +
                    options + (from_stdin ? " < script.txt" : " < /dev/null") +
                    " > out.txt 2> err.txt";
  return run_command(cmd);
}

run_result Desktrio::run_args(const std::string& args) {
  std::string cmd = "cd '" + dir_.string() + "' && " + environment() + " '" DESKTRIO_BINARY "' " +
                    args + " < /dev/null > out.txt 2> err.txt";
  return run_command(cmd);
}

std::string Desktrio::environment() const {
  std::string cups = cups_server_.empty() ? (dir_ / "no-cups.sock").string() : cups_server_;
  // Under LeakSanitizer, what SDL leaves to libdbus (a run that tries the window) is not
  // desktrio's leak.
  return "XDG_RUNTIME_DIR='" + (dir_ / "rt").string() + "' XDG_STATE_HOME='" +
         (dir_ / "state").string() + "' XDG_CONFIG_HOME='" + (dir_ / "config").string() +
         "' CUPS_SERVER='" + cups +
         "' LSAN_OPTIONS='suppressions=" DESKTRIO_SOURCE
         "/host/ui/sdl/tests/lsan_suppressions.txt'";
}

std::string Desktrio::printed() { return read_file(dir_ / "printer.out"); }

void Desktrio::expect_image(const std::string& snapshot, const std::string& expected_name) {
  fs::path expected = fs::path(DESKTRIO_SOURCE) / "app/tests/expected" / expected_name;
  env_image got, want;
  ASSERT_TRUE(env_read_png((dir_ / snapshot).string(), got)) << snapshot;
  // The && stops at a missing or unreadable expected image, which thus counts as a difference.
  bool same = env_read_png(expected.string(), want) && got.width == want.width &&
              got.height == want.height && got.rgb == want.rgb;
  if (!same) {
    fs::path actual = expected;
    // += extends the file name itself, a.png to a.png.actual, where /= would add a path component.
    actual += ".actual";
    fs::copy_file(dir_ / snapshot, actual, fs::copy_options::overwrite_existing);
    ADD_FAILURE() << expected_name << " differs from the snapshot; the snapshot is in " << actual;
  }
}
