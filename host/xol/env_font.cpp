/*
 * Turns pictures written as strings into glyph bytes while compiling, and picks for a character
 * code either one of these or its entry in the font table. Both sources hold sixteen bytes a
 * glyph, top row first, so callers read them alike. The pointer handed out is to static data,
 * which nobody frees.
 */
#include "host/xol/env_font.h"

namespace {

struct glyph_rows {
  uint8_t rows[16];
};

// Sixteen rows of eight characters, '#' set and '.' clear.
constexpr glyph_rows art(const char* s) {
  glyph_rows g{};
  for (int r = 0; r < 16; r++) {
    uint8_t bits = 0;
    // The leftmost character is shifted in first and so ends as bit 7: "..####.." gives 0x3C.
    for (int c = 0; c < 8; c++) bits = static_cast<uint8_t>((bits << 1) | (s[r * 8 + c] == '#'));
    g.rows[r] = bits;
  }
  return g;
}

// clang-format off
constexpr glyph_rows clock_face = art(
    "........"
    "........"
    "..####.."
    ".#..#.#."
    "#...#..#"
    "#...#..#"
    "#...#..#"
    "#...###."
    "#......#"
    "#......#"
    ".#....#."
    "..####.."
    "........"
    "........"
    "........"
    "........");
constexpr glyph_rows alarm_clock = art(
    "........"
    "##....##"
    "#.####.#"
    ".#..#.#."
    "#...#..#"
    "#...#..#"
    "#...###."
    "#......#"
    "#......#"
    ".#....#."
    "..####.."
    ".#....#."
    "#......#"
    "........"
    "........"
    "........");
constexpr glyph_rows bell = art(
    "........"
    "...##..."
    "..####.."
    ".#....#."
    ".#....#."
    ".#....#."
    ".#....#."
    ".#....#."
    "#......#"
    "#......#"
    "########"
    "...##..."
    "........"
    "........"
    "........"
    "........");
// clang-format on

}  // namespace

const uint8_t* env_glyph(uint8_t ch) {
  switch (ch) {
    case 9:
      return clock_face.rows;
    case 10:
      return alarm_clock.rows;
    case 11:
      return bell.rows;
    default:
      return env_font_psf[ch];
  }
}
