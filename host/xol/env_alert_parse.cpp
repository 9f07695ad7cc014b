/*
 * Cuts an alert text into its bracketed sections, then takes them in order as icon, lines and
 * buttons. Text outside brackets is skipped once a section is found. Parts and characters beyond
 * the limits are dropped, so a long text is shortened rather than refused.
 */
#include "host/xol/env_alert_parse.h"

#include <cstring>

namespace {

std::vector<std::string> split(const std::string& s, size_t max_parts, size_t max_chars) {
  std::vector<std::string> out;
  size_t start = 0;
  while (out.size() < max_parts) {
    size_t bar = s.find('|', start);
    std::string part = s.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (part.size() > max_chars) part.resize(max_chars);
    out.push_back(part);
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

bool all_digits(const std::string& s) {
  // Three digits at most keep std::stoi in range, so "999" parses and then falls back to icon 0.
  if (s.empty() || s.size() > 3) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

env_alert_text env_alert_parse(const char* text, size_t max_bytes) {
  env_alert_text a;
  std::string s = text == nullptr ? std::string() : std::string(text, strnlen(text, max_bytes));
  std::vector<std::string> sections;
  size_t pos = 0;
  while (pos < s.size()) {
    size_t open = s.find('[', pos);
    if (open == std::string::npos) break;
    size_t close = s.find(']', open + 1);
    if (close == std::string::npos) close = s.size();
    sections.push_back(s.substr(open + 1, close - open - 1));
    pos = close + 1;
  }
  if (sections.empty() && !s.empty()) sections.push_back(s);
  size_t next = 0;
  // Only a numeric first section is the icon: "[Hi][Yes|No]" keeps icon 0, with Hi as the line and
  // two buttons.
  if (next < sections.size() && all_digits(sections[next])) {
    int icon = std::stoi(sections[next]);
    a.icon = icon >= 0 && icon <= 3 ? icon : 0;
    next++;
  }
  if (next < sections.size()) {
    a.lines = split(sections[next++], env_alert_max_lines, env_alert_line_chars);
  }
  if (next < sections.size()) {
    for (std::string& b : split(sections[next], env_alert_max_buttons, env_alert_button_chars)) {
      if (!b.empty()) a.buttons.push_back(b);
    }
  }
  if (a.buttons.empty()) a.buttons.push_back("OK");
  return a;
}
