// The text of an alert: "[icon][line|line...][button|button...]".
//
// Lines and buttons are separated by '|'. The icon is 0 (none), 1 (note), 2 (question) or 3
// (stop). A malformed text gives what can be read: a missing icon is none, an unclosed
// bracket runs to the end of the text, a text without brackets is all lines, and an alert
// without buttons gets an "OK" button so that it can be left. The text is never read past
// its terminating zero or max_bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

constexpr size_t env_alert_max_lines = 5;
constexpr size_t env_alert_line_chars = 40;
constexpr size_t env_alert_max_buttons = 3;
constexpr size_t env_alert_button_chars = 20;

struct env_alert_text {
  int icon = 0;
  std::vector<std::string> lines;
  std::vector<std::string> buttons;
};

env_alert_text env_alert_parse(const char* text, size_t max_bytes = 1024);
