// A terminal's keys and characters as key words; cells as the characters a terminal shows.
#include <curses.h>
#include <gtest/gtest.h>

#include "host/ui/tty/tty_keys.h"
#include "host/ui/tty/tty_paint.h"

namespace {

// Tables of expected values check how curses input becomes PC key words, and how cells and palette
// colours become what a terminal can show. Each test feeds its rows through the conversion
// functions directly, with no curses screen started, and a failed expectation names the row's
// input and lets the later rows run.
TEST(TtyKeys, CharactersAndKeysMakeTheKeyWordsOfAPcKeyboard) {
  // clang-format off
  struct { bool code; uint32_t value; uint16_t word; uint16_t shift; } cases[] = {
    {false, '\r',          0x1C0D, 0},
    {false, '\n',          0x1C0D, 0},
    {true,  KEY_ENTER,     0x1C0D, 0},
    {false, '\t',          0x0F09, 0},
    {false, 0x7F,          0x0E08, 0},
    {true,  KEY_BACKSPACE, 0x0E08, 0},
    {false, 0x1B,          0x011B, 0},
    {false, '5',           0x0635, 0},
    {false, '+',           0x0D2B, 2},
    {false, '=',           0x0D3D, 0},
    {false, '*',           0x092A, 2},
    {false, '/',           0x352F, 0},
    {false, '.',           0x342E, 0},
    {false, 'm',           0x326D, 0},
    {false, 'M',           0x324D, 2},
    {false, 3,             0x2E03, 4},  // control C
    {true,  KEY_DC,        0x5300, 0},
    {true,  KEY_UP,        0x4800, 0},
    {true,  KEY_SR,        0x4800, 2},  // the arrows with Shift
    {true,  KEY_SF,        0x5000, 2},
    {true,  KEY_SLEFT,     0x4B00, 2},
    {true,  KEY_SRIGHT,    0x4D00, 2},
    {true,  KEY_F(6),      0x4000, 0},
    {true,  KEY_F(18),     0x4000, 2},  // F6 with Shift
    {true,  KEY_F(9),      0x4300, 0},
    {false, 0x17,          0x1117, 4},  // control W
    {false, ' ',           0x3920, 0},
    {true,  KEY_F(1),      0x3B00, 0},
    {true,  KEY_F(12),     0x8600, 0},
    {false, 0xE9,          0,      0},  // no key of a PC keyboard types it
    {true,  KEY_MOUSE,     0,      0},
  };
  // clang-format on
  for (auto c : cases) {
    // The flag must go with the value because key codes and characters overlap as numbers: in
    // ncurses KEY_UP is 0x103, which is also the character U+0103.
    tty_key k = tty_key_of(c.code, c.value);
    // The high byte is the scan code and the low byte the character: '5' gives 0x06 and 0x35, so
    // 0x0635. Arrows and function keys have a zero low byte, and input without a key gives 0.
    EXPECT_EQ(k.word, c.word) << std::hex << c.value;
    // 2 stands for Shift and 4 for Control, so 'm' and 'M' share scan code 0x32 and differ here.
    EXPECT_EQ(k.shift, c.shift) << std::hex << c.value;
  }
}

// Plain codes, line arms, shades and half blocks share one 16-bit code. All four arms, 15, make
// the cross U+253C.
TEST(TtyPaint, CellsAsUnicodeAndAsAscii) {
  // clang-format off
  struct { uint16_t code; uint32_t unicode; char ascii; } cases[] = {
    {'A',                                       'A',    'A'},
    {9,                                         0x25F7, 'o'},  // the clock face
    {11,                                        0x266A, '*'},  // the bell
    {0xC4,                                      0x2500, '?'},
    {tty_line | tty_arm_left | tty_arm_right,   0x2500, 0},
    {tty_line | tty_arm_up | tty_arm_down,      0x2502, 0},
    {tty_line | tty_arm_right | tty_arm_down,   0x250C, 0},
    {tty_line | tty_arm_left | tty_arm_up,      0x2518, 0},
    {tty_line | 15,                             0x253C, 0},
    {tty_shade | 1,                             0x2591, 0},
    {tty_shade | 2,                             0x2592, 0},
    {tty_half | 1,                              0x2580, ' '},
    {tty_half | 4,                              0x2590, ' '},
    {tty_close_box,                             0x25A1, 0},
  };
  // clang-format on
  for (auto c : cases) {
    tty_cell cell{c.code, 1, 0};
    // Code 0xC4 and a line with left and right arms both give U+2500; only the ASCII result tells
    // them apart, '?' against 0.
    EXPECT_EQ(tty_unicode(cell), c.unicode) << std::hex << c.code;
    EXPECT_EQ(tty_ascii(cell), c.ascii) << std::hex << c.code;
  }
}

TEST(TtyPaint, ThePaletteOnATerminalsColours) {
  env_screen screen(640, 400, 4);
  const env_rgb* p = screen.palette();
  // clang-format off
  struct { int index; int colours16; int colours8; bool light; } cases[] = {
    {0,  15, 7, true},   // white
    {1,  0,  0, false},  // black
    {2,  1,  1, false},  // red
    {3,  2,  2, false},  // green
    {4,  4,  4, false},  // blue
    {5,  6,  6, true},   // cyan
    {6,  11, 3, true},   // yellow
    {9,  8,  0, false},  // dark grey
  };
  // clang-format on
  for (auto c : cases) {
    // The table's index goes through colour() first; its result, not the index itself, selects the
    // palette entry.
    const env_rgb& rgb = p[screen.colour(c.index)];
    EXPECT_EQ(tty_terminal_colour(rgb, 16), c.colours16) << c.index;
    // With 8 colours the bright half folds onto the dark one: yellow 11 becomes 3, and dark grey 8
    // becomes 0.
    EXPECT_EQ(tty_terminal_colour(rgb, 8), c.colours8) << c.index;
    // Lightness does not follow from a bright number: cyan is 6 yet light, dark grey is 8 yet not.
    EXPECT_EQ(tty_light(rgb), c.light) << c.index;
  }
}

}  // namespace
