// Owns what printer 0 remembers of its device's line between bytes, so that the usual byte
// is answered without asking the device.
//
// Two memories: the device's steady line as last asked, good until the device's
// line_changes() moves or the port writes to it, with the room the buffer had then while the
// line is ready (the straight path spends it byte by byte); and the byte number for which a
// status just found the printer ready with room, so that function 00h right after it takes
// the byte on that answer (for a line that is not steady).
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/printer/printer_device.h"

class printer_line_kept {
 public:
  // The usual case of every byte: a steady line kept as ready, unchanged since, and room in
  // the buffer.
  bool straight(uint32_t changes) const { return straight_room_ != 0 && changes == kept_changes_; }
  // Whether the next byte takes the last room there is (and so delivers, the long way).
  bool last_room() const { return straight_room_ == 1; }
  // A byte taken on the straight path, with room to spare.
  void spend_room() { straight_room_--; }
  // A byte taken the long way.
  void taken() {
    ready_for_ = none_ready;
    if (straight_room_ != 0) straight_room_--;
  }

  // The line kept, when it is kept and the device's count of changes is still `changes`.
  bool has(uint32_t changes) const { return line_kept_ && changes == kept_changes_; }
  printer_line line() const { return kept_line_; }
  // Keeps what the device just said; `room` is the buffer's room now.
  printer_line keep(printer_line line, uint32_t changes, bool steady, size_t room) {
    kept_line_ = line;
    kept_changes_ = changes;
    line_kept_ = steady;
    straight_room_ = line_kept_ && kept_line_ == printer_line::ready ? room : 0;
    return kept_line_;
  }
  // After a write the device may answer otherwise.
  void forget() {
    ready_for_ = none_ready;
    line_kept_ = false;
    straight_room_ = 0;
  }

  // A status found the printer ready with room for byte number t.
  void ready_at(uint64_t t, uint32_t changes) {
    ready_for_ = t;
    ready_changes_ = changes;
  }
  void not_ready() { ready_for_ = none_ready; }
  bool ready_still(uint64_t t, uint32_t changes) const {
    return ready_for_ == t && changes == ready_changes_;
  }

 private:
  static constexpr uint64_t none_ready = UINT64_MAX;
  uint64_t ready_for_ = none_ready;
  uint32_t ready_changes_ = 0;
  bool line_kept_ = false;
  // While the line is kept as ready: the bytes the buffer has room for (only takes change
  // that, as a delivery forgets the line); 0 otherwise.
  size_t straight_room_ = 0;
  printer_line kept_line_ = printer_line::ready;
  uint32_t kept_changes_ = 0;
};
