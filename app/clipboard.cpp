#include "app/clipboard.h"

#include <array>

#include "calc/calc.h"
#include "host/ui/headless/script.h"
#include "shell/shell.h"

namespace {

// The printable characters some key of the calculator takes, after a prefix or not: its key
// map asked once with each of the prefixes in turn, its own last key put back.
const std::array<bool, 128>& calc_known() {
  static const std::array<bool, 128> known = [] {
    std::array<bool, 128> k{};
    const int16_t kept = calc_last_key;
    for (int16_t prefix : {calc_code_none, calc_code_prefix_e, calc_code_prefix_m}) {
      calc_last_key = prefix;
      for (int c = 0x20; c < 0x7F; c++)
        if (calc_key_to_button(static_cast<uint8_t>(c)) != calc_code_none) k[c] = true;
    }
    calc_last_key = kept;
    return k;
  }();
  return known;
}

}  // namespace

std::string app_copy_text(int top_window) {
  if (calc_wh == 0 || (clock_wh != 0 && top_window == clock_wh)) return {};
  std::string shown;
  for (char c : calc_display) {
    if (c == 0) break;
    if (c != ' ' || !shown.empty()) shown += c;
  }
  return shown;
}

std::vector<uint16_t> app_paste_keys(std::string_view text, int top_window) {
  std::vector<uint16_t> keys;
  if (top_window == 0) return keys;
  const bool calc = top_window == calc_wh, clock = top_window == clock_wh;
  auto in_number = [](char c) { return (c >= '0' && c <= '9') || c == '.'; };
  // A number with a minus in front, where the text begins (a result copied as "-37.5"), is
  // that number, negative: its digits, then the sign key. Anywhere else a minus subtracts.
  bool negative = false;
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    auto u = static_cast<unsigned char>(c);
    if (calc && c == '-' && keys.empty() && i + 1 < text.size() && in_number(text[i + 1])) {
      negative = true;
      continue;
    }
    bool takes = (calc && u < 128 && calc_known()[u]) || (clock && u >= '0' && u <= '9');
    if (takes) keys.push_back(script_key_word(c));
    if (negative && (i + 1 == text.size() || !in_number(text[i + 1]))) {
      keys.push_back(script_key_word('\\'));
      negative = false;
    }
  }
  return keys;
}
