/*
 * Keeps the framebuffer, one byte a pixel, and draws on it with primitives that share one pattern:
 * cut the rectangle to clip and screen, stop if nothing is left, change the pixels row by row,
 * then mark the cut rectangle as dirty. The cut is what keeps the row indexing within the buffer,
 * so it must come before any pixel is touched. Frames and outlines are built from fill and invert,
 * and text from glyph, so they inherit both the clipping and the marking.
 */
#include "host/xol/env_screen.h"

#include <algorithm>
#include <cstring>

#include "host/xol/env_font.h"

namespace {

// clang-format off
// Colour index of a colour word -> pixel value with 4 planes. Opposite colours are XOR pairs.
constexpr uint8_t colour_pixel[16] = {
  0,   // 0 white
  15,  // 1 black
  1,   // 2 red
  2,   // 3 green
  4,   // 4 blue
  14,  // 5 cyan (opposite of red)
  11,  // 6 yellow (opposite of blue)
  13,  // 7 magenta (opposite of green)
  6,   // 8 light grey
  9,   // 9 dark grey
  3,   // 10 light red
  5,   // 11 light green
  7,   // 12 light blue
  12,  // 13 light cyan
  8,   // 14 light yellow
  10,  // 15 light magenta
};
// Colours by pixel value with 4 planes.
constexpr env_rgb colour_palette[16] = {
  {255, 255, 255},  // 0 white
  {204,   0,   0},  // 1 red
  {  0, 160,   0},  // 2 green
  {255, 136, 136},  // 3 light red
  {  0,   0, 204},  // 4 blue
  {136, 255, 136},  // 5 light green
  {192, 192, 192},  // 6 light grey
  {136, 136, 255},  // 7 light blue
  {255, 255, 136},  // 8 light yellow
  { 96,  96,  96},  // 9 dark grey
  {255, 136, 255},  // 10 light magenta
  {255, 255,   0},  // 11 yellow
  {136, 255, 255},  // 12 light cyan
  {204,   0, 204},  // 13 magenta
  {  0, 204, 204},  // 14 cyan
  {  0,   0,   0},  // 15 black
};
// Rows of the fill patterns 1 to 6, four rows of four pixels, bit 3 the leftmost.
constexpr uint8_t pattern_rows[8][4] = {
  {0x0, 0x0, 0x0, 0x0},
  {0x8, 0x0, 0x2, 0x0},
  {0x8, 0x2, 0x8, 0x2},
  {0xA, 0x0, 0xA, 0x0},
  {0xA, 0x5, 0xA, 0x5},
  {0xE, 0x5, 0xB, 0x5},
  {0xF, 0x5, 0xF, 0xF},
  {0xF, 0xF, 0xF, 0xF},
};
// clang-format on

constexpr size_t max_dirty = 16;

}  // namespace

// Sizes of zero or less fall back to 640 by 400, and plane counts other than 1 and 2 become 4. The
// mask and the buffer are computed from the corrected members, which works because those are
// declared, and so initialised, first. The mask is 1, 3 or 15.
env_screen::env_screen(int width, int height, int planes)
    : width_(width > 0 ? width : 640),
      height_(height > 0 ? height : 400),
      planes_(planes == 1   ? 1
              : planes == 2 ? 2
                            : 4),
      mask_(static_cast<uint8_t>((1 << planes_) - 1)),
      pixels_(static_cast<size_t>(width_) * height_, 0) {
  for (int i = 0; i < 16; i++) palette_[i] = colour_palette[i];
  // With fewer planes only the first 2 or 4 entries are replaced, to agree with the pixel values
  // colour() hands out.
  if (planes_ == 1) {
    palette_[1] = {0, 0, 0};
  } else if (planes_ == 2) {
    palette_[1] = {204, 0, 0};
    palette_[2] = {0, 160, 0};
    palette_[3] = {0, 0, 0};
  }
  // The whole screen starts out dirty, so the first presentation shows all of it.
  mark(bounds());
}

// Points off the screen read as 0, which is white.
uint8_t env_screen::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

// Only the low four bits of the index count. With 2 planes red (2) becomes 1 and green (3) becomes
// 2, while other colours except white give the mask, 3; with 1 plane everything but white gives 1.
uint8_t env_screen::colour(int index) const {
  index &= 15;
  if (planes_ == 4) return colour_pixel[index];
  if (index == 0) return 0;
  if (planes_ == 2 && (index == 2 || index == 3)) return static_cast<uint8_t>(index - 1);
  return mask_;
}

env_rect env_screen::clip_to(const env_rect& r, const env_rect& clip) const {
  return env_intersect(env_intersect(r, clip), bounds());
}

void env_screen::mark(const env_rect& r) {
  env_rect c = env_intersect(r, bounds());
  if (c.empty()) return;
  for (env_rect& d : dirty_) {
    // Already inside a rectangle on the list, so nothing is added.
    if (env_intersect(d, c) == c) return;
  }
  // The list never exceeds 16: the next rectangle that would be added collapses it into one that
  // encloses them all. That may take in unchanged pixels, but loses no changed ones.
  if (dirty_.size() >= max_dirty) {
    env_rect all = c;
    for (const env_rect& d : dirty_) all = env_union(all, d);
    dirty_.assign(1, all);
    return;
  }
  dirty_.push_back(c);
}

void env_screen::fill(const env_rect& r, uint8_t px, const env_rect& clip) {
  env_rect c = clip_to(r, clip);
  if (c.empty()) return;
  for (int y = c.y; y < c.bottom(); y++) {
    std::memset(&pixels_[static_cast<size_t>(y) * width_ + c.x], px, static_cast<size_t>(c.w));
  }
  mark(c);
}

void env_screen::fill_pattern(const env_rect& r, int pattern, uint8_t fg, uint8_t bg,
                              const env_rect& clip) {
  pattern &= 7;
  if (pattern == 0) return fill(r, bg, clip);
  if (pattern == 7) return fill(r, fg, clip);
  env_rect c = clip_to(r, clip);
  if (c.empty()) return;
  for (int y = c.y; y < c.bottom(); y++) {
    uint8_t* row = &pixels_[static_cast<size_t>(y) * width_];
    for (int x = c.x; x < c.right(); x++) row[x] = pattern_pixel(pattern, x, y, fg, bg);
  }
  mark(c);
}

uint8_t env_screen::pattern_pixel(int pattern, int x, int y, uint8_t fg, uint8_t bg) {
  // Two's complement keeps the phase across 0: -1 & 3 is 3, the column before 0.
  const uint8_t bits = pattern_rows[pattern & 7][y & 3];
  // Bit 3 is column 0: row 0 of pattern 1 is 0x8, so x = 0 gets fg and x = 1 to 3 get bg, and the
  // same again from x = 4.
  return (bits >> (3 - (x & 3))) & 1 ? fg : bg;
}

void env_screen::frame(const env_rect& r, int t, uint8_t px, const env_rect& clip) {
  if (t <= 0 || r.empty()) return;
  // Too thick to leave a hole: thickness 3 in a height of 5 fills the rectangle.
  if (2 * t >= r.w || 2 * t >= r.h) return fill(r, px, clip);
  fill({r.x, r.y, r.w, t}, px, clip);
  fill({r.x, r.bottom() - t, r.w, t}, px, clip);
  fill({r.x, r.y + t, t, r.h - 2 * t}, px, clip);
  fill({r.right() - t, r.y + t, t, r.h - 2 * t}, px, clip);
}

void env_screen::invert(const env_rect& r, const env_rect& clip) {
  env_rect c = clip_to(r, clip);
  if (c.empty()) return;
  for (int y = c.y; y < c.bottom(); y++) {
    uint8_t* row = &pixels_[static_cast<size_t>(y) * width_];
    // Doing this twice brings the old pixels back; with 4 planes red, 1, becomes 14, cyan, and
    // then 1 again.
    for (int x = c.x; x < c.right(); x++) row[x] ^= mask_;
  }
  mark(c);
}

// Toggles an outline both in the list and in the pixels. To remove one, pass the same r and clip
// as before, and leave the pixels beneath it unchanged in between, or traces stay behind.
void env_screen::xor_outline(const env_rect& r, const env_rect& clip) {
  if (r.empty()) return;
  const outline o{r, clip};
  auto shown = std::find(outlines_.begin(), outlines_.end(), o);
  if (shown != outlines_.end()) {
    outlines_.erase(shown);
  } else {
    outlines_.push_back(o);
  }
  // Each pixel must be inverted once only, as a second time would undo it. So the sides leave out
  // the corners, and an outline one pixel high or wide skips its second edge.
  invert({r.x, r.y, r.w, 1}, clip);
  if (r.h > 1) invert({r.x, r.bottom() - 1, r.w, 1}, clip);
  if (r.h > 2) {
    invert({r.x, r.y + 1, 1, r.h - 2}, clip);
    if (r.w > 1) invert({r.right() - 1, r.y + 1, 1, r.h - 2}, clip);
  }
}

void env_screen::dim(const env_rect& r, const env_rect& clip) {
  env_rect c = clip_to(r, clip);
  if (c.empty()) return;
  for (int y = c.y; y < c.bottom(); y++) {
    uint8_t* row = &pixels_[static_cast<size_t>(y) * width_];
    // Whitens pixels whose x + y is even: from x = 5, row 2 starts at 6 and row 3 at 5. Being tied
    // to the screen and not to r, the dots line up between pieces, and dimming again changes
    // nothing more.
    for (int x = c.x + ((c.x + y) & 1); x < c.right(); x += 2) row[x] = 0;
  }
  mark(c);
}

void env_screen::glyph(int x, int y, uint8_t ch, uint8_t fg, int bg, const env_rect& clip) {
  env_rect c = clip_to({x, y, env_font_w, env_font_h}, clip);
  if (c.empty()) return;
  // The observer hears only of cells that are at least partly visible, but gets the uncut position
  // of the cell.
  if (glyph_observer_) glyph_observer_(x, y, ch, fg, bg);
  const uint8_t* rows = env_glyph(ch);
  for (int py = c.y; py < c.bottom(); py++) {
    uint8_t bits = rows[py - y];
    uint8_t* row = &pixels_[static_cast<size_t>(py) * width_];
    for (int px = c.x; px < c.right(); px++) {
      // Bit 7 is the leftmost column of the cell, so the shift counts from x, not from the clipped
      // edge.
      if ((bits >> (7 - (px - x))) & 1) {
        row[px] = fg;
      } else if (bg >= 0) {
        row[px] = static_cast<uint8_t>(bg);
      }
    }
  }
  mark(c);
}

void env_screen::text(int x, int y, const char* s, int max_chars, uint8_t fg, int bg,
                      const env_rect& clip) {
  if (s == nullptr) return;
  // The count is tested before the character, so a text of max_chars characters needs no
  // terminating zero.
  for (int i = 0; i < max_chars && s[i] != 0; i++) {
    glyph(x + i * env_font_w, y, static_cast<uint8_t>(s[i]), fg, bg, clip);
  }
}

// Keeps only the part on the screen, rows packed: 10 by 4 at x = -3 gives 7 * 4 = 28 bytes.
std::vector<uint8_t> env_screen::save(const env_rect& r) const {
  env_rect c = env_intersect(r, bounds());
  std::vector<uint8_t> out;
  if (c.empty()) return out;
  out.reserve(static_cast<size_t>(c.w) * c.h);
  for (int y = c.y; y < c.bottom(); y++) {
    const uint8_t* row = &pixels_[static_cast<size_t>(y) * width_ + c.x];
    out.insert(out.end(), row, row + c.w);
  }
  return out;
}

void env_screen::restore(const env_rect& r, const std::vector<uint8_t>& saved) {
  env_rect c = env_intersect(r, bounds());
  // Takes the same r as save did, so that both cut it alike; data of another size is ignored.
  if (c.empty() || saved.size() != static_cast<size_t>(c.w) * c.h) return;
  for (int y = c.y; y < c.bottom(); y++) {
    std::memcpy(&pixels_[static_cast<size_t>(y) * width_ + c.x],
                &saved[static_cast<size_t>(y - c.y) * c.w], static_cast<size_t>(c.w));
  }
  mark(c);
}
