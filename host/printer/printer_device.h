// What stands behind printer 0: a file, a character device, a print queue, a scripted test
// printer.
//
// The port gathers bytes and hands them to the device in runs; the device takes what it can
// at once and never blocks. A device that works on its own (a thread talking to a server)
// reports through line() what it last knew and takes bytes into its own bounded queue.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

enum class printer_line {
  ready,
  busy,          // cannot take a byte now; will later
  not_selected,  // off line
  timeout,       // the next byte would time out
  failed,        // a write failed (disk full, device gone); retried now and then
};

// "ready", "busy", "offline", "timeout", "failed".
const char* printer_line_name(printer_line line);

struct printer_write_result {
  size_t taken;  // bytes taken from the front of the run
  bool failed;   // the device failed; what it did not take is offered again later
};

class printer_device {
 public:
  virtual ~printer_device() = default;
  // The line as the port is about to take byte number `next` (the count of bytes it took
  // before). Asked on every status and every byte, so it makes no system call; unless the
  // device says its line is steady, when the port keeps the answer.
  virtual printer_line line(uint64_t next) = 0;
  // Whether the line just given stays as it is for every byte until the device's write() or
  // a line_changed(): a line that only a failed write changes. Not for a line decided byte
  // by byte, changed by poll() or kept by a thread of the device's own.
  virtual bool line_steady() const { return false; }
  // Takes what it can of the run at once, without blocking.
  virtual printer_write_result write(const uint8_t* data, size_t size) = 0;
  // At exit: waits until a write could take something or timeout_ms have passed; false when
  // this device cannot be waited for at all.
  virtual bool wait_writable(int /*timeout_ms*/) { return false; }
  // Writes the run from a signal handler, with async-signal-safe calls only; false when this
  // device cannot.
  virtual bool write_in_signal(const uint8_t*, size_t) { return false; }
  // The event loop's turn, for a device that keeps time of its own (a print queue ends its
  // job after an idle time), and when it next has something to do (INT64_MAX: nothing).
  virtual void poll(int64_t /*now_us*/) {}
  virtual int64_t next_poll_us() const { return std::numeric_limits<int64_t>::max(); }
  // At exit, once the port has handed over everything: completes what the device has begun
  // (a print job), waiting up to timeout_ms; the count of bytes it could not deliver (0 on
  // any later call, since that loss has been told).
  virtual size_t finish(int /*timeout_ms*/) { return 0; }
  // The same from a signal handler, with async-signal-safe calls only.
  virtual void finish_in_signal() {}
  // Of the first `handed` bytes written to the device, how many have reached their place for
  // good: all of them for a file or a character device, those of the jobs a print server has
  // taken whole for a print queue.
  virtual uint64_t settled(uint64_t handed) const { return handed; }
  // Where output goes, for the start-up line: "the file /home/me/desktrio.prn (appended)".
  virtual std::string describe() const = 0;
  // Why the line is not ready, when the device knows: "the queue is stopped".
  virtual std::string line_reason() const { return {}; }
  // Where output goes in a few words, for the desktop's menu bar: "Office" (a CUPS queue),
  // "file printer.out", "/dev/usb/lp0".
  virtual std::string label() const { return describe(); }
  // Bytes the device took and has yet to deliver (a print job the server does not have
  // whole yet).
  virtual uint64_t undelivered() const { return 0; }
  // Counts the changes to the line made other than by the port's calls (a test setting the
  // scripted printer busy): the port, which may keep the line it found before, asks again
  // after one.
  uint32_t line_changes() const { return line_changes_->load(std::memory_order_relaxed); }
  // From now on the changes are counted in `counter` (from the count so far): the port keeps
  // it beside what it remembers of the line, so that its usual byte reads nothing of the
  // device's. The counter must last as long as this device is in use.
  void count_line_changes_in(std::atomic<uint32_t>* counter) {
    counter->store(line_changes(), std::memory_order_relaxed);
    line_changes_ = counter;
  }
  // The last failure in words, for the message when bytes could not be delivered.
  virtual std::string last_error() const { return {}; }

 protected:
  void line_changed() { line_changes_->fetch_add(1, std::memory_order_relaxed); }

 private:
  std::atomic<uint32_t> own_line_changes_{0};
  std::atomic<uint32_t>* line_changes_ = &own_line_changes_;
};

// Says on standard error that bytes printer 0 took never reached the device named by `to`,
// with the device's last failure `why` when there is one.
void printer_report_loss(uint64_t lost, const std::string& to, const std::string& why);
