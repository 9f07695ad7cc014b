// What desktrio says while it runs (the lines of host/log), shown to a person on the desktop
// at the menu bar's right end, where printer 0's state shows: each line for a few seconds,
// in the order said, then the state again. The lines stay on standard error as well.
//
// Not an alert, even for a failure: an alert holds the accessory until it is answered, and
// the accessory's loop is where the spooler prints, so a message from printer 0 would stop
// the printing it tells of; a line also comes at any moment, from any thread, while a menu,
// the file picker or another alert may be open.
//
// A line too long for the room is cut there with "..." (as the state is): it is a reminder
// of what standard error says in full, and a line that scrolled would keep the eye on it
// and the menu bar redrawing. Characters the font lacks show as '?', control characters as
// blanks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "host/xol/env_core.h"

class app_desk_messages {
 public:
  // A line shows this long, or (with more lines waiting behind it) crowded_us.
  static constexpr int64_t shown_us = 4'000'000;
  static constexpr int64_t crowded_us = 2'000'000;
  // The Clock's alarm shows through its minute, so that a person who heard nothing (no sound
  // device, the Clock's window closed) still sees it rang.
  static constexpr int64_t alarm_us = 60'000'000;
  // At most this many lines wait their turn; a burst beyond it drops the oldest waiting.
  static constexpr size_t waiting_max = 8;

  // A line that shows for_us (or crowded_us, if that is shorter, while others wait).
  void add(std::string_view line, int64_t for_us = shown_us);
  // What the right end shows at now_us: the line whose turn it is, else the state.
  std::string shown(int64_t now_us, const std::string& state);
  size_t waiting() const { return waiting_.size(); }

 private:
  struct waiting_line {
    std::string text;
    int64_t for_us;
  };
  std::deque<waiting_line> waiting_;
  std::string current_;
  int64_t current_for_us_ = shown_us;
  bool showing_ = false;
  int64_t since_us_ = 0;
};

// From now on the core's menu bar shows the lines said (the ones kept from before first)
// in turn with the state the source gives. Clear the log's listener (log_set_listener) before
// the core or the messages go.
void app_show_messages(env_core& core, app_desk_messages& messages,
                       std::function<std::string()> state);
