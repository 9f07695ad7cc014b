// The records of an object tree, as the accessory and the window environment both read them:
// xol_object, text_info, and the codes of their type, flags, state, look and colour words.
//
// A tree is an array of xol_object, the root at index 0, linked by object indices. A spec is
// a look word or a far address; in this flat build a far address is a native pointer, so a
// spec is wide enough for either. Nothing else belongs in this header.
#pragma once

#include <cstdint>

using far_addr = uintptr_t;

constexpr far_addr far_none = ~static_cast<far_addr>(0);  // the "-1" of an absent address

struct xol_object {
  int16_t next;  // next sibling; the last child's next is its parent; -1 for the root
  int16_t head;  // first child, -1 when none
  int16_t tail;  // last child, -1 when none
  uint16_t type;
  uint16_t flags;
  uint16_t state;
  far_addr spec;  // look word (types 20, 25, 27) or address (22: text_info, 26 and 28: text)
  int16_t x, y;   // relative to the parent; the root's are screen coordinates
  int16_t w, h;
};

struct text_info {
  far_addr text;
  far_addr tmplt;  // -1: none
  far_addr valid;  // -1: none
  int16_t font;
  int16_t reserved1;
  int16_t just;    // 0 left, 1 right, 2 centred
  int16_t colour;  // a colour word
  int16_t reserved2;
  int16_t thick;  // signed frame thickness
  int16_t text_len;
  int16_t tmplt_len;
};

// Object types.
constexpr uint16_t obj_box = 20;
constexpr uint16_t obj_boxed_text = 22;
constexpr uint16_t obj_invisible = 25;
constexpr uint16_t obj_button = 26;
constexpr uint16_t obj_char_box = 27;
constexpr uint16_t obj_text = 28;

// Flags.
constexpr uint16_t flag_selectable = 0x01;
constexpr uint16_t flag_default = 0x02;
constexpr uint16_t flag_exit = 0x04;
constexpr uint16_t flag_last = 0x20;

// States.
constexpr uint16_t state_selected = 0x01;
constexpr uint16_t state_disabled = 0x08;
constexpr uint16_t state_shadowed = 0x20;

// Text justification of a text_info.
constexpr int16_t just_left = 0;
constexpr int16_t just_right = 1;
constexpr int16_t just_centre = 2;

// A look word: character in bits 24 to 31, signed frame thickness in bits 16 to 23 (negative:
// inside the box), colour word in bits 0 to 15.
constexpr uint32_t look_word(uint8_t ch, int8_t thick, uint16_t colour) {
  return (static_cast<uint32_t>(ch) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(thick)) << 16) | colour;
}
constexpr uint8_t look_char(uint32_t look) { return static_cast<uint8_t>(look >> 24); }
constexpr int8_t look_thick(uint32_t look) { return static_cast<int8_t>((look >> 16) & 0xFF); }
constexpr uint16_t look_colour(uint32_t look) { return static_cast<uint16_t>(look & 0xFFFF); }

// A colour word: frame colour in bits 12 to 15, text colour 8 to 11, replace mode bit 7,
// fill pattern 4 to 6 (0 hollow, 7 solid), fill colour 0 to 3.
constexpr uint16_t colour_word(int frame, int text, int replace, int pattern, int fill) {
  return static_cast<uint16_t>(((frame & 15) << 12) | ((text & 15) << 8) | ((replace & 1) << 7) |
                               ((pattern & 7) << 4) | (fill & 15));
}
constexpr int colour_frame(uint16_t c) { return (c >> 12) & 15; }
constexpr int colour_text(uint16_t c) { return (c >> 8) & 15; }
constexpr int colour_replace(uint16_t c) { return (c >> 7) & 1; }
constexpr int colour_pattern(uint16_t c) { return (c >> 4) & 7; }
constexpr int colour_fill(uint16_t c) { return c & 15; }

// A stored coordinate before the fix-up: cells in the low byte, extra pixels in the high byte.
constexpr int16_t cells(int n, int px = 0) { return static_cast<int16_t>((px << 8) | n); }
