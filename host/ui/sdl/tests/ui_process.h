// Running programs from the end-to-end tests of the front ends: desktrio itself, an X server,
// xdotool, tmux. Every child is the test's own and is ended when its handle goes.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

class ui_child {
 public:
  ui_child() = default;
  // Starts argv[0] (looked up in PATH) with the environment plus extra ("NAME=value"), in
  // dir (none: the test's own), its standard output and error into the file out (none: the
  // test's). keep_fd, when not -1, stays open in the child as descriptor 3.
  ui_child(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env,
           const std::string& dir = "", const std::string& out = "", int keep_fd = -1);
  ~ui_child();
  ui_child(ui_child&& other) noexcept;
  ui_child& operator=(ui_child&& other) noexcept;
  ui_child(const ui_child&) = delete;
  ui_child& operator=(const ui_child&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Its exit status once it has ended within timeout_ms; -1 while it runs on, 128 + the
  // signal when a signal ended it.
  int wait_for(int timeout_ms);
  // Ends it (SIGTERM, then SIGKILL) if it still runs.
  void stop();

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

struct ui_output {
  int code = -1;  // -1: it did not end in time
  std::string out;
};

// Runs a command to its end (at most timeout_ms) and returns its standard output.
ui_output ui_run(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env,
                 int timeout_ms = 30000, const std::string& dir = "");

// Asks ready() every step_ms until it says yes or timeout_ms pass.
bool ui_poll(const std::function<bool()>& ready, int timeout_ms, int step_ms = 20);

// A fresh directory for one test, and a file's text.
std::string ui_temp_dir();
std::string ui_read_file(const std::string& path);
