// What stands behind printer 0: a file, a character device, a scripted test printer (and,
// later, a print queue).
//
// The port gathers bytes and hands them to the device in runs; the device takes what it can
// at once and never blocks. A device that works on its own (a thread talking to a server)
// reports through line() what it last knew and takes bytes into its own bounded queue.
#pragma once

#include <cstddef>
#include <cstdint>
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
  // before). Asked on every status and every byte, so it makes no system call.
  virtual printer_line line(uint64_t next) = 0;
  // Takes what it can of the run at once, without blocking.
  virtual printer_write_result write(const uint8_t* data, size_t size) = 0;
  // At exit: waits until a write could take something or timeout_ms have passed; false when
  // this device cannot be waited for at all.
  virtual bool wait_writable(int /*timeout_ms*/) { return false; }
  // Writes the run from a signal handler, with async-signal-safe calls only; false when this
  // device cannot.
  virtual bool write_in_signal(const uint8_t*, size_t) { return false; }
  // Where output goes, for the start-up line: "the file /home/me/desktrio.prn (appended)".
  virtual std::string describe() const = 0;
  // The last failure in words, for the message when bytes could not be delivered.
  virtual std::string last_error() const { return {}; }
};
