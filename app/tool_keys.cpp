#include "app/tool_keys.h"

#include "app/clipboard.h"
#include "host/xol/env_core.h"

std::vector<std::string> app_tool_keys() {
  // clang-format off
  return {
    "Calculator (its window in front)",
    "  0 to 9  .     digits, the decimal point",
    "  +  -  *  /    add, subtract, multiply, divide",
    "  =  %          equals, percent",
    "  \\             sign change (the +\\- key)",
    "  C             clear; E then C: clear entry (EC)",
    "  M then C, R   memory clear (MC), memory recall (MR)",
    "  M then +, -   memory add (M+), memory subtract (M-)",
    "  Return        presses no key: = gives the result",
    "Clock (its window in front)",
    "  Ctrl+E, G     hour, minute; Return, Ctrl+O, R: month, day, year",
    "  then 0 to 9   two digits set the field (or click one); Tab: am, pm",
    "  Ctrl+C        time or alarm time; Ctrl+K: the alarm on or off",
  };
  // clang-format on
}

void app_attach_tool_keys(env_core& core) {
  core.set_tool_keys(app_tool_keys());
  core.set_copy_source([&core] { return app_copy_text(core.top_window()); });
  core.set_paste_keys(
      [&core](std::string_view text) { return app_paste_keys(text, core.top_window()); });
}
