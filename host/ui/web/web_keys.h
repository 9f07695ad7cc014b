// A page's keys, as the browser reports them (KeyboardEvent's code and key), turned into the
// key words a PC keyboard makes: the scan code in the high byte, the character in the low.
//
// The key names the browser gives (Enter, Tab, Escape, the arrows, the function keys...) and
// the characters it types are looked up in the same tables as a script's keys; the keypad
// types its digits and operators whatever Num Lock says, as in the window; Control and a
// letter give the control character, Alt and a key the scan code alone. A character beyond
// ASCII has no key on a PC keyboard and gives none (0).
#pragma once

#include <cstdint>
#include <string_view>

// Modifier bits as the page hands them over.
constexpr unsigned web_mod_shift = 1, web_mod_ctrl = 2, web_mod_alt = 4;

struct web_key {
  uint16_t word = 0;   // 0: not a key of a PC keyboard
  uint16_t shift = 0;  // 2 left shift, 4 control, 8 alternate
};

web_key web_key_of(std::string_view code, std::string_view key, unsigned mods);
