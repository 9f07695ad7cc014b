// Raw input as a front end hands it over, and the events the accessory waits for.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/abi/messages.h"

enum class env_input_kind : uint8_t { key, move, button_down, button_up, quit };

struct env_input {
  env_input_kind kind = env_input_kind::move;
  int x = 0, y = 0;    // pointer position (move and button events)
  uint16_t key = 0;    // key word: scan code high, character low
  uint16_t shift = 0;  // shift state bits (1 right shift, 2 left shift, 4 control, 8 alternate)
};

// The key word of a quit event that a person asked for (closing the window, Ctrl-C), which
// the desktop may ask about first; 0 for a quit that just ends (a script done, a terminal
// gone, SIGTERM).
constexpr uint16_t env_quit_asking = 1;

// Key words and characters the desktop takes as its own: F10 (scan code 44h, no character),
// F9 (43h) for the keyboard pointer, F6 (40h) for the next window, and the control
// characters of Ctrl+Q, Ctrl+C, Ctrl+V and Ctrl+W. No tool's key map has a use for them.
constexpr uint16_t env_key_f10 = 0x4400;
constexpr uint16_t env_key_f9 = 0x4300;
constexpr uint16_t env_key_f6 = 0x4000;
constexpr uint8_t env_char_ctrl_q = 0x11;
constexpr uint8_t env_char_ctrl_c = 0x03;
constexpr uint8_t env_char_ctrl_v = 0x16;
constexpr uint8_t env_char_ctrl_w = 0x17;

using env_message = std::array<int16_t, msg_words>;

// Application ids: the desktop's own application (which sends "Print File..." requests) and
// the accessory; the desk hands out the others.
constexpr int16_t env_desktop_app = 0;
constexpr int16_t env_accessory_app = 1;

// A message waiting for the accessory; payload, when there is one, is handed over through a
// far segment (words 4 and 5) when the message is delivered.
struct env_queued_message {
  env_message words{};
  std::shared_ptr<std::string> payload;
};

struct env_key_event {
  uint16_t key = 0, shift = 0;
};

struct env_press_event {
  int x = 0, y = 0;
  uint16_t shift = 0;
};

// The pointer as the raw input taken so far left it, and the shift state of the last key or
// button.
struct env_pointer {
  int x = 0, y = 0;
  int buttons = 0;
  uint16_t shift = 0;
};
