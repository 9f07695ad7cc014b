// A terminal's keys, as curses reads them, turned into the key words a PC keyboard makes: the
// scan code in the high byte, the character in the low byte, with the shift state that the
// character tells (a capital was typed with shift; a control character with control).
//
// A terminal sends characters, not keys, so the scan code is that of the key that types the
// character on a US keyboard; the keypad's digits arrive as digits.
#pragma once

#include <cstdint>

struct tty_key {
  uint16_t word = 0;   // 0: no key word (the key is not one a PC keyboard has)
  uint16_t shift = 0;  // 1 right shift, 2 left shift, 4 control, 8 alternate
};

// A character (is_code false) or a curses key code (KEY_...), as get_wch returns them.
tty_key tty_key_of(bool is_code, uint32_t value);
