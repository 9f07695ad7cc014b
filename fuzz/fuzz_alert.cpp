// An alert's text on any bytes, with or without its terminating zero: what is read fits the
// alert (its icon, at most five lines and three buttons, each within its width) and an alert
// always has a button to leave it by.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/xol/env_alert_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so that a read past max_bytes is caught.
  std::vector<char> text(data, data + size);
  env_alert_text a = env_alert_parse(text.data(), text.size());
  if (a.icon < 0 || a.icon > 3) std::abort();
  if (a.lines.size() > env_alert_max_lines) std::abort();
  if (a.buttons.empty() || a.buttons.size() > env_alert_max_buttons) std::abort();
  for (const auto& l : a.lines) {
    if (l.size() > env_alert_line_chars) std::abort();
  }
  for (const auto& b : a.buttons) {
    if (b.size() > env_alert_button_chars) std::abort();
  }
  return 0;
}
