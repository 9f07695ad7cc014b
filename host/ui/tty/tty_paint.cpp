#include "host/ui/tty/tty_paint.h"

#include "host/dos/dos_cp437.h"

namespace {

// clang-format off
// Line art by its arms (up 1, down 2, left 4, right 8).
const uint16_t box_drawing[16] = {
  0x0020, 0x2502, 0x2502, 0x2502,  // none, up, down, up and down
  0x2500, 0x2518, 0x2510, 0x2524,  // left; with up, down, both
  0x2500, 0x2514, 0x250C, 0x251C,  // right; with up, down, both
  0x2500, 0x2534, 0x252C, 0x253C,  // left and right; with up, down, both
};
// The same in double lines.
const uint16_t double_box_drawing[16] = {
  0x0020, 0x2551, 0x2551, 0x2551,
  0x2550, 0x255D, 0x2557, 0x2563,
  0x2550, 0x255A, 0x2554, 0x2560,
  0x2550, 0x2569, 0x2566, 0x256C,
};

// A terminal's standard colours as xterm shows them.
const env_rgb terminal_colours[16] = {
  {  0,   0,   0}, {205,   0,   0}, {  0, 205,   0}, {205, 205,   0},
  {  0,   0, 238}, {205,   0, 205}, {  0, 205, 205}, {229, 229, 229},
  {127, 127, 127}, {255,   0,   0}, {  0, 255,   0}, {255, 255,   0},
  { 92,  92, 255}, {255,   0, 255}, {  0, 255, 255}, {255, 255, 255},
};
// clang-format on

}  // namespace

uint32_t tty_unicode(const tty_cell& cell) {
  const uint16_t code = cell.code;
  switch (code & tty_kind_mask) {
    case 0:
      // 9, 10 and 11 are the system font's own symbols instead of the code page's: a clock
      // face, an alarm clock and a bell.
      if (code == 9) return 0x25F7;
      if (code == 10) return 0x25C9;
      if (code == 11) return 0x266A;
      return dos_cp437[code & 0xFF];
    case tty_line:
      return box_drawing[code & 15];
    case tty_outline_line:
      return double_box_drawing[code & 15];
    case tty_shade:
      return (code & 3) == 1 ? 0x2591 : 0x2592;
    case tty_half:
      switch (code & 7) {
        case 1:
          return 0x2580;
        case 2:
          return 0x2584;
        case 3:
          return 0x258C;
        default:
          return 0x2590;
      }
    case tty_close_box:
      return 0x25A1;
    default:
      return ' ';
  }
}

char tty_ascii(const tty_cell& cell) {
  const uint16_t code = cell.code;
  switch (code & tty_kind_mask) {
    case 0:
      if (code >= 0x20 && code < 0x7F) return static_cast<char>(code);
      if (code == 9) return 'o';   // the clock face
      if (code == 10) return '@';  // the alarm clock
      if (code == 11) return '*';  // the bell
      return code == 0 ? ' ' : '?';
    case tty_half:
      return ' ';
    default:
      return 0;
  }
}

int tty_terminal_colour(const env_rgb& c, int colours) {
  const int n = colours >= 16 ? 16 : 8;
  int best = 0;
  long best_d = -1;
  for (int i = 0; i < n; i++) {
    const env_rgb& t = terminal_colours[i];
    long dr = c.r - t.r, dg = c.g - t.g, db = c.b - t.b;
    // Weighted as the eye weighs them.
    long d = 3 * dr * dr + 6 * dg * dg + db * db;
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

bool tty_light(const env_rgb& c) { return 299 * c.r + 587 * c.g + 114 * c.b >= 128000; }
