#include "host/log/log.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace {

struct log_state {
  std::mutex mutex;
  std::function<void(const std::string&)> listener;
  std::deque<std::string> kept;  // until the first listener
  bool listened = false;
};

// Made once and never destroyed: lines are said at exit too (printer 0's last report, the
// files kept), after the program's other static objects may be gone.
log_state& state() {
  static log_state* s = new log_state;
  return *s;
}

constexpr std::string_view prefix = "desktrio: ";

void say_line(log_state& s, std::string_view text) {
  std::string line = std::string(prefix) + std::string(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  std::string said(text);
  if (s.listener) {
    s.listener(said);
  } else if (!s.listened) {
    s.kept.push_back(std::move(said));
    if (s.kept.size() > log_kept_max) s.kept.pop_front();
  }
}

// Each non-empty line of text, with the prefix taken off where it has one (strip).
template <typename Each>
void each_line(std::string_view text, bool strip, Each each) {
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (strip && line.substr(0, prefix.size()) == prefix) line.remove_prefix(prefix.size());
    if (!line.empty()) each(line);
  }
}

}  // namespace

void log_say(std::string_view text) {
  log_state& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  each_line(text, false, [&](std::string_view line) { say_line(s, line); });
}

void log_say_lines(std::string_view lines) {
  log_state& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  each_line(lines, true, [&](std::string_view line) { say_line(s, line); });
}

void log_set_listener(std::function<void(const std::string& text)> listener) {
  log_state& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.listener = std::move(listener);
  if (!s.listener) return;
  s.listened = true;
  for (const std::string& line : s.kept) s.listener(line);
  s.kept.clear();
}
