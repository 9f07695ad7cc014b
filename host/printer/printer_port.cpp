// Printer 0: the status rules, the buffer and when it is delivered.
#include "host/printer/printer_port.h"

#include <signal.h>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

printer_port* installed = nullptr;

constexpr uint8_t status_absent =
    prn_timeout;  // a printer that is not there: time-out, nothing set

uint8_t status_for(printer_line line, bool full) {
  uint8_t st = prn_ready;
  switch (line) {
    case printer_line::ready:
    case printer_line::timeout:  // shows on function 00h only
      break;
    case printer_line::busy:
      st = prn_selected;
      break;
    case printer_line::not_selected:
      st = prn_not_busy;
      break;
    case printer_line::failed:
      st = prn_not_busy | prn_io_error;  // off line, I/O error
      break;
  }
  if (full) st &= static_cast<uint8_t>(~prn_not_busy);
  return st;
}

// Holds off the signal that writes the buffer out at the end while the buffer's bookkeeping
// is half done.
class signal_block {
 public:
  explicit signal_block(bool on) : on_(on) {
    if (!on_) return;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, printer_interrupt_signal());
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~signal_block() {
    if (on_) pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  bool on_;
  sigset_t old_;
};

}  // namespace

printer_port::printer_port(host_clock& clock, std::unique_ptr<printer_device> device,
                           size_t capacity, int64_t idle_us)
    : clock_(clock), device_(std::move(device)), ring_(capacity), schedule_(idle_us) {
  device_->count_line_changes_in(&line_changes_);
}

printer_port::~printer_port() {
  printer_flush_on_exit_forget(this);
  if (installed == this) installed = nullptr;
  flush_at_exit(2000);
}

inline uint8_t printer_port::take(uint8_t c, uint64_t t) {
  line_.taken();
  ring_.put(c, t);
  if (c == 0x0C || full()) return deliver_taken();
  return prn_ready;
}

// Out of line, so that the straight path stays small enough to be the vector's own code.
[[gnu::noinline]] void printer_port::handle_asking(cpu_regs& r) {
  const uint8_t function = reg_hi(r.ax);
  const uint8_t al = reg_lo(r.ax);
  if (function > 0x02) return;
  if (r.dx != 0) {
    r.ax = reg_make(status_absent, al);
    return;
  }
  switch (function) {
    case 0x00:  // Print the character in AL
      r.ax = reg_make(print(al), al);
      break;
    case 0x01:  // Initialise: the buffer is kept, since nothing taken may be lost; the status
    case 0x02:  // Read the status
      r.ax = reg_make(status(), al);
      break;
  }
}

// On a line that is not steady (asked byte by byte), a byte straight after a status that
// found the printer ready with room is taken on that answer; everything else is in the
// functions beside.
uint8_t printer_port::print(uint8_t c) {
  const uint64_t t = ring_.accepted();
  // Straight after a status that found the printer ready with room, the line is as it was a
  // moment ago.
  if (!line_.ready_still(t, line_changes())) return print_asking(c);
  return take(c, t);
}

uint8_t printer_port::print_asking(uint8_t c) {
  if (full()) try_if_due();
  const uint64_t t = ring_.accepted();
  printer_line line = device_line(t);
  bool was_full = full();
  if (line != printer_line::ready || was_full) {
    return static_cast<uint8_t>(status_for(line, was_full) | prn_timeout);
  }
  return take(c, t);
}

uint8_t printer_port::deliver_taken() {
  deliver(clock_.now_us());
  return status_for(printer_line::ready, full());
}

uint8_t printer_port::status() {
  if (full()) return status_when_full();
  const uint64_t t = ring_.accepted();
  printer_line line = device_line(t);
  if (line != printer_line::ready) {
    line_.not_ready();
    return status_for(line, false);
  }
  line_.ready_at(t, line_changes());
  return prn_ready;
}

uint8_t printer_port::status_when_full() {
  try_if_due();
  line_.not_ready();
  if (!full()) return status();
  return status_for(device_line(ring_.accepted()), true);
}

printer_line printer_port::ask_line(uint64_t next, uint32_t changes) {
  printer_line line = device_->line(next);
  return line_.keep(line, changes, device_->line_steady(), ring_.room());
}

printer_line printer_port::line() {
  printer_line line = device_line(accepted());
  return line == printer_line::ready && full() ? printer_line::busy : line;
}

void printer_port::try_if_due() {
  int64_t now = clock_.now_us();
  if (schedule_.due(now)) deliver(now);
}

void printer_port::deliver(int64_t now_us) {
  line_.forget();  // the device may answer otherwise after a write
  signal_block hold(guard_signals_);
  while (pending() > 0) {
    uint64_t h = ring_.delivered();
    size_t run = ring_.run_from(h, ring_.accepted());
    printer_write_result r = device_->write(ring_.at(h), run);
    ring_.delivered_to(h + std::min(r.taken, run));
    if (r.failed) {
      schedule_.retry_at(now_us + failed_retry_us);
      return;
    }
    if (r.taken < run) {
      schedule_.retry_at(now_us + busy_retry_us);
      return;
    }
  }
}

void printer_port::poll(int64_t now) {
  if (pending() > 0) {
    bool idle = schedule_.idle(accepted(), now);
    if ((idle || full()) && schedule_.due(now)) deliver(now);
  }
  // After the delivery, so the device counts what it just got as printing, not idle.
  device_->poll(now);
  line_.not_ready();
}

int64_t printer_port::next_poll_us() const {
  int64_t device_when = device_->next_poll_us();
  if (pending() == 0) return device_when;
  return std::min(schedule_.next_us(accepted(), full()), device_when);
}

bool printer_port::flush() {
  deliver(clock_.now_us());
  return pending() == 0;
}

bool printer_port::flush_at_exit(int timeout_ms) {
  if (exit_.flushed()) return exit_.result();
  exit_.begin();
  int64_t deadline = clock_monotonic_ms() + timeout_ms;
  for (;;) {
    deliver(clock_.now_us());
    if (pending() == 0) break;
    int64_t left = deadline - clock_monotonic_ms();
    if (left <= 0) break;
    // A failed device had its last try; a busy one is waited for while time is left.
    if (device_->line(accepted()) == printer_line::failed) break;
    if (!device_->wait_writable(static_cast<int>(std::min<int64_t>(left, 100)))) break;
  }
  // The device completes what it took (a print queue its job), even when some is left here.
  int left_ms = static_cast<int>(std::max<int64_t>(deadline - clock_monotonic_ms(), 0));
  size_t lost = pending() + device_->finish(left_ms);
  if (lost != 0) printer_report_loss(lost, device_->describe(), device_->last_error());
  exit_.end(lost == 0);
  for (const auto& hook : exit_.hooks()) hook(settled());
  return exit_.result();
}

void printer_port::flush_in_signal() {
  uint64_t h = ring_.delivered(std::memory_order_acquire);
  uint64_t t = ring_.accepted(std::memory_order_acquire);
  while (h < t) {
    size_t run = ring_.run_from(h, t);
    if (!device_->write_in_signal(ring_.at(h), run)) break;
    h += run;
    ring_.delivered_to(h);
  }
  device_->finish_in_signal();
}

std::string printer_port::describe() const {
  return "printer 0 prints to " + device_->describe() + "; " + state_text();
}

std::string printer_port::state_text() const {
  const char* state = "ready";
  switch (device_->line(accepted())) {
    case printer_line::ready:
      if (full()) state = "busy";
      break;
    case printer_line::busy:
      state = "busy";
      break;
    case printer_line::not_selected:
      state = "off line";
      break;
    case printer_line::timeout:
      state = "timing out";
      break;
    case printer_line::failed:
      state = "failing";
      break;
  }
  std::string reason = device_->line_reason();
  return state + (reason.empty() ? "" : ": " + reason);
}

void printer_install(printer_port* port) { installed = port; }

void printer_int17(cpu_regs& r) {
  if (installed != nullptr) {
    installed->handle(r);
  } else if (reg_hi(r.ax) <= 0x02) {
    reg_set_hi(r.ax, status_absent);
  }
}
