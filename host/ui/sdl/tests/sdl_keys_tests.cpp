// Key presses and text as SDL reports them, and the key words that come of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ui/sdl/sdl_keys.h"

namespace {

// Feeds presses and text events to the key reader by hand, with no window or event queue, and
// compares the key words that come out. The table's cases each run a press and then its text, if
// there is one, through a new reader. The later tests cover what depends on the reader's state
// between calls: text that no press came before, and a press that follows one which gave its word
// at once. The last checks the shift state word, which needs no reader.
struct key_case {
  const char* what;
  SDL_Scancode scancode;
  SDL_Keycode sym;
  uint16_t mod;
  const char* text;  // what SDL's text event says after the press; null for none
  // The words of press and text together, in the order they come; empty when the key gives none,
  // as for Shift alone or a character beyond ASCII.
  std::vector<uint16_t> words;
};

// clang-format off
const key_case key_cases[] = {
  {"Return",             SDL_SCANCODE_RETURN,      SDLK_RETURN,      0,          nullptr, {0x1C0D}},
  {"Enter on the keypad",SDL_SCANCODE_KP_ENTER,    SDLK_KP_ENTER,    0,          nullptr, {0x1C0D}},
  {"Tab",                SDL_SCANCODE_TAB,         SDLK_TAB,         0,          nullptr, {0x0F09}},
  {"Backspace",          SDL_SCANCODE_BACKSPACE,   SDLK_BACKSPACE,   0,          nullptr, {0x0E08}},
  {"Escape",             SDL_SCANCODE_ESCAPE,      SDLK_ESCAPE,      0,          nullptr, {0x011B}},
  {"digit 5",            SDL_SCANCODE_5,           SDLK_5,           0,          "5",     {0x0635}},
  {"letter c",           SDL_SCANCODE_C,           SDLK_c,           0,          "c",     {0x2E63}},
  {"shifted C",          SDL_SCANCODE_C,           SDLK_c,           KMOD_LSHIFT,"C",     {0x2E43}},
  {"star over 8",        SDL_SCANCODE_8,           SDLK_8,           KMOD_LSHIFT,"*",     {0x092A}},
  {"slash",              SDL_SCANCODE_SLASH,       SDLK_SLASH,       0,          "/",     {0x352F}},
  {"equals",             SDL_SCANCODE_EQUALS,      SDLK_EQUALS,      0,          "=",     {0x0D3D}},
  {"point",              SDL_SCANCODE_PERIOD,      SDLK_PERIOD,      0,          ".",     {0x342E}},
  {"space",              SDL_SCANCODE_SPACE,       SDLK_SPACE,       0,          " ",     {0x3920}},
  // Another layout: the key left of Return types '#' there; the scan code stays the key's.
  {"a layout's own text",SDL_SCANCODE_BACKSLASH,   SDLK_HASH,        0,          "#",     {0x2B23}},
  {"keypad 7 with text", SDL_SCANCODE_KP_7,        SDLK_KP_7,        KMOD_NUM,   "7",     {0x4737}},
  {"keypad 0, Num Lock off", SDL_SCANCODE_KP_0,    SDLK_KP_0,        0,          nullptr, {0x5230}},
  {"keypad point",       SDL_SCANCODE_KP_PERIOD,   SDLK_KP_PERIOD,   KMOD_NUM,   ".",     {0x532E}},
  {"keypad divide",      SDL_SCANCODE_KP_DIVIDE,   SDLK_KP_DIVIDE,   0,          "/",     {0x352F}},
  {"keypad multiply",    SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 0,          "*",     {0x372A}},
  {"keypad minus",       SDL_SCANCODE_KP_MINUS,    SDLK_KP_MINUS,    0,          "-",     {0x4A2D}},
  {"keypad plus",        SDL_SCANCODE_KP_PLUS,     SDLK_KP_PLUS,     0,          "+",     {0x4E2B}},
  {"control C",          SDL_SCANCODE_C,           SDLK_c,           KMOD_LCTRL, nullptr, {0x2E03}},
  {"alt X, whose text is not wanted", SDL_SCANCODE_X, SDLK_x,        KMOD_LALT,  "x",     {0x2D00}},
  {"AltGr Q types its own text", SDL_SCANCODE_Q,   SDLK_q,   KMOD_RALT | KMOD_LCTRL, "@", {0x1040}},
  {"F10",                SDL_SCANCODE_F10,         SDLK_F10,         0,          nullptr, {0x4400}},
  {"F12, as the terminal gives it", SDL_SCANCODE_F12, SDLK_F12,       0,          nullptr, {0x8600}},
  {"up arrow",           SDL_SCANCODE_UP,          SDLK_UP,          0,          nullptr, {0x4800}},
  {"delete",             SDL_SCANCODE_DELETE,      SDLK_DELETE,      0,          nullptr, {0x5300}},
  {"shift alone",        SDL_SCANCODE_LSHIFT,      SDLK_LSHIFT,      KMOD_LSHIFT,nullptr, {}},
  {"beyond ASCII",       SDL_SCANCODE_E,           SDLK_e,           0,          "\xC3\xA9", {}},
};
// clang-format on

TEST(SdlKeys, PressesAndTextMakeTheKeyWordsOfAPcKeyboard) {
  for (const key_case& c : key_cases) {
    // A new reader for each case, since it remembers the last press: a scan code or a swallowed
    // text left over from one case would change the next.
    sdl_key_reader reader;
    SDL_Keysym k{};
    k.scancode = c.scancode;
    k.sym = c.sym;
    k.mod = c.mod;
    std::vector<uint16_t> got;
    // A 0 means the word waits for its text and is not collected. AltGr Q gives 0 here, then "@"
    // makes 0x1040: scan code 0x10, character 0x40. Left Alt with X gives 0x2D00 here and its "x"
    // must add nothing, so a key counted twice shows as a second word.
    if (uint16_t w = reader.press(k)) got.push_back(w);
    if (c.text != nullptr) {
      for (uint16_t w : reader.text(c.text)) got.push_back(w);
    }
    EXPECT_EQ(got, c.words) << c.what;
  }
}

// With no press to supply a scan code, each character brings its own: "/" (0x2F) is on key 0x35
// and gives 0x352F. One text event may hold several characters, and their words keep its order.
TEST(SdlKeys, TextWithoutAPressTakesTheUsKeyOfItsCharacter) {
  sdl_key_reader reader;
  EXPECT_EQ(reader.text("1/3="), (std::vector<uint16_t>{0x0231, 0x352F, 0x0433, 0x0D3D}));
}

TEST(SdlKeys, APressThatGaveItsWordOnlySwallowsItsOwnText) {
  sdl_key_reader reader;
  SDL_Keysym ret{};
  ret.scancode = SDL_SCANCODE_RETURN;
  ret.sym = SDLK_RETURN;
  // Complete at the press, scan code 0x1C and character 0x0D, so the reader is now set to drop a
  // text that never comes.
  EXPECT_EQ(reader.press(ret), 0x1C0D);
  // Return types no text; the next key's text is its own and must not be lost.
  SDL_Keysym one{};
  one.scancode = SDL_SCANCODE_1;
  one.sym = SDLK_1;
  // This press must end the wait for Return's text as well as answer 0; otherwise the "1" below
  // would be taken for Return's and dropped.
  EXPECT_EQ(reader.press(one), 0);
  EXPECT_EQ(reader.text("1"), std::vector<uint16_t>{0x0231});
}

// The two Shift keys have a bit each, while left and right Control share 4 and left and right Alt
// share 8. Bits add up, so left Shift with Control is 2 + 4 = 6, and Num Lock and Caps Lock leave
// the word at 0.
TEST(SdlKeys, ShiftStateBits) {
  // clang-format off
  struct { uint16_t mod; uint16_t bits; } cases[] = {
    {0,                        0},
    {KMOD_RSHIFT,              1},
    {KMOD_LSHIFT,              2},
    {KMOD_LCTRL,               4},
    {KMOD_RCTRL,               4},
    {KMOD_LALT,                8},
    {KMOD_RALT,                8},
    {KMOD_LSHIFT | KMOD_LCTRL, 6},
    {KMOD_NUM | KMOD_CAPS,     0},
  };
  // clang-format on
  for (auto c : cases) EXPECT_EQ(sdl_shift_state(c.mod), c.bits) << std::hex << c.mod;
}

}  // namespace
