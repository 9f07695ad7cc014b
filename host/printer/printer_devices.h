// The devices printer 0 can print on, and opening one from a command-line spec.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/printer/printer_cups.h"
#include "host/printer/printer_device.h"

struct printer_open_options {
  // --printer-idle: how long a burst of printing lasts past its last byte (a CUPS job, the
  // lock on a printer file); a second after a form feed, if that is shorter.
  int64_t idle_us = printer_cups_default_idle_us;
  printer_format format = printer_format::automatic;  // --printer-format, for CUPS
};

// Opens the device a spec names:
//   file:PATH     a file, created if missing; output is appended, so nothing printed in an
//                 earlier session is lost, and locked for each burst
//   device:PATH   a character device such as a USB printer's /dev/usb/lp0 (or a FIFO)
//   cups          the default CUPS destination
//   cups:QUEUE    the CUPS queue QUEUE (QUEUE/INSTANCE for an instance)
// Null, with a one-line reason in *error, when the spec is wrong or the device cannot be
// opened.
std::unique_ptr<printer_device> printer_open(const std::string& spec, std::string* error,
                                             const printer_open_options& options = {});

// What the file and the character device share: a descriptor written without blocking, and
// a line that is ready until a write fails and ready again once one succeeds.
class printer_fd_device : public printer_device {
 public:
  ~printer_fd_device() override;
  printer_line line(uint64_t) override {
    return failed_ ? printer_line::failed : printer_line::ready;
  }
  bool line_steady() const override { return true; }
  bool wait_writable(int timeout_ms) override;
  bool write_in_signal(const uint8_t* data, size_t size) override;
  std::string last_error() const override { return error_; }

 protected:
  printer_fd_device(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  // What the descriptor takes of the run at once; a write that fails goes to fail().
  printer_write_result write_fd(const uint8_t* data, size_t size);
  // Marks the line failed with the reason.
  virtual printer_write_result fail(int err);

  int fd_;  // -1 while a character device is gone
  std::string path_;
  bool failed_ = false;
  std::string error_;
};

// A file (or anything opened like one), written at the end, never blocking.
//
// Each burst of printing holds an advisory lock (flock) on the file, from its first write
// until the device has been idle for the idle time, so that two desktrios printing to one
// file write their bursts one after the other instead of mixing them. While another holds
// the lock the line is busy, and the lock is tried again every few milliseconds of real
// time; a file that cannot be locked at all (a file system without locks) is written all the
// same.
class printer_file_device final : public printer_fd_device {
 public:
  // Null, with the reason, when the file cannot be opened.
  static std::unique_ptr<printer_file_device> open(const std::string& path, std::string* error,
                                                   int64_t idle_us = printer_cups_default_idle_us);
  printer_line line(uint64_t next) override;
  bool line_steady() const override { return !locked_out_; }
  printer_write_result write(const uint8_t* data, size_t size) override;
  bool wait_writable(int timeout_ms) override;
  bool write_in_signal(const uint8_t* data, size_t size) override;
  void poll(int64_t now_us) override;
  int64_t next_poll_us() const override;
  size_t finish(int timeout_ms) override;
  std::string describe() const override { return "the file " + path_ + " (appended)"; }
  std::string label() const override;
  std::string line_reason() const override;
  // Whether this device holds the file's lock now; for tests.
  bool holds_lock() const { return locked_; }

 private:
  printer_file_device(int fd, std::string path, int64_t idle_us)
      : printer_fd_device(fd, std::move(path)), idle_us_(idle_us) {}
  // Takes the lock if it is free; true when this device holds it (or locks are not to be
  // had on this file). Async-signal-safe.
  bool try_lock();
  // Before a burst: when the path no longer names the file held (deleted to clear it, moved
  // away by a log rotation), the file it names now is opened, made if need be, so that the
  // burst does not go where nobody can see it. Async-signal-safe.
  void follow_path();
  void unlock();

  int64_t idle_us_;
  bool locked_ = false;      // this device holds the lock
  bool locked_out_ = false;  // another holds it: the line is busy
  int64_t next_try_ms_ = 0;  // when a locked-out device tries again (real time)
  bool wrote_ = false;       // a write since the last poll()
  bool last_was_form_feed_ = false;
  int64_t last_write_us_ = 0;  // the poll() time of the last write
};

// A character device opened non-blocking: it takes bytes while poll() says it is writable.
// When it goes away (a printer unplugged) the write fails and the device is opened again on
// the next try, so a printer plugged back in prints on.
class printer_char_device final : public printer_fd_device {
 public:
  static std::unique_ptr<printer_char_device> open(const std::string& path, std::string* error);
  printer_write_result write(const uint8_t* data, size_t size) override;
  std::string describe() const override { return "the device " + path_; }
  std::string label() const override { return path_; }

 private:
  printer_char_device(int fd, std::string path) : printer_fd_device(fd, std::move(path)) {}
  // Also closes the device, so that the next write opens it again.
  printer_write_result fail(int err) override;
};

// The test printer: a test decides its line at any byte. It counts the bytes it took and hands
// them on to a device behind it, when there is one. It keeps a copy of them only when asked
// to, or when nothing stands behind it (the copy is then where printed bytes go), so that
// in front of a real printer a long print does not pile up in memory.
class printer_scripted_device final : public printer_device {
 public:
  explicit printer_scripted_device(std::unique_ptr<printer_device> behind = nullptr);
  // The line for every byte from now on.
  void set_state(printer_line line);
  // The line byte by byte: decide(next) for the byte the port is about to take; null goes
  // back to the fixed state.
  void set_script(std::function<printer_line(uint64_t next)> decide);
  // While holding, writes take nothing, as a printer whose own memory is full.
  void set_holding(bool holding) { holding_ = holding; }
  // While failing, writes fail, as on a full disk.
  void set_failing(bool failing);
  // Keeps a copy of the bytes taken from now on, or stops keeping one.
  void set_capture(bool capture) { capture_ = capture; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }  // the copy
  uint64_t taken() const { return taken_; }                     // every byte taken
  // Puts another device behind this one, for the bytes taken from now on, and hands back
  // the one that was there (to be finished by the caller: what it took counts as settled).
  std::unique_ptr<printer_device> replace_behind(std::unique_ptr<printer_device> next);

  printer_line line(uint64_t next) override;
  // Steady while no script decides byte by byte and the device behind is steady.
  bool line_steady() const override;
  printer_write_result write(const uint8_t* data, size_t size) override;
  bool write_in_signal(const uint8_t* data, size_t size) override;
  std::string describe() const override;
  // The rest is the device's behind it, when there is one.
  bool wait_writable(int timeout_ms) override;
  void poll(int64_t now_us) override;
  int64_t next_poll_us() const override;
  size_t finish(int timeout_ms) override;
  void finish_in_signal() override;
  uint64_t settled(uint64_t handed) const override;
  std::string line_reason() const override;
  std::string label() const override;
  uint64_t undelivered() const override;
  std::string last_error() const override;

 private:
  std::unique_ptr<printer_device> behind_;
  printer_line state_ = printer_line::ready;
  std::function<printer_line(uint64_t)> decide_;
  bool holding_ = false;
  bool failing_ = false;
  bool capture_;
  uint64_t taken_ = 0;
  uint64_t handed_before_ = 0;  // taken_ when the device behind was put there
  std::vector<uint8_t> bytes_;
};
