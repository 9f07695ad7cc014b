#include "host/ui/sdl/sdl_keys.h"

#include "host/ui/headless/script.h"

namespace {

struct scan_row {
  SDL_Scancode sdl;
  uint8_t pc;
};

// clang-format off
const scan_row scan_rows[] = {
  {SDL_SCANCODE_ESCAPE,       0x01}, {SDL_SCANCODE_1,            0x02},
  {SDL_SCANCODE_2,            0x03}, {SDL_SCANCODE_3,            0x04},
  {SDL_SCANCODE_4,            0x05}, {SDL_SCANCODE_5,            0x06},
  {SDL_SCANCODE_6,            0x07}, {SDL_SCANCODE_7,            0x08},
  {SDL_SCANCODE_8,            0x09}, {SDL_SCANCODE_9,            0x0A},
  {SDL_SCANCODE_0,            0x0B}, {SDL_SCANCODE_MINUS,        0x0C},
  {SDL_SCANCODE_EQUALS,       0x0D}, {SDL_SCANCODE_BACKSPACE,    0x0E},
  {SDL_SCANCODE_TAB,          0x0F}, {SDL_SCANCODE_Q,            0x10},
  {SDL_SCANCODE_W,            0x11}, {SDL_SCANCODE_E,            0x12},
  {SDL_SCANCODE_R,            0x13}, {SDL_SCANCODE_T,            0x14},
  {SDL_SCANCODE_Y,            0x15}, {SDL_SCANCODE_U,            0x16},
  {SDL_SCANCODE_I,            0x17}, {SDL_SCANCODE_O,            0x18},
  {SDL_SCANCODE_P,            0x19}, {SDL_SCANCODE_LEFTBRACKET,  0x1A},
  {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN,       0x1C},
  {SDL_SCANCODE_LCTRL,        0x1D}, {SDL_SCANCODE_A,            0x1E},
  {SDL_SCANCODE_S,            0x1F}, {SDL_SCANCODE_D,            0x20},
  {SDL_SCANCODE_F,            0x21}, {SDL_SCANCODE_G,            0x22},
  {SDL_SCANCODE_H,            0x23}, {SDL_SCANCODE_J,            0x24},
  {SDL_SCANCODE_K,            0x25}, {SDL_SCANCODE_L,            0x26},
  {SDL_SCANCODE_SEMICOLON,    0x27}, {SDL_SCANCODE_APOSTROPHE,   0x28},
  {SDL_SCANCODE_GRAVE,        0x29}, {SDL_SCANCODE_LSHIFT,       0x2A},
  {SDL_SCANCODE_BACKSLASH,    0x2B}, {SDL_SCANCODE_NONUSHASH,    0x2B},
  {SDL_SCANCODE_Z,            0x2C}, {SDL_SCANCODE_X,            0x2D},
  {SDL_SCANCODE_C,            0x2E}, {SDL_SCANCODE_V,            0x2F},
  {SDL_SCANCODE_B,            0x30}, {SDL_SCANCODE_N,            0x31},
  {SDL_SCANCODE_M,            0x32}, {SDL_SCANCODE_COMMA,        0x33},
  {SDL_SCANCODE_PERIOD,       0x34}, {SDL_SCANCODE_SLASH,        0x35},
  {SDL_SCANCODE_RSHIFT,       0x36}, {SDL_SCANCODE_KP_MULTIPLY,  0x37},
  {SDL_SCANCODE_LALT,         0x38}, {SDL_SCANCODE_SPACE,        0x39},
  {SDL_SCANCODE_CAPSLOCK,     0x3A}, {SDL_SCANCODE_F1,           0x3B},
  {SDL_SCANCODE_F2,           0x3C}, {SDL_SCANCODE_F3,           0x3D},
  {SDL_SCANCODE_F4,           0x3E}, {SDL_SCANCODE_F5,           0x3F},
  {SDL_SCANCODE_F6,           0x40}, {SDL_SCANCODE_F7,           0x41},
  {SDL_SCANCODE_F8,           0x42}, {SDL_SCANCODE_F9,           0x43},
  {SDL_SCANCODE_F10,          0x44}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
  {SDL_SCANCODE_SCROLLLOCK,   0x46}, {SDL_SCANCODE_KP_7,         0x47},
  {SDL_SCANCODE_KP_8,         0x48}, {SDL_SCANCODE_KP_9,         0x49},
  {SDL_SCANCODE_KP_MINUS,     0x4A}, {SDL_SCANCODE_KP_4,         0x4B},
  {SDL_SCANCODE_KP_5,         0x4C}, {SDL_SCANCODE_KP_6,         0x4D},
  {SDL_SCANCODE_KP_PLUS,      0x4E}, {SDL_SCANCODE_KP_1,         0x4F},
  {SDL_SCANCODE_KP_2,         0x50}, {SDL_SCANCODE_KP_3,         0x51},
  {SDL_SCANCODE_KP_0,         0x52}, {SDL_SCANCODE_KP_PERIOD,    0x53},
  {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
  // F11 and F12 came with the enhanced keyboard; the BIOS gives them 85h and 86h (their
  // make codes 57h and 58h would collide with nothing, but the terminal gives the BIOS's).
  {SDL_SCANCODE_F11,          0x85}, {SDL_SCANCODE_F12,          0x86},
  // The keys an enhanced keyboard added, which the BIOS reports with the codes of the
  // keypad keys they double (the E0 prefix goes).
  {SDL_SCANCODE_KP_ENTER,     0x1C}, {SDL_SCANCODE_RCTRL,        0x1D},
  {SDL_SCANCODE_KP_DIVIDE,    0x35}, {SDL_SCANCODE_RALT,         0x38},
  {SDL_SCANCODE_HOME,         0x47}, {SDL_SCANCODE_UP,           0x48},
  {SDL_SCANCODE_PAGEUP,       0x49}, {SDL_SCANCODE_LEFT,         0x4B},
  {SDL_SCANCODE_RIGHT,        0x4D}, {SDL_SCANCODE_END,          0x4F},
  {SDL_SCANCODE_DOWN,         0x50}, {SDL_SCANCODE_PAGEDOWN,     0x51},
  {SDL_SCANCODE_INSERT,       0x52}, {SDL_SCANCODE_DELETE,       0x53},
};

// Keys whose word is complete at the press: the character they give (0 for none). The
// keypad always types its digits and operators: it is the calculator's number pad, whatever
// Num Lock says.
struct direct_row {
  SDL_Scancode sdl;
  uint8_t ch;
};
const direct_row direct_rows[] = {
  {SDL_SCANCODE_RETURN,      0x0D}, {SDL_SCANCODE_KP_ENTER,    0x0D},
  {SDL_SCANCODE_TAB,         0x09}, {SDL_SCANCODE_BACKSPACE,   0x08},
  {SDL_SCANCODE_ESCAPE,      0x1B},
  {SDL_SCANCODE_KP_0,        '0'},  {SDL_SCANCODE_KP_1,        '1'},
  {SDL_SCANCODE_KP_2,        '2'},  {SDL_SCANCODE_KP_3,        '3'},
  {SDL_SCANCODE_KP_4,        '4'},  {SDL_SCANCODE_KP_5,        '5'},
  {SDL_SCANCODE_KP_6,        '6'},  {SDL_SCANCODE_KP_7,        '7'},
  {SDL_SCANCODE_KP_8,        '8'},  {SDL_SCANCODE_KP_9,        '9'},
  {SDL_SCANCODE_KP_PERIOD,   '.'},  {SDL_SCANCODE_KP_DIVIDE,   '/'},
  {SDL_SCANCODE_KP_MULTIPLY, '*'},  {SDL_SCANCODE_KP_MINUS,    '-'},
  {SDL_SCANCODE_KP_PLUS,     '+'},
  {SDL_SCANCODE_F1,  0}, {SDL_SCANCODE_F2,  0}, {SDL_SCANCODE_F3,  0}, {SDL_SCANCODE_F4,  0},
  {SDL_SCANCODE_F5,  0}, {SDL_SCANCODE_F6,  0}, {SDL_SCANCODE_F7,  0}, {SDL_SCANCODE_F8,  0},
  {SDL_SCANCODE_F9,  0}, {SDL_SCANCODE_F10, 0}, {SDL_SCANCODE_F11, 0}, {SDL_SCANCODE_F12, 0},
  {SDL_SCANCODE_HOME,   0}, {SDL_SCANCODE_END,      0}, {SDL_SCANCODE_PAGEUP, 0},
  {SDL_SCANCODE_PAGEDOWN, 0}, {SDL_SCANCODE_UP,     0}, {SDL_SCANCODE_DOWN,   0},
  {SDL_SCANCODE_LEFT,   0}, {SDL_SCANCODE_RIGHT,    0}, {SDL_SCANCODE_INSERT, 0},
  {SDL_SCANCODE_DELETE, 0},
};
// clang-format on

bool is_modifier(SDL_Scancode s) { return s >= SDL_SCANCODE_LCTRL && s <= SDL_SCANCODE_RGUI; }

const direct_row* direct_key(SDL_Scancode s) {
  for (const direct_row& d : direct_rows)
    if (d.sdl == s) return &d;
  return nullptr;
}

uint16_t word(uint8_t scan, uint8_t ch) { return static_cast<uint16_t>((scan << 8) | ch); }

}  // namespace

uint8_t sdl_pc_scan(SDL_Scancode scancode) {
  for (const scan_row& r : scan_rows)
    if (r.sdl == scancode) return r.pc;
  return 0;
}

uint16_t sdl_shift_state(uint16_t mod) {
  uint16_t s = 0;
  if (mod & KMOD_RSHIFT) s |= 1;
  if (mod & KMOD_LSHIFT) s |= 2;
  if (mod & KMOD_CTRL) s |= 4;
  if (mod & KMOD_ALT) s |= 8;
  return s;
}

uint16_t sdl_key_reader::press(const SDL_Keysym& key) {
  pending_scan_ = 0;
  swallow_text_ = false;
  if (is_modifier(key.scancode)) return 0;
  uint8_t scan = sdl_pc_scan(key.scancode);
  const bool ctrl = key.mod & KMOD_CTRL;
  // Control with the right Alt is how some systems type AltGr: that is text.
  const bool alt = (key.mod & KMOD_LALT) && !ctrl;
  const bool altgr = (key.mod & KMOD_CTRL) && (key.mod & KMOD_ALT);
  if (const direct_row* d = direct_key(key.scancode)) {
    swallow_text_ = true;
    if (scan == 0) return 0;
    return word(scan, alt ? 0 : d->ch);
  }
  if (scan == 0) return 0;
  if ((ctrl || alt) && !altgr) {
    // Control and a letter give the letter's control character, as on a PC; Alt and a key
    // give the scan code alone.
    swallow_text_ = true;
    SDL_Keycode sym = key.sym;
    if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z) {
      return word(scan, static_cast<uint8_t>(sym - SDLK_a + 1));
    }
    return word(scan, 0);
  }
  pending_scan_ = scan;
  return 0;
}

std::vector<uint16_t> sdl_key_reader::text(std::string_view utf8) {
  std::vector<uint16_t> out;
  if (swallow_text_) {
    swallow_text_ = false;
    return out;
  }
  for (size_t i = 0; i < utf8.size(); i++) {
    auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0x80) {
      // A character of more than one byte: skip the bytes that continue it.
      while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) i++;
      pending_scan_ = 0;
      continue;
    }
    if (c < 0x20 || c == 0x7F) continue;
    // The press told the scan code; text that comes without one (an input method) takes the
    // code of the key that types it on a US keyboard.
    uint8_t scan = pending_scan_;
    if (scan == 0) scan = static_cast<uint8_t>(script_key_word(static_cast<char>(c)) >> 8);
    out.push_back(word(scan, c));
    pending_scan_ = 0;
  }
  return out;
}
