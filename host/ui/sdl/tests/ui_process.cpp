/*
 * Starts child processes and waits for them against deadlines on the monotonic clock. Both
 * ui_child and ui_run go through spawn(), which builds the environment, redirects descriptors and
 * gives the child a process group of its own. A ui_child then keeps the pid and the reaped status,
 * and its destructor stops what still runs; ui_run keeps its child to itself and collects the
 * output through a pipe. Waiting is a loop of short sleeps between checks that do not block.
 */
#include "host/ui/sdl/tests/ui_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

int64_t now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env,
            const std::string& dir, int out_fd, int keep_fd) {
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; e++) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    // Names are compared up to the '=', so "DISPLAY=:5" in extra_env drops an inherited
    // "DISPLAY=:0" and the child sees one entry for the name.
    for (const std::string& x : extra_env) replaced = replaced || x.substr(0, x.find('=')) == name;
    if (!replaced) env_text.push_back(entry);
  }
  for (const std::string& x : extra_env) env_text.push_back(x);
  // These arrays hold bare pointers into env_text and argv_copy, so neither vector may change
  // between here and the spawn call.
  std::vector<char*> envp, args;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_copy = argv;
  for (std::string& a : argv_copy) args.push_back(a.data());
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  if (out_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out_fd, STDERR_FILENO);
  }
  // The copy on descriptor 3 has no close-on-exec flag, so it stays open in the new program even
  // when keep_fd itself has the flag.
  if (keep_fd >= 0) posix_spawn_file_actions_adddup2(&actions, keep_fd, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A group of its own, so that stopping it stops what it started as well.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, &attr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return pid;
}

}  // namespace

ui_child::ui_child(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env,
                   const std::string& dir, const std::string& out, int keep_fd) {
  int out_fd = -1;
  if (!out.empty()) out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  pid_ = spawn(argv, extra_env, dir, out_fd, keep_fd);
  if (out_fd >= 0) close(out_fd);
}

ui_child::~ui_child() { stop(); }

ui_child::ui_child(ui_child&& other) noexcept : pid_(other.pid_), status_(other.status_) {
  other.pid_ = -1;
}

ui_child& ui_child::operator=(ui_child&& other) noexcept {
  if (this != &other) {
    // The child held so far is ended first: once pid_ is overwritten nothing could reach it.
    stop();
    pid_ = other.pid_;
    status_ = other.status_;
    other.pid_ = -1;
  }
  return *this;
}

int ui_child::wait_for(int timeout_ms) {
  // waitpid reports an end only once, so later calls answer from status_.
  if (status_ >= 0 || pid_ <= 0) return status_;
  int64_t end = now_ms() + timeout_ms;
  for (;;) {
    int st = 0;
    pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      // An exit code is kept as it is; an end by SIGTERM (15) gives 143.
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      return status_;
    }
    if (r < 0 || now_ms() >= end) return -1;
    usleep(5000);
  }
}

void ui_child::stop() {
  // A reaped child's pid may be given to another process, so nothing is signalled once a status is
  // known.
  if (pid_ <= 0 || status_ >= 0) return;
  kill(-pid_, SIGTERM);
  if (wait_for(3000) < 0) {
    kill(-pid_, SIGKILL);
    wait_for(3000);
  }
  pid_ = -1;
}

ui_output ui_run(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env,
                 int timeout_ms, const std::string& dir) {
  ui_output result;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return result;
  pid_t pid = spawn(argv, extra_env, dir, fds[1], -1);
  close(fds[1]);
  if (pid <= 0) {
    close(fds[0]);
    return result;
  }
  // Reading must not block: with the pipe empty, read fails at once and the loop goes on to check
  // the child and the deadline.
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  int64_t end = now_ms() + timeout_ms;
  int status = 0;
  bool done = false;
  char buf[4096];
  while (!done) {
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) result.out.append(buf, static_cast<size_t>(n));
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      done = true;
      // Output written between the last read and the child's end is still in the pipe.
      while ((n = read(fds[0], buf, sizeof buf)) > 0)
        result.out.append(buf, static_cast<size_t>(n));
      result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else if (now_ms() >= end) {
      // Out of time: the whole group is killed and the child reaped, while code stays -1 and the
      // output read so far is kept.
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      done = true;
    } else {
      usleep(2000);
    }
  }
  close(fds[0]);
  return result;
}

bool ui_poll(const std::function<bool()>& ready, int timeout_ms, int step_ms) {
  int64_t end = now_ms() + timeout_ms;
  for (;;) {
    // Asked before the deadline is checked, so ready() runs at least once, even with a timeout of
    // 0, and once more after the last sleep.
    if (ready()) return true;
    if (now_ms() >= end) return false;
    usleep(static_cast<useconds_t>(step_ms) * 1000);
  }
}

std::string ui_temp_dir() {
  std::string base = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp";
  std::string templ = base + "/desktrio-ui-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its own end
  // mark.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back(0);
  if (mkdtemp(buf.data()) == nullptr) return "";
  return buf.data();
}

std::string ui_read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty string, just as an empty file does.
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
