/*
 * Formats views of the tools and the window list as lines of plain text. Each function returns its
 * text, newlines included, and prints nothing itself. Flags become fixed words, so a script's
 * output can be compared as text.
 */
#include "host/ui/headless/show.h"

namespace {

const char* on_off(bool b) { return b ? "on" : "off"; }

// The quotes keep leading blanks visible, as in month=" 3".
std::string q(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

std::string headless_show_calc(const headless_calc_view& v) {
  // A display of blanks alone gives npos, for which substr would throw, so it is shown as "". "
  // 12" becomes "12".
  size_t first = v.display.find_first_not_of(' ');
  std::string shown = first == std::string::npos ? std::string() : v.display.substr(first);
  return "calc display=" + q(shown) + " memory=" + on_off(v.memory) + "\n";
}

std::string headless_show_clock(const headless_clock_view& v) {
  return "clock hour=" + q(v.hour) + " minute=" + q(v.minute) + " ampm=" + q(v.ampm) +
         " month=" + q(v.month) + " day=" + q(v.day) + " year=" + q(v.year) +
         " mode=" + (v.alarm_mode ? "alarm" : "time") + " alarm=" + on_off(v.alarm_on) + "\n";
}

std::string headless_show_spooler(const headless_spool_view& v) {
  std::string out;
  // Empty lines are printed too, so the line count never changes.
  for (int k = 0; k < headless_spool_lines; k++) {
    out += "line " + std::to_string(k) + " " + q(v.lines[k]) + " " +
           (v.selected[k] ? "selected" : "-") + "\n";
  }
  out += std::string("buttons add=") + (v.add_enabled ? "enabled" : "disabled") +
         " delete=" + (v.delete_enabled ? "enabled" : "disabled") + "\n";
  return out;
}

std::string headless_show_windows(const std::vector<env_window_info>& windows) {
  std::string out;
  for (const auto& w : windows) {
    out += "window " + std::to_string(w.handle) + " " + q(w.title) + " " +
           std::to_string(w.outer.x) + " " + std::to_string(w.outer.y) + " " +
           std::to_string(w.outer.w) + " " + std::to_string(w.outer.h) + "\n";
  }
  return out;
}
