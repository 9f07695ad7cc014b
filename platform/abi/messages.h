// The messages between the accessory, the window environment and other applications.
//
// A message is msg_words signed 16-bit words: type, sender's application id, extra length
// (not read), then five words by type. The accessory's msg_buf is one; the event wait fills
// it, and xol_send sends one msg_words * 2 bytes long.
#pragma once

#include <cstdint>

constexpr int msg_words = 8;

// From the window environment. Word 3 is a window handle (not read for 40 and 41).
constexpr int16_t msg_redraw = 20;            // words 4 to 7: the rectangle to redraw
constexpr int16_t msg_topped = 21;            // the window wants to be on top
constexpr int16_t msg_closed = 22;            // its close box was clicked
constexpr int16_t msg_moved = 28;             // words 4 to 7: the new outer rectangle
constexpr int16_t msg_desk_entry = 40;        // word 4: the menu id of the chosen entry
constexpr int16_t msg_accessories_gone = 41;  // word 4: a menu id; every window is gone

// From another application: queue a file for printing. Word 3 the name's length without its
// terminating zero, words 4 and 5 its far address (offset, segment), word 6 the copies, word
// 7 non-zero to delete the file once printed.
constexpr int16_t msg_print_file = 100;
// The accessory's answer to it: 101, the accessory's id, six zero words.
constexpr int16_t msg_print_reply = 101;
