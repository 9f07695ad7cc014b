/*
 * Supplies the key table for the tools and ties the desktop's copy and paste to whichever tool
 * window is on top.
 */
#include "app/tool_keys.h"

#include "app/clipboard.h"
#include "host/xol/env_core.h"

// Each doubled backslash shows as one character, so its row looks a column too wide here but lines
// up on the screen.
std::vector<std::string> app_tool_keys() {
  // clang-format off
  return {
    "Calculator (its window in front)",
    "  0 to 9  .    digits, decimal point",
    "  + - * /      the four operations",
    "  =  %         equals, percent",
    "  \\            sign change (+\\-)",
    "  C            clear",
    "  E then C     clear entry (EC)",
    "  M then C, R  memory clear, recall",
    "  M then +, -  memory add, subtract",
    "  Return       presses no key",
    "Clock (its window in front)",
    "  Ctrl+E, G    field: hour, minute",
    "  Return       field: month",
    "  Ctrl+O, R    field: day, year",
    "  then 0 to 9  two digits set it",
    "  Tab          am or pm",
    "  Ctrl+C       time or alarm time",
    "  Ctrl+K       alarm on or off",
  };
  // clang-format on
}

void app_attach_tool_keys(env_core& core) {
  core.set_tool_keys(app_tool_keys());
  // The window is looked up at each copy or paste, not now, so both follow the tool in front.
  core.set_copy_source([&core] { return app_copy_text(core.top_window()); });
  core.set_paste_keys(
      [&core](std::string_view text) { return app_paste_keys(text, core.top_window()); });
}
