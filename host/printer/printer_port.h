// Printer 0 of the PC BIOS (interrupt 17h) on a Linux device.
//
// The port takes bytes into a buffer and hands them to its device in runs: at a form feed,
// when the buffer fills, when the printer has been idle a moment (poll() sees to that), and
// at exit, normal or by signal. A byte the port took is never lost: what the device cannot
// take now stays buffered and is offered again; while the buffer is full the port is busy.
//
// Status in AH: ready is 0x90 (bit 7 not busy, bit 4 selected). Busy (the device's line, or
// a full buffer) clears 0x80; off line clears 0x10; a failed device (disk full, device gone)
// reports 0x88, off line with an I/O error, until a retry gets through. Function 00h refuses
// the byte with the time-out bit 0x01 added whenever the printer is not ready for it, as the
// BIOS does after waiting in vain.
//
// The port owns its device and the parts below, each of which owns its own state: the ring of
// bytes taken (printer_ring), what it remembers of the device's line (printer_line_kept), when
// it delivers (printer_schedule), its exit (printer_exit_books) and what the desktop's
// "printing" remembers (printer_shown_activity).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/clock/clock.h"
#include "host/printer/printer_device.h"
#include "host/printer/printer_exit_books.h"
#include "host/printer/printer_line_kept.h"
#include "host/printer/printer_ring.h"
#include "host/printer/printer_schedule.h"
#include "host/printer/printer_shown_activity.h"
#include "platform/abi/printer.h"
#include "platform/abi/registers.h"

class printer_port {
 public:
  static constexpr size_t default_capacity = 64 * 1024;
  static constexpr int64_t default_idle_us = 200 * 1000;
  // After a run the device could not take at all, the next try waits this long; after a
  // failure, longer.
  static constexpr int64_t busy_retry_us = 10 * 1000;
  static constexpr int64_t failed_retry_us = 1000 * 1000;

  printer_port(host_clock& clock, std::unique_ptr<printer_device> device,
               size_t capacity = default_capacity, int64_t idle_us = default_idle_us);
  // Delivers what is left, waiting a little for a slow device.
  ~printer_port();
  printer_port(const printer_port&) = delete;
  printer_port& operator=(const printer_port&) = delete;

  // Interrupt 17h: AH function, AL the byte, DX the printer. Functions 00h (print AL), 01h
  // (initialise) and 02h (status) return the status in AH and keep AL. Other printers than 0
  // do not exist: AH = 0x01 (time-out, busy, off line) and no byte is taken. Other functions
  // change nothing.
  void handle(cpu_regs& r) {
    if (!handle_straight(r)) handle_asking(r);
  }
  // Functions 02h and 00h come for every byte the accessory prints, so a ready printer with
  // room (on a steady line, as a file's) answers them here, in a straight line, true when it
  // does; a line that changed, the byte that fills the buffer, a form feed (both deliver) and
  // every state other than ready go the long way, and so reach the accessory on the byte they
  // concern.
  //
  // AX is written back whole, AH the status and AL as it came: the caller reads it as one word
  // (a store of AH alone into the word it has just written stalls the load that reads it).
  bool handle_straight(cpu_regs& r) {
    if (r.dx != 0 || !ready_straight()) return false;
    const uint8_t function = reg_hi(r.ax);
    const uint8_t al = reg_lo(r.ax);
    if (function == 0x00) {
      if (al == 0x0C || line_.last_room()) return false;
      ring_.put(al);
      line_.spend_room();
    } else if (function > 0x02) {
      return false;
    }
    r.ax = reg_make(prn_ready, al);
    return true;
  }
  // Every other case, and the functions other than 00h to 02h.
  void handle_asking(cpu_regs& r);
  uint8_t print(uint8_t c);  // 00h
  uint8_t status();          // 01h and 02h

  // The event loop's turn: delivers after the idle time, retries a busy or failed device,
  // and gives the device its own turn.
  void poll() { poll(clock_.now_us()); }
  // The same with the clock as the caller has just read it.
  void poll(int64_t now_us);
  // When poll() next has something to do (the clock's now_us()); INT64_MAX for nothing.
  int64_t next_poll_us() const;
  // Hands the device what it takes now; true when nothing is left.
  bool flush();
  // At exit: delivers everything and lets the device complete it (a print queue its job),
  // waiting up to timeout_ms of real time for a device that is slow; says on stderr how many
  // bytes could not be delivered, if any, and then runs the exit hook. Only the first call
  // does this; later ones (the destructor after the exit handler) give its answer again.
  bool flush_at_exit(int timeout_ms);
  // Each runs at the end of the first flush_at_exit, in the order added, with the settled
  // count then, for what waits for printer 0's bytes (a file to delete once they are
  // delivered).
  void add_exit_hook(std::function<void(uint64_t settled)> hook) {
    exit_.add_hook(std::move(hook));
  }
  // From a signal handler: the same with async-signal-safe calls only.
  void flush_in_signal();
  // Brackets the port's changes of its buffer against the signal handler's flush.
  void guard_against_signals(bool on) { guard_signals_ = on; }

  // What the accessory sees, in one word: the device's line, or busy for a full buffer.
  printer_line line();
  uint64_t accepted() const { return ring_.accepted(); }
  uint64_t delivered() const { return ring_.delivered(); }
  size_t pending() const { return ring_.pending(); }
  // The bytes that have reached their place for good: delivered, and for a print queue in
  // a job the server has taken whole.
  uint64_t settled() const { return device_->settled(delivered()); }
  // For the start-up line, which printer 0 is and its state: "printer 0 prints to the file
  // /home/me/desktrio.prn (appended); ready", "printer 0 prints to the CUPS queue Office on
  // /run/cups/cups.sock; off line: the queue is stopped".
  std::string describe() const;
  // Its second half: "ready", "busy", "off line: the queue is stopped", "timing out: ...",
  // "failing: ...".
  std::string state_text() const;
  // What the desktop shows of printer 0: where it prints and, unless it is simply ready,
  // its state: "Printer: Office", "Printer: Office - printing", "Printer: file printer.out -
  // busy", "Printer: Office - off line: the queue is stopped (paused)", "Printer: Office -
  // time-out", "Printer: Office - failed: REASON".
  std::string shown() const;
  // The state alone: "" (ready), "printing" (bytes went in the last second, or have yet to
  // reach the device or its server), "busy", "off line" or "off line: REASON", "time-out",
  // "failed: REASON".
  std::string shown_state() const;
  // How long printing shows after the last byte taken.
  static constexpr int64_t shown_printing_us = 1000 * 1000;
  printer_device& device() { return *device_; }
  const printer_device& device() const { return *device_; }

 private:
  bool full() const { return ring_.full(); }
  uint8_t print_asking(uint8_t c);
  uint8_t take(uint8_t c, uint64_t t);
  uint8_t deliver_taken();
  uint8_t status_when_full();
  // The usual case of every byte: a steady line kept as ready, unchanged since, and room in
  // the buffer. The status is then ready and a byte is taken without asking the device.
  bool ready_straight() const { return line_.straight(line_changes()); }
  uint32_t line_changes() const { return line_changes_.load(std::memory_order_relaxed); }
  // The device's line for byte number next, kept while the device says it is steady.
  printer_line device_line(uint64_t next) {
    uint32_t changes = line_changes();
    return line_.has(changes) ? line_.line() : ask_line(next, changes);
  }
  printer_line ask_line(uint64_t next, uint32_t changes);
  void deliver(int64_t now_us);
  void try_if_due();

  host_clock& clock_;
  // The device's count of changes to its line, kept in the port so that the usual byte reads
  // nothing of the device's; before the device, which counts into it, so that it outlives it.
  std::atomic<uint32_t> line_changes_{0};
  std::unique_ptr<printer_device> device_;
  printer_ring ring_;
  printer_line_kept line_;
  printer_schedule schedule_;
  mutable printer_shown_activity shown_;
  printer_exit_books exit_;
  bool guard_signals_ = false;
};

// Interrupt 17h for the vector table: serves the installed port. With none installed,
// printer 0 does not exist either.
void printer_install(printer_port* port);
void printer_int17(cpu_regs& r);

// Makes sure nothing the port took is lost when the program ends: at normal exit (atexit),
// and on the quit signals handled below. Call once the port exists; null undoes it, and the
// port's destructor does so by itself.
void printer_flush_on_exit(printer_port* port);
// Lets go of the port if printer_flush_on_exit holds it; its destructor calls this.
void printer_flush_on_exit_forget(printer_port* port);

// The quit signals, SIGTERM, SIGINT and SIGHUP (less any the program was started ignoring,
// as under nohup), handled in one place. printer_block_quit_signals blocks them and starts
// the one thread that waits for them: call it first thing in main, before any other thread
// starts, so that every thread has them blocked. Until printer_watch_quit_signals is called,
// a quit signal ends the program at once, through the interrupt below.
void printer_block_quit_signals();
// From then on that thread calls hand_over(sig) for each quit signal, which
// should have the main thread call printer_quit_taken(sig) at a safe point (env_core::post)
// and end the program: as "Quit" does, or with printer_exit_by_signal. When the main thread
// has not taken it grace_ms later (it waits for a script's next line, say), or when another
// quit signal comes before it has, the main thread is interrupted instead: printer 0's buffer is
// written out from a signal handler and the program ends with the quit signal. So it is too once
// the program has begun to end (exit), when what hand_over uses may be gone: call this once that
// exists, as it stops handing over at exit before anything made earlier goes.
constexpr int printer_quit_grace_ms = 2000;
void printer_watch_quit_signals(std::function<void(int sig)> hand_over,
                                int grace_ms = printer_quit_grace_ms);
void printer_quit_taken(int sig);
// On the main thread: ends the program as a normal exit does (printer 0's buffer delivered
// by atexit), and then with the signal's default action, so that the parent learns of it.
[[noreturn]] void printer_exit_by_signal(int sig);
// The signal that interrupts the main thread; the port holds it off while it changes its
// buffer.
int printer_interrupt_signal();
