// A private CUPS server for tests: the system's own cupsd, started in the foreground as a
// child of the test, with its configuration, spool, cache, state and logs in a fresh
// directory and listening only on a Unix socket there. Nothing of the machine's own CUPS is
// touched.
//
// Each queue has a driver file whose one filter passes the job's bytes through unchanged,
// and its device is a FIFO in that directory which the harness reads all the time, so every
// byte of every job is kept in order (a plain file would be rewritten by each job).
//
// A PDF queue instead uses cups-filters' Generic PDF printer driver, so CUPS's own filters
// turn what it gets into PDF; its device is a plain file, which holds the last job's output.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class cups_test_server {
 public:
  cups_test_server() = default;
  ~cups_test_server();
  cups_test_server(const cups_test_server&) = delete;
  cups_test_server& operator=(const cups_test_server&) = delete;

  // Where cupsd is; empty when it is not installed.
  static std::string find_cupsd();
  // Why no server can start here, for a test to skip with; empty when one can.
  static std::string unavailable();

  // Writes the configuration and starts cupsd; false with the reason (and the end of its log)
  // when it does not come up.
  bool start(std::string* why);
  // Stops cupsd by its pid and waits for it. start() may follow, on the same directory.
  void stop();
  // Kills cupsd at once, as a crash would.
  void kill_now();
  // Stops cupsd where it is (SIGSTOP), as a server that has stopped answering, and lets it
  // go on (SIGCONT).
  void freeze();
  void thaw();
  bool running() const { return pid_ > 0; }

  const std::string& dir() const { return dir_; }
  const std::string& socket() const { return socket_; }

  // Adds an enabled queue that prints to its FIFO.
  bool add_queue(const std::string& name, std::string* why);
  // Why no PDF queue can be had here (cups-filters' driver or poppler-utils missing), for a
  // test to skip with; empty when one can.
  static std::string pdf_unavailable();
  // Adds an enabled queue with the Generic PDF printer driver on the file pdf_output(name).
  bool add_pdf_queue(const std::string& name, std::string* why);
  std::string pdf_output(const std::string& name) const { return dir_ + "/" + name + ".out"; }
  // What the PDF queue's printer got last: the count of pages of the PDF in it (after any
  // PJL header), and for each page the count of dark pixels in its rendering; why not, when
  // there is no PDF.
  struct pdf_facts {
    int pages = 0;
    std::vector<long> dark_pixels;
    std::string why;
  };
  pdf_facts pdf_printed(const std::string& queue);
  // Makes the queue the server's default destination.
  bool set_default(const std::string& name, std::string* why);
  // start(), add_queue(name), and CUPS_SERVER set to this server for the process and the
  // programs it starts.
  bool start_with_queue(const std::string& name, std::string* why);
  // Runs a CUPS command (lpadmin, cupsdisable, ...) against this server; its exit status,
  // with its output in *output.
  int run(const std::vector<std::string>& argv, std::string* output = nullptr);

  // Every byte the queue's printer got so far.
  std::string printed(const std::string& queue);
  // Jobs of the queue by state, as the server lists them.
  struct job_counts {
    int active = 0, completed = 0, other = 0;  // other: canceled or aborted
  };
  job_counts jobs(const std::string& queue);
  // The document format of each of the queue's jobs, oldest first.
  std::vector<std::string> job_formats(const std::string& queue);
  // Waits until the queue has no active job and its printer got at least `bytes` bytes, or
  // timeout_ms pass; true when it got there.
  bool wait_printed(const std::string& queue, size_t bytes, int timeout_ms);

  // The end of cupsd's error log, for messages.
  std::string log_tail(size_t bytes = 4000) const;

 private:
  struct reader {
    std::string fifo;
    int read_fd = -1, keep_fd = -1;
    std::mutex mutex;
    std::string got;
    std::thread thread;
  };
  void write_config();
  void read_loop(reader* r);

  std::string dir_, socket_;
  pid_t pid_ = -1;
  std::atomic<bool> stopping_{false};
  std::map<std::string, std::unique_ptr<reader>> readers_;
};
