/*
 * Puts lines of text in turn where a steady state text otherwise shows. There is no timer here: a
 * line's turn begins and ends only when shown is called, by the time passed to it.
 */
#include "app/desk_messages.h"

#include <algorithm>
#include <utility>

#include "host/dos/dos_names.h"
#include "host/log/log.h"

void app_desk_messages::add(std::string_view line, int64_t for_us) {
  std::string shown = dos_cp437_name(line);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  if (shown.empty()) return;
  // A line already showing is not in this queue, so the limit never cuts it off.
  waiting_.push_back({std::move(shown), for_us});
  if (waiting_.size() > waiting_max) waiting_.pop_front();
}

std::string app_desk_messages::shown(int64_t now_us, const std::string& state) {
  // An alarm line of 60 seconds gives way after 2 once another waits; alone, it keeps its full
  // time.
  if (showing_ && now_us - since_us_ >=
                      (waiting_.empty() ? current_for_us_ : std::min(current_for_us_, crowded_us)))
    showing_ = false;
  if (!showing_ && !waiting_.empty()) {
    current_ = std::move(waiting_.front().text);
    current_for_us_ = waiting_.front().for_us;
    waiting_.pop_front();
    since_us_ = now_us;
    showing_ = true;
  }
  return showing_ ? current_ : state;
}

void app_show_messages(env_core& core, app_desk_messages& messages,
                       std::function<std::string()> state) {
  core.set_status_source([&core, &messages, state = std::move(state)] {
    return messages.shown(core.clock().now_us(), state());
  });
  // The line is said on any thread: it reaches the messages on the core's.
  log_set_listener([&core, &messages](const std::string& text) {
    // The text is captured by copy, since the listener's reference may be gone when this runs.
    core.post([&messages, text](env_core& c) {
      messages.add(text);
      c.refresh_status();
    });
  });
}
