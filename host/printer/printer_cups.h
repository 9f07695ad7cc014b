// Printer 0 on a CUPS queue: what the spooler prints goes to the queue as jobs.
//
// A job is one burst of printing, as a captured printer port makes it: it begins with the
// first byte after the printer has been idle and ends once the printer has had nothing for
// the idle time, sooner when the last byte was a form feed (a page is done), and at exit. So
// one file's copies and its closing form feed make one job, and so does a queue of files
// printed back to back.
//
// A burst of text (printable characters, tab, CR, LF, FF, backspace) goes as a text document,
// which CUPS turns into what the queue's printer takes (a PDF printer gets pages); any other
// burst, a file with printer codes in it, goes as a raw document that CUPS hands to the
// printer untouched. Which it is shows only at the burst's end or at its first byte that is
// not text, so a burst of text is gathered until then and a raw one streams from there. A
// queue that cannot convert text (one that passes bytes through) gets raw documents only, so
// it receives exactly the bytes printer 0 took. --printer-format text or raw decides for
// every burst, whatever its bytes.
//
// The event loop never waits for the server. A thread of the device does all the talking;
// the printer side only copies bytes into a bounded ring and reads the state the thread
// last found:
//   ready         the queue takes jobs and the ring has room
//   busy          the ring is full: the bytes already taken have not reached the server yet
//   not selected  the queue is stopped, refuses jobs or does not exist, or the server cannot
//                 be reached while nothing is waiting to print
//   time-out      the server was lost, or a job failed, while bytes were waiting to print
// A refused byte is simply offered again by the accessory. Nothing taken is lost: the thread
// keeps the bytes of the job it is sending until the server has the whole job, and when a
// job fails (the message goes to standard error) they begin the next one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/printer/printer_device.h"

constexpr int64_t printer_cups_default_idle_us = 5 * 1000 * 1000;
// After a form feed the job ends after this much idle time, or the idle time if shorter.
constexpr int64_t printer_cups_form_feed_idle_us = 1000 * 1000;

// How a burst goes to the server.
enum class printer_format {
  automatic,  // text when its bytes are, and the queue converts text; else raw
  text,       // a text document (text/plain)
  raw,        // a raw document (application/vnd.cups-raw)
};

// "--printer-format auto|text|raw". False with the reason.
bool printer_parse_format(const std::string& word, printer_format* format, std::string* error);

// Whether a byte belongs in a text document: printable characters (the code page's upper
// half too), tab, CR, LF, FF and backspace.
constexpr bool printer_is_text_byte(uint8_t c) {
  return (c >= 0x20 && c != 0x7F) || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\b';
}

struct printer_cups_settings {
  std::string queue;   // "NAME" or "NAME/INSTANCE"; empty: the default destination
  std::string server;  // empty: libcups's own choice (CUPS_SERVER, client.conf, the local one)
  int64_t idle_us = printer_cups_default_idle_us;
  printer_format format = printer_format::automatic;
  size_t ring_bytes = 64 * 1024;
  // The thread asks the server for the queue's state this often, and waits this long after a
  // failure before it tries again.
  int check_ms = 2000;
  int retry_ms = 1000;
  // A request that gets no answer for this long counts as a lost connection.
  int network_timeout_ms = 30000;
  // What a job may hold before it ends anyway, so that the copy kept for a retry stays
  // bounded: a longer burst prints as several jobs, back to back.
  size_t job_limit_bytes = 16 * 1024 * 1024;
};

// A queue name as the command line gives it: printable, no spaces, '/' or '#', and at most
// 127 bytes, with an instance of the same kind after one '/'. False with the reason.
bool printer_cups_check_queue(const std::string& queue, std::string* error);

// "--printer-idle S": seconds, more than 0 and at most 3600, with up to three decimals.
bool printer_parse_idle(const std::string& seconds, int64_t* idle_us, std::string* error);

struct printer_cups_shared;

// A destination the server offers, for choosing one.
struct printer_cups_destination {
  std::string name;   // "Office", or "Office/INSTANCE"
  std::string state;  // "ready", "printing", "stopped", "not accepting jobs"
  bool is_default = false;
};

// The server's destinations, in its order, asked with a connection of its own that waits
// timeout_ms at most; false with the reason when the server does not answer.
bool printer_cups_destinations(const std::string& server, int timeout_ms,
                               std::vector<printer_cups_destination>* out, std::string* error);

class printer_cups_device final : public printer_device {
 public:
  // Asks the server for the queue before it starts, so the start-up line can tell its
  // state. Null with the reason when the name is wrong, or when the server answers that there
  // is no such queue (or no default one); a server that cannot be reached is a printer that
  // is off line, not an error.
  static std::unique_ptr<printer_cups_device> open(const printer_cups_settings& settings,
                                                   std::string* error);
  // Ends the job and lets the thread go, waiting for the server a moment at most.
  ~printer_cups_device() override;
  printer_cups_device(const printer_cups_device&) = delete;
  printer_cups_device& operator=(const printer_cups_device&) = delete;

  printer_line line(uint64_t next) override;
  printer_write_result write(const uint8_t* data, size_t size) override;
  bool wait_writable(int timeout_ms) override;
  bool write_in_signal(const uint8_t* data, size_t size) override;
  void poll(int64_t now_us) override;
  int64_t next_poll_us() const override;
  size_t finish(int timeout_ms) override;
  void finish_in_signal() override;
  uint64_t settled(uint64_t handed) const override;
  std::string describe() const override;
  std::string line_reason() const override;
  std::string label() const override;
  uint64_t undelivered() const override;
  std::string last_error() const override;

  // Jobs the server has taken whole; for tests.
  uint64_t jobs_done() const;

  // Whether the server has a default destination and answers, asked with a connection of
  // its own that waits timeout_ms at most; its name in *name.
  static bool default_reachable(const std::string& server, int timeout_ms, std::string* name);

 private:
  printer_cups_device(std::shared_ptr<printer_cups_shared> shared, printer_cups_settings settings);
  // Asks the thread to end the job once it has sent everything taken so far.
  void end_job();

  std::shared_ptr<printer_cups_shared> shared_;
  printer_cups_settings settings_;
  std::thread thread_;
  // The event loop's side of the idle time.
  uint64_t seen_taken_ = 0;  // bytes taken, as poll() last saw them
  uint64_t ended_at_ = 0;    // the byte count at which the last job was asked to end
  bool last_was_form_feed_ = false;
  int64_t last_activity_us_ = 0;
  bool finished_ = false;
};
