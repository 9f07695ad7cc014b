// The private CUPS server for tests: configuration, start and stop, queues, and the FIFOs.
#include "host/printer/tests/cups_server.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/clock/clock.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Split in two because tv_nsec must stay below one billion: 1500 ms becomes 1 s and 500000000 ns.
// A signal can cut the sleep short, so callers loop on a condition or a deadline.
void nap_ms(long ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000};
  nanosleep(&ts, nullptr);
}

// The stream is a temporary, so the text is flushed and the file closed before chmod runs. The
// mode is set by chmod because the umask would take bits away from a newly created file.
void write_file(const std::string& path, const std::string& text, mode_t mode) {
  std::ofstream(path, std::ios::binary) << text;
  chmod(path.c_str(), mode);
}

// Looks in fixed directories and not in PATH, as an ordinary user's PATH may lack the sbin ones
// where cupsd lives. The first match wins; empty means not found.
std::string find_program(const std::string& name) {
  for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin", "/usr/local/sbin"}) {
    std::string path = std::string(dir) + "/" + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

// A driver file for a raw printer whose one filter copies the job unchanged.
std::string pass_through_ppd(const std::string& filter) {
  // The cupsFilter line does the work: it takes raw jobs at cost 0 through the given program. The
  // rest describes a plain A4 printer.
  return "*PPD-Adobe: \"4.3\"\n"
         "*FormatVersion: \"4.3\"\n"
         "*FileVersion: \"1.0\"\n"
         "*LanguageVersion: English\n"
         "*LanguageEncoding: ISOLatin1\n"
         "*PCFileName: \"PASSTHRU.PPD\"\n"
         "*Manufacturer: \"desktrio\"\n"
         "*Product: \"(pass-through test printer)\"\n"
         "*ModelName: \"desktrio pass-through\"\n"
         "*ShortNickName: \"desktrio pass-through\"\n"
         "*NickName: \"desktrio pass-through\"\n"
         "*PSVersion: \"(3010.000) 0\"\n"
         "*LanguageLevel: \"3\"\n"
         "*ColorDevice: False\n"
         "*DefaultColorSpace: Gray\n"
         "*FileSystem: False\n"
         "*Throughput: \"1\"\n"
         "*cupsVersion: 2.4\n"
         "*cupsFilter: \"application/vnd.cups-raw 0 " +
         filter +
         "\"\n"
         "*OpenUI *PageSize/Page Size: PickOne\n"
         "*OrderDependency: 10 AnySetup *PageSize\n"
         "*DefaultPageSize: A4\n"
         "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
         "*CloseUI: *PageSize\n"
         "*DefaultImageableArea: A4\n"
         "*ImageableArea A4: \"0 0 595 842\"\n"
         "*DefaultPaperDimension: A4\n"
         "*PaperDimension A4: \"595 842\"\n";
}

const char generic_pdf_ppd[] = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

}  // namespace

std::string cups_test_server::find_cupsd() { return find_program("cupsd"); }

// Empty means the tests can run; otherwise the text is the reason a test gives for skipping.
std::string cups_test_server::unavailable() {
  if (!find_cupsd().empty()) return {};
  return "cupsd cannot start here: it is not installed (Debian's cups package; "
         "scripts/setup.sh test installs it)";
}

std::string cups_test_server::pdf_unavailable() {
  if (access(generic_pdf_ppd, R_OK) != 0)
    return std::string("there is no ") + generic_pdf_ppd +
           " (Debian's cups-filters; scripts/setup.sh test installs it)";
  if (find_program("pdfinfo").empty() || find_program("pdftoppm").empty())
    return "pdfinfo and pdftoppm are not installed (Debian's poppler-utils; scripts/setup.sh "
           "test installs it)";
  return {};
}

// The output is a plain file with no reader thread, so printed() knows nothing of this queue and
// pdf_printed() reads the file instead. *why is set only on failure.
bool cups_test_server::add_pdf_queue(const std::string& name, std::string* why) {
  std::string out = pdf_output(name);
  // cupsd opens the file afresh for every job, as the user its backends run as.
  write_file(out, "", 0666);
  std::string said;
  int status =
      run({"lpadmin", "-p", name, "-E", "-v", "file://" + out, "-P", generic_pdf_ppd}, &said);
  if (status != 0) {
    *why = "lpadmin failed (" + std::to_string(status) + "): " + said;
    return false;
  }
  return true;
}

cups_test_server::pdf_facts cups_test_server::pdf_printed(const std::string& queue) {
  pdf_facts facts;
  std::ifstream in(pdf_output(queue), std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), {});
  // Cuts from the first header to the last end mark, dropping whatever a backend put around them.
  // With the header at 3 and the mark at 1000, 1002 bytes are kept, the mark's own 5 included.
  size_t start = got.find("%PDF-"), end = got.rfind("%%EOF");
  if (start == std::string::npos || end == std::string::npos || end < start) {
    facts.why = "no PDF in the " + std::to_string(got.size()) + " bytes printed";
    return facts;
  }
  std::string pdf = dir_ + "/" + queue + ".pdf", pages = dir_ + "/" + queue + "-page";
  write_file(pdf, got.substr(start, end + 5 - start), 0644);
  std::string info;
  run({"pdfinfo", pdf}, &info);
  // The newline ties the match to the start of a line, so a title containing the word cannot
  // match. The pattern is 7 characters long, and atoi skips the blanks after it.
  size_t at = info.find("\nPages:");
  if (at == std::string::npos) {
    facts.why = "pdfinfo: " + info;
    return facts;
  }
  facts.pages = std::atoi(info.c_str() + at + 7);
  std::string said;
  if (run({"pdftoppm", "-gray", "-r", "30", pdf, pages}, &said) != 0) {
    facts.why = "pdftoppm: " + said;
    return facts;
  }
  for (int page = 1; page <= facts.pages; page++) {
    // pdftoppm numbers the pages with as many digits as the last one has.
    std::string number = std::to_string(page);
    // With 12 pages, page 3 gets 2 - 1 = 1 zero and becomes "03"; page 12 gets none.
    number.insert(0, std::to_string(facts.pages).size() - number.size(), '0');
    std::ifstream pgm(pages + "-" + number + ".pgm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, most = 0;
    pgm >> magic >> width >> height >> most;
    // Exactly one whitespace byte separates the header from the pixels. Skipping more, as >>
    // would, could swallow pixels whose value happens to be a blank.
    pgm.get();
    long dark = 0;
    for (long i = 0; pgm && i < static_cast<long>(width) * height; i++) {
      int c = pgm.get();
      // Dark means below half of the brightest value: for 255 that is 0 to 126. The test for c >=
      // 0 leaves out the end of a file that is too short.
      if (c >= 0 && c < most / 2) dark++;
    }
    // A page whose file is missing leaves magic empty; it still gets its entry, so dark_pixels
    // keeps one count per page, in page order.
    if (magic != "P5") facts.why = "page " + number + " was not rendered";
    facts.dark_pixels.push_back(dark);
  }
  return facts;
}

bool cups_test_server::set_default(const std::string& name, std::string* why) {
  std::string said;
  int status = run({"lpadmin", "-d", name}, &said);
  if (status != 0) *why = "lpadmin -d failed (" + std::to_string(status) + "): " + said;
  return status == 0;
}

bool cups_test_server::start_with_queue(const std::string& name, std::string* why) {
  if (!start(why) || !add_queue(name, why)) return false;
  // Set only once the queue exists. It stays in the process's environment after this object is
  // gone, so the test has to unset it, as CupsTest::TearDown does.
  setenv("CUPS_SERVER", socket_.c_str(), 1);
  return true;
}

// The order matters: the server goes first so that it no longer writes to the FIFOs, then the flag
// ends each reader within about one poll timeout. The descriptors are closed only after the join,
// since the thread is still using them until then, and the directory goes last.
cups_test_server::~cups_test_server() {
  stop();
  stopping_ = true;
  for (auto& [name, r] : readers_) {
    if (r->thread.joinable()) r->thread.join();
    if (r->read_fd >= 0) ::close(r->read_fd);
    if (r->keep_fd >= 0) ::close(r->keep_fd);
  }
  if (!dir_.empty()) {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
}

// Runs once, when start() makes the directory. Later starts find the same files, which is how
// queues outlive a restart.
void cups_test_server::write_config() {
  for (const char* sub : {"spool", "cache", "state", "tmp", "log", "ppd"}) {
    fs::create_directories(dir_ + "/" + sub);
  }
  // CUPS's filters run as another user and keep their temporary files here.
  chmod((dir_ + "/tmp").c_str(), 01777);
  std::ostringstream files;
  files << "ServerRoot " << dir_ << "\n"
        << "RequestRoot " << dir_ << "/spool\n"
        << "CacheDir " << dir_ << "/cache\n"
        << "StateDir " << dir_ << "/state\n"
        << "TempDir " << dir_ << "/tmp\n"
        << "ErrorLog " << dir_ << "/log/error_log\n"
        << "AccessLog " << dir_ << "/log/access_log\n"
        << "PageLog " << dir_ << "/log/page_log\n"
        << "Printcap " << dir_ << "/printcap\n"
        << "FileDevice Yes\n";
  // As root, cupsd runs filters as an unprivileged user; as anyone else, as that user.
  if (geteuid() == 0) {
    // User and group are looked up separately, because cupsd needs names that exist on this
    // machine; each has its own fallback.
    const passwd* lp = getpwnam("lp");
    const group* lp_group = getgrnam("lp");
    files << "User " << (lp != nullptr ? "lp" : "nobody") << "\n"
          << "Group " << (lp_group != nullptr ? "lp" : "nogroup") << "\n"
          << "SystemGroup root\n";
  }
  write_file(dir_ + "/cups-files.conf", files.str(), 0644);
  std::ostringstream conf;
  // Listening on the private socket alone keeps this server apart from the machine's own cupsd.
  // The open policy lets lpadmin add queues without being asked for a password.
  conf << "LogLevel debug\n"
       << "Listen " << socket_ << "\n"
       << "Browsing No\n"
       << "WebInterface No\n"
       << "DefaultAuthType None\n"
       << "DirtyCleanInterval 0\n"  // printers.conf is saved at once, for a restart
       << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
       << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
  write_file(dir_ + "/cupsd.conf", conf.str(), 0644);
  // CUPS passes a filter the job's file as sixth argument, or leaves it out and feeds standard
  // input. The expansion then yields "-", which cat reads as standard input.
  write_file(dir_ + "/pass-through", "#!/bin/sh\nexec cat \"${6:--}\"\n", 0755);
  write_file(dir_ + "/pass-through.ppd", pass_through_ppd(dir_ + "/pass-through"), 0644);
}

// Can be called again after stop() or kill_now(): the directory, socket path and configuration are
// made only the first time. Returns true once the server has answered a request.
bool cups_test_server::start(std::string* why) {
  std::string cupsd = find_cupsd();
  if (cupsd.empty()) {
    *why = "cupsd is not installed (Debian's cups package)";
    return false;
  }
  if (dir_.empty()) {
    char tmpl[] = "/tmp/desktrio-cups-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
      *why = std::string("mkdtemp: ") + std::strerror(errno);
      return false;
    }
    dir_ = tmpl;
    chmod(dir_.c_str(), 0755);  // the filter runs as another user
    socket_ = dir_ + "/cups.sock";
    write_config();
  }
  std::string conf = dir_ + "/cupsd.conf", files = dir_ + "/cups-files.conf";
  std::string out = dir_ + "/log/cupsd.out";
  // The -f keeps cupsd in the foreground, so pid_ is the server itself and not a parent that has
  // already left. The strings are all built before the fork, as reader threads may be running on a
  // restart and the child should not allocate memory.
  const char* argv[] = {"cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that dies takes its server with it
    // If the parent died before prctl took effect, its death signal will never come, so the child
    // checks that it still has the same parent. The signal is tied to the thread that forked, so
    // start() belongs on a thread that outlives the server's use.
    if (getppid() != parent) _exit(127);
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    execv(cupsd.c_str(), const_cast<char* const*>(argv));
    // Not exit(), which would run the test program's exit handlers and flush its copied output
    // buffers a second time.
    _exit(127);
  }
  if (pid < 0) {
    *why = std::string("fork: ") + std::strerror(errno);
    return false;
  }
  pid_ = pid;
  int64_t deadline = clock_monotonic_ms() + 20000;
  while (clock_monotonic_ms() < deadline) {
    int status = 0;
    // Reaps a server that gave up early, for instance over its configuration, instead of waiting
    // out the 20 s. Clearing pid_ keeps stop() from signalling a process number that may be in use
    // again.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      std::ifstream o(out);
      std::string said((std::istreambuf_iterator<char>(o)), {});
      *why = "cupsd ended at start-up: " + said + log_tail(1500);
      return false;
    }
    http_t* http = httpConnect2(socket_.c_str(), ippPort(), nullptr, AF_LOCAL,
                                HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
    if (http != nullptr) {
      // A connection alone does not show that the scheduler is serving, so a real request is sent.
      // A response of whatever status will do, as a new server has no printers to list.
      // cupsDoRequest frees the request; the response is ours to delete.
      ipp_t* response = cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_PRINTERS), "/");
      bool answered = response != nullptr;
      ippDelete(response);
      httpClose(http);
      if (answered) return true;
    }
    nap_ms(20);
  }
  *why = "cupsd did not answer on " + socket_ + " within 20 s: " + log_tail(1500);
  stop();
  return false;
}

// Wakes the server before asking it to end, since a frozen process acts on SIGTERM only once it
// continues. After 10 s it is killed. Either way it is reaped, and with no server running nothing
// happens.
void cups_test_server::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGCONT);
  ::kill(pid_, SIGTERM);
  int64_t deadline = clock_monotonic_ms() + 10000;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (clock_monotonic_ms() >= deadline) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    nap_ms(10);
  }
  pid_ = -1;
}

// Gives the server no chance to save or tidy up, and works on a frozen one too. The directory
// stays, so start() can bring the same queues back.
void cups_test_server::kill_now() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  ::unlink(socket_.c_str());  // as a crashed server leaves nothing listening
}

// A stopped process keeps its listening socket, so clients can still connect for a while but get
// no answer. This imitates a hung server, where kill_now() imitates one that is gone.
void cups_test_server::freeze() {
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void cups_test_server::thaw() {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

bool cups_test_server::add_queue(const std::string& name, std::string* why) {
  std::string fifo = dir_ + "/" + name + ".fifo";
  if (readers_.count(name) == 0) {  // a queue added again keeps its FIFO and what it got
    auto r = std::make_unique<reader>();
    r->fifo = fifo;
    if (mkfifo(fifo.c_str(), 0600) != 0) {
      *why = "mkfifo " + fifo + ": " + std::strerror(errno);
      return false;
    }
    // Our own writer keeps the FIFO from reporting its end between two jobs.
    r->read_fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Must come after the read end: opening a FIFO for writing with O_NONBLOCK fails while nobody
    // has it open for reading.
    r->keep_fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (r->read_fd < 0 || r->keep_fd < 0) {
      *why = "opening " + fifo + ": " + std::strerror(errno);
      return false;
    }
    // The thread keeps a plain pointer. The reader sits on the heap, so moving its owner into the
    // map does not move it, and the destructor joins the thread before the map goes.
    reader* raw = r.get();
    r->thread = std::thread([this, raw] { read_loop(raw); });
    readers_[name] = std::move(r);
  }
  std::string said;
  // For a name that exists lpadmin changes the queue in place. The -E after -p enables it and
  // makes it accept jobs.
  int status =
      run({"lpadmin", "-p", name, "-E", "-v", "file://" + fifo, "-P", dir_ + "/pass-through.ppd"},
          &said);
  if (status != 0) {
    *why = "lpadmin failed (" + std::to_string(status) + "): " + said;
    return false;
  }
  return true;
}

// Empties the FIFO all the time, since a full one would block the backend and hold up the job. The
// 50 ms timeout lets the loop notice stopping_ while nothing is printed, and the lock covers only
// the append that printed() could collide with.
void cups_test_server::read_loop(reader* r) {
  char buffer[65536];
  while (!stopping_) {
    pollfd p{r->read_fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    ssize_t n = ::read(r->read_fd, buffer, sizeof buffer);
    if (n > 0) {
      std::lock_guard<std::mutex> hold(r->mutex);
      r->got.append(buffer, static_cast<size_t>(n));
    }
  }
}

// Gives back the program's exit status, or 127 when it is not installed, 126 when the pipe or the
// spawn failed, and 128 plus the number for a signal: SIGKILL, 9, gives 137. Output and error text
// arrive together in *output.
int cups_test_server::run(const std::vector<std::string>& args, std::string* output) {
  std::string path = find_program(args.at(0));
  if (path.empty()) {
    if (output != nullptr) *output = args[0] + " is not installed";
    return 127;
  }
  // This is the child's whole environment: it points the tools at the private server, and LANG=C
  // keeps their words untranslated for callers that search them. envp points into these strings,
  // so they must stay unchanged until the spawn.
  std::vector<std::string> env_text = {"CUPS_SERVER=" + socket_, "PATH=/usr/sbin:/usr/bin:/bin",
                                       "LANG=C"};
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  int pipe_fds[2];
  // Both ends close on exec, while the copies made as descriptors 1 and 2 stay open. The child
  // therefore holds no stray write end.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return 126;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  pid_t pid;
  int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  std::string said;
  char buffer[4096];
  ssize_t n;
  // Reads to the end before waiting, because a child that filled the pipe would block and never
  // exit. The end comes only because our own write end was closed above.
  while (spawned == 0 && (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0)
    said.append(buffer, n);
  ::close(pipe_fds[0]);
  if (output != nullptr) *output = said;
  if (spawned != 0) return 126;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Returns a copy made under the lock, as the reader thread may be appending. A queue without a
// FIFO gives an empty string.
std::string cups_test_server::printed(const std::string& queue) {
  auto it = readers_.find(queue);
  if (it == readers_.end()) return {};
  std::lock_guard<std::mutex> hold(it->second->mutex);
  return it->second->got;
}

cups_test_server::job_counts cups_test_server::jobs(const std::string& queue) {
  job_counts counts;
  http_t* http = httpConnect2(socket_.c_str(), ippPort(), nullptr, AF_LOCAL, HTTP_ENCRYPTION_NEVER,
                              1, 2000, nullptr);
  if (http == nullptr) return counts;
  cups_job_t* list = nullptr;
  // The 0 asks for the jobs of all users, and the last argument includes finished ones. On an
  // error n is negative and the loop does not run.
  int n = cupsGetJobs2(http, &list, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
  for (int i = 0; i < n; i++) {
    switch (list[i].state) {
      case IPP_JSTATE_COMPLETED:
        counts.completed++;
        break;
      case IPP_JSTATE_CANCELED:
      case IPP_JSTATE_ABORTED:
        counts.other++;
        break;
      // Pending, held, processing and stopped jobs all count as active, as they have not ended.
      default:
        counts.active++;
    }
  }
  cupsFreeJobs(n, list);
  httpClose(http);
  return counts;
}

std::vector<std::string> cups_test_server::job_formats(const std::string& queue) {
  std::vector<std::string> formats;
  http_t* http = httpConnect2(socket_.c_str(), ippPort(), nullptr, AF_LOCAL, HTTP_ENCRYPTION_NEVER,
                              1, 2000, nullptr);
  if (http == nullptr) return formats;
  cups_job_t* list = nullptr;
  int n = cupsGetJobs2(http, &list, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
  std::vector<std::pair<int, std::string>> by_id;
  // The formats are copied here because cupsFreeJobs releases the list's strings. Sorting by id
  // puts them in order of submission: jobs 7 and 5 come out as 5, then 7.
  for (int i = 0; i < n; i++) by_id.emplace_back(list[i].id, list[i].format ? list[i].format : "");
  cupsFreeJobs(n, list);
  std::sort(by_id.begin(), by_id.end());
  for (auto& [id, format] : by_id) formats.push_back(format);
  httpClose(http);
  return formats;
}

bool cups_test_server::wait_printed(const std::string& queue, size_t bytes, int timeout_ms) {
  int64_t deadline = clock_monotonic_ms() + timeout_ms;
  for (;;) {
    // Both tests are needed: the last bytes can arrive while the job is still being closed, and
    // bytes may still sit in the FIFO when the job has ended. Checking before the deadline gives
    // even a timeout of 0 one look.
    if (printed(queue).size() >= bytes && jobs(queue).active == 0) return true;
    if (clock_monotonic_ms() >= deadline) return false;
    nap_ms(20);
  }
}

std::string cups_test_server::log_tail(size_t bytes) const {
  std::ifstream in(dir_ + "/log/error_log", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // Of a 4000-byte log with a limit of 1500, the text from offset 2500 is returned. A log that
  // cannot be opened gives an empty string.
  return text.size() > bytes ? text.substr(text.size() - bytes) : text;
}
