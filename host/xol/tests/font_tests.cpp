// The system font as converted from the console font: code page 437 order, and our own
// symbols at 9, 10 and 11.
#include <gtest/gtest.h>

#include <cstring>

#include "host/xol/env_font.h"

namespace {

int lit(const uint8_t* g) {
  int n = 0;
  for (int r = 0; r < env_font_h; r++)
    for (int b = 0; b < 8; b++) n += (g[r] >> b) & 1;
  return n;
}

TEST(Font, GlyphsFollowCodePage437) {
  EXPECT_EQ(lit(env_glyph(' ')), 0);
  EXPECT_EQ(lit(env_glyph(0)), 0);
  EXPECT_GT(lit(env_glyph('A')), 10);
  EXPECT_NE(std::memcmp(env_glyph('A'), env_glyph('B'), env_font_h), 0);
  EXPECT_NE(std::memcmp(env_glyph('0'), env_glyph('O'), env_font_h), 0);
  // 0xDB is the full block, 0xC4 the single horizontal line of the box drawing set.
  EXPECT_EQ(lit(env_glyph(0xDB)), 8 * env_font_h);
  int full_rows = 0;
  for (int r = 0; r < env_font_h; r++) full_rows += env_glyph(0xC4)[r] == 0xFF;
  EXPECT_GE(full_rows, 1);
  EXPECT_LT(lit(env_glyph(0xC4)), 8 * 3);
  // The arrows of the file picker: up and down differ.
  EXPECT_NE(std::memcmp(env_glyph(0x18), env_glyph(0x19), env_font_h), 0);
}

TEST(Font, SymbolsAreOurOwn) {
  for (uint8_t c : {9, 10, 11}) {
    EXPECT_GT(lit(env_glyph(c)), 10) << int(c);
    EXPECT_NE(std::memcmp(env_glyph(c), env_font_psf[c], env_font_h), 0) << int(c);
  }
  EXPECT_NE(std::memcmp(env_glyph(9), env_glyph(10), env_font_h), 0);
  EXPECT_NE(std::memcmp(env_glyph(10), env_glyph(11), env_font_h), 0);
}

}  // namespace
