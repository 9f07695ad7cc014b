// What the desktop shows of printer 0: where it prints and its state, in a few words.
#include "host/printer/printer_port.h"

// Asks the device for its line now, not the port's kept copy, and lets that answer come first: a
// full buffer counts only when the device is ready, and printing only when there is room as well.
std::string printer_port::shown_state() const {
  std::string reason = device_->line_reason();
  switch (device_->line(accepted())) {
    case printer_line::busy:
      return "busy";
    case printer_line::not_selected:
      return reason.empty() ? "off line" : "off line: " + reason;
    case printer_line::timeout:
      return "time-out";
    case printer_line::failed: {
      std::string why = device_->last_error();
      if (why.empty()) why = reason;
      return why.empty() ? "failed" : "failed: " + why;
    }
    case printer_line::ready:
      break;
  }
  if (full()) return "busy";
  int64_t now = clock_.now_us();
  uint64_t taken = accepted();
  // Worked out before the || below, because recent() also notes a count that moved and a
  // short-circuit would skip that.
  bool recent = shown_.recent(taken, now, shown_printing_us);
  bool printing = pending() > 0 || device_->undelivered() > 0 || recent;
  return printing ? "printing" : "";
}

std::string printer_port::shown() const {
  std::string state = shown_state();
  std::string where = "Printer: " + device_->label();
  return state.empty() ? where : where + " - " + state;
}
