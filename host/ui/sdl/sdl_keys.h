// A person's keys, as SDL reports them, turned into the key words a PC keyboard makes: the
// scan code in the high byte, the character in the low byte.
//
// A printable character comes with SDL's text event, which follows its key press and knows
// the keyboard's layout; the scan code comes from the key press. Keys that type no text
// (Return, Tab, Backspace, Escape, the arrows, the function keys), the keypad, and keys held
// with Control or the left Alt give their key word at the press, and the text event that
// may follow is not counted twice.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string_view>
#include <vector>

// The PC's scan code (set 1, as the BIOS reports it) of an SDL scancode; 0 for a key a PC
// keyboard does not have.
uint8_t sdl_pc_scan(SDL_Scancode scancode);

// The shift state word of SDL's modifier bits: 1 right shift, 2 left shift, 4 control,
// 8 alternate.
uint16_t sdl_shift_state(uint16_t sdl_mod);

class sdl_key_reader {
 public:
  // A key press: the key word when it is complete at once, else 0 (its text follows).
  uint16_t press(const SDL_Keysym& key);
  // A text event (UTF-8): the key words of its characters; a character beyond ASCII has no
  // key on a PC keyboard and is left out.
  std::vector<uint16_t> text(std::string_view utf8);

 private:
  uint8_t pending_scan_ = 0;   // the press whose text is awaited
  bool swallow_text_ = false;  // the press gave its word already; its text is not wanted
};
