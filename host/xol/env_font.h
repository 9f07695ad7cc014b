// The system font: 8x16 glyphs in code page 437 order.
//
// The glyphs come from a console font converted at build time (env_font_psf); codes 9, 10 and
// 11 are the accessory's symbols and are drawn from our own glyphs instead: a clock face, an
// alarm clock and a bell.
#pragma once

#include <cstdint>

constexpr int env_font_w = 8;
constexpr int env_font_h = 16;

extern const uint8_t env_font_psf[256][16];

// The 16 rows of a character, the top row first, bit 7 the leftmost pixel.
const uint8_t* env_glyph(uint8_t ch);
