#include "host/ui/tty/tty_keys.h"

#include <curses.h>

#include <cstring>

#include "host/ui/headless/script.h"

namespace {

struct code_row {
  int code;
  uint16_t word;
  uint16_t shift;
};

// clang-format off
const code_row code_rows[] = {
  {KEY_ENTER,     0x1C0D, 0},
  {KEY_BACKSPACE, 0x0E08, 0},
  {KEY_BTAB,      0x0F00, 2},
  {KEY_DC,        0x5300, 0},
  {KEY_IC,        0x5200, 0},
  {KEY_HOME,      0x4700, 0},
  {KEY_END,       0x4F00, 0},
  {KEY_PPAGE,     0x4900, 0},
  {KEY_NPAGE,     0x5100, 0},
  {KEY_UP,        0x4800, 0},
  {KEY_DOWN,      0x5000, 0},
  {KEY_LEFT,      0x4B00, 0},
  {KEY_RIGHT,     0x4D00, 0},
  // The arrows with Shift (the keyboard pointer's long steps).
  {KEY_SR,        0x4800, 2},
  {KEY_SF,        0x5000, 2},
  {KEY_SLEFT,     0x4B00, 2},
  {KEY_SRIGHT,    0x4D00, 2},
  {KEY_B2,        0x4C35, 0},  // the keypad's middle key, in a terminal's application mode
  {KEY_F(1),      0x3B00, 0},
  {KEY_F(2),      0x3C00, 0},
  {KEY_F(3),      0x3D00, 0},
  {KEY_F(4),      0x3E00, 0},
  {KEY_F(5),      0x3F00, 0},
  {KEY_F(6),      0x4000, 0},
  {KEY_F(7),      0x4100, 0},
  {KEY_F(8),      0x4200, 0},
  {KEY_F(9),      0x4300, 0},
  {KEY_F(10),     0x4400, 0},
  {KEY_F(11),     0x8500, 0},
  {KEY_F(12),     0x8600, 0},
  {KEY_F(18),     0x4000, 2},  // F6 with Shift, as xterm and tmux tell it
};

struct char_row {
  uint32_t ch;
  uint16_t word;
};
const char_row char_rows[] = {
  {'\r', 0x1C0D},
  {'\n', 0x1C0D},
  {'\t', 0x0F09},
  {0x08, 0x0E08},
  {0x7F, 0x0E08},  // what most terminals send for Backspace
  {0x1B, 0x011B},
};
// clang-format on

// Control and a letter: the letter's scan code, the control character.
const char letters[] = "abcdefghijklmnopqrstuvwxyz";

}  // namespace

tty_key tty_key_of(bool is_code, uint32_t value) {
  if (is_code) {
    for (const code_row& r : code_rows)
      if (static_cast<uint32_t>(r.code) == value) return {r.word, r.shift};
    return {};
  }
  for (const char_row& r : char_rows)
    if (r.ch == value) return {r.word, 0};
  if (value >= 1 && value <= 26) {
    uint16_t scan = script_key_word(letters[value - 1]) >> 8;
    return {static_cast<uint16_t>((scan << 8) | value), 4};
  }
  if (value < 0x20 || value >= 0x7F) return {};
  char c = static_cast<char>(value);
  uint16_t word = script_key_word(c);
  if (word == 0) return {};
  // The characters a US keyboard types with shift held.
  bool shifted = (c >= 'A' && c <= 'Z') || std::strchr("!@#$%^&*()_+{}|:\"~<>?", c) != nullptr;
  return {word, static_cast<uint16_t>(shifted ? 2 : 0)};
}
