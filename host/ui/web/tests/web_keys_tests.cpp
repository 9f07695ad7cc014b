// The browser's keys (KeyboardEvent's code and key, and the modifiers) as PC key words.
#include <gtest/gtest.h>

#include "host/ui/web/web_keys.h"

namespace {

// Feeds web_key_of a table of browser key events, each with its code, key and modifier bits, and
// compares the key word and shift state that come back. The rows share no state, so their order
// doesn't matter. The names here are modifier bits passed in; the table's last column holds the
// shift state expected back, 2 for shift, 4 for control and 8 for alt.
constexpr unsigned shift = web_mod_shift, ctrl = web_mod_ctrl, alt = web_mod_alt;

// A word has the scan code in its high byte and the character in its low byte: Ctrl+C gives
// 0x2E03, scan code 0x2E with control character 3, while Alt+X keeps scan code 0x2D with character
// 0. Numpad7 gives 0x4737 for both "Home" and "7", so there the code decides, not the key.
TEST(WebKeys, BrowserKeysMakeTheKeyWordsOfAPcKeyboard) {
  // clang-format off
  struct { const char* code; const char* key; unsigned mods; uint16_t word; uint16_t shift; } cases[] = {
    {"Enter",          "Enter",      0,     0x1C0D, 0},
    {"NumpadEnter",    "Enter",      0,     0x1C0D, 0},
    {"Tab",            "Tab",        0,     0x0F09, 0},
    {"Backspace",      "Backspace",  0,     0x0E08, 0},
    {"Escape",         "Escape",     0,     0x011B, 0},
    {"Space",          " ",          0,     0x3920, 0},
    {"Digit1",         "1",          0,     0x0231, 0},
    {"Equal",          "=",          0,     0x0D3D, 0},
    {"Equal",          "+",          shift, 0x0D2B, 2},
    {"Slash",          "/",          0,     0x352F, 0},
    {"KeyM",           "M",          shift, 0x324D, 2},
    {"KeyC",           "c",          ctrl,  0x2E03, 4},
    {"KeyX",           "x",          alt,   0x2D00, 8},
    // The keypad types its digits and operators whatever Num Lock says.
    {"Numpad7",        "Home",       0,     0x4737, 0},
    {"Numpad7",        "7",          0,     0x4737, 0},
    {"NumpadDecimal",  "Delete",     0,     0x532E, 0},
    {"NumpadMultiply", "*",          0,     0x372A, 0},
    {"NumpadDivide",   "/",          0,     0x352F, 0},
    {"NumpadSubtract", "-",          0,     0x4A2D, 0},
    {"NumpadAdd",      "+",          0,     0x4E2B, 0},
    {"ArrowUp",        "ArrowUp",    0,     0x4800, 0},
    {"ArrowRight",     "ArrowRight", 0,     0x4D00, 0},
    {"Delete",         "Delete",     0,     0x5300, 0},
    {"PageDown",       "PageDown",   0,     0x5100, 0},
    {"F1",             "F1",         0,     0x3B00, 0},
    {"F10",            "F10",        0,     0x4400, 0},
    {"F9",             "F9",         0,     0x4300, 0},
    {"F6",             "F6",         shift, 0x4000, 2},
    {"ArrowDown",      "ArrowDown",  shift, 0x5000, 2},
    {"KeyW",           "w",          ctrl,  0x1117, 4},
    {"Space",          " ",          0,     0x3920, 0},
    {"F12",            "F12",        0,     0x8600, 0},
    // A character of another layout, beyond ASCII: no key of a PC keyboard types it.
    {"Semicolon",      "\xc3\xa9",   0,     0,      0},
    {"KeyQ",           "Dead",       0,     0,      0},
    {"",               "Unidentified", 0,   0,      0},
  };
  // clang-format on
  for (auto c : cases) {
    web_key k = web_key_of(c.code, c.key, c.mods);
    // Word 0 means no key; web_frontend::take_input drops such events.
    EXPECT_EQ(k.word, c.word) << c.code << " " << c.key;
    EXPECT_EQ(k.shift, c.shift) << c.code << " " << c.key;
  }
}

}  // namespace
