#include "host/ui/tty/tty_paint.h"

namespace {

// clang-format off
// Code page 437 beyond ASCII, 0x80 to 0xFF.
const uint16_t cp437_high[128] = {
  0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
  0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
  0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
  0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
  0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
  0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
  0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
  0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
  0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
  0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
  0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
  0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
  0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
  0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
  0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
  0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// Code page 437 below the blank; 9, 10 and 11 are the system font's own symbols instead: a
// clock face, an alarm clock and a bell.
const uint16_t cp437_low[32] = {
  0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
  0x25D8, 0x25F7, 0x25C9, 0x266A, 0x2640, 0x266A, 0x266B, 0x263C,
  0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
  0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Line art by its arms (up 1, down 2, left 4, right 8).
const uint16_t box_drawing[16] = {
  0x0020, 0x2502, 0x2502, 0x2502,  // none, up, down, up and down
  0x2500, 0x2518, 0x2510, 0x2524,  // left; with up, down, both
  0x2500, 0x2514, 0x250C, 0x251C,  // right; with up, down, both
  0x2500, 0x2534, 0x252C, 0x253C,  // left and right; with up, down, both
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
      if (code < 0x20) return cp437_low[code];
      if (code == 0x7F) return 0x2302;
      if (code >= 0x80) return cp437_high[code - 0x80];
      return code;
    case tty_line:
      return box_drawing[code & 15];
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
