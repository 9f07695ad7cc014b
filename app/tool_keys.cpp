#include "app/tool_keys.h"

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
    "  a field, then two digits: sets it; Tab: am or pm",
    "  Return        chooses the month",
  };
  // clang-format on
}
