// The screen: an indexed framebuffer of 8 bits a pixel, a palette of 16 colours, the drawing
// primitives everything else is made of, and the list of rectangles changed since the front
// end last presented them.
//
// Pixel values are chosen so that XOR with the plane mask gives the opposite colour (white 0
// and black 15 with 4 planes; white 0 and black 1 with one plane), which is how selected
// objects and rubber boxes are drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/xol/env_geometry.h"

// Told of every character drawn: where its cell lies (it may be clipped), the character,
// and its colours (bg < 0: over what was there).
using env_glyph_observer = std::function<void(int x, int y, uint8_t ch, uint8_t fg, int bg)>;

struct env_rgb {
  uint8_t r, g, b;
};

class env_screen {
 public:
  env_screen(int width, int height, int planes);

  int width() const { return width_; }
  int height() const { return height_; }
  int planes() const { return planes_; }
  env_rect bounds() const { return {0, 0, width_, height_}; }
  const uint8_t* pixels() const { return pixels_.data(); }
  uint8_t pixel(int x, int y) const;
  // Colours by pixel value; only the first 2^planes are used.
  const env_rgb* palette() const { return palette_; }
  uint8_t plane_mask() const { return mask_; }

  // The pixel value for a colour index of a colour word (0 white, 1 black, 2 red...); with
  // fewer planes every colour but white is drawn black.
  uint8_t colour(int index) const;
  uint8_t white() const { return 0; }
  uint8_t black() const { return colour(1); }

  // Primitives; each draws only inside clip and the screen, and marks what it changed.
  void fill(const env_rect& r, uint8_t px, const env_rect& clip);
  // Pattern 0 is hollow (background only), 7 solid, 1 to 6 dots of rising density.
  void fill_pattern(const env_rect& r, int pattern, uint8_t fg, uint8_t bg, const env_rect& clip);
  // What fill_pattern puts at x, y: each pattern repeats every four pixels across and down
  // from the screen's top left corner, and goes on past the screen's edges.
  static uint8_t pattern_pixel(int pattern, int x, int y, uint8_t fg, uint8_t bg);
  // A frame of the given thickness lying inside r.
  void frame(const env_rect& r, int thickness, uint8_t px, const env_rect& clip);
  void invert(const env_rect& r, const env_rect& clip);
  // An outline drawn the same way again goes, as XOR does; the outlines shown meanwhile are
  // kept (a window dragged, a rubber box), so that a front end in character cells can read
  // the screen without them and show each as a frame of cells of its own.
  void xor_outline(const env_rect& r, const env_rect& clip);
  struct outline {
    env_rect r, clip;
    bool operator==(const outline&) const = default;
  };
  const std::vector<outline>& outlines() const { return outlines_; }
  // Every other pixel of r becomes white: the dimmed look of a disabled object.
  void dim(const env_rect& r, const env_rect& clip);
  // A character cell at x, y; bg < 0 leaves the pixels between strokes as they are.
  void glyph(int x, int y, uint8_t ch, uint8_t fg, int bg, const env_rect& clip);
  // At most max_chars characters of a zero-terminated text.
  void text(int x, int y, const char* s, int max_chars, uint8_t fg, int bg, const env_rect& clip);

  // A front end in character cells hears of the text drawn from now on, so that it can show
  // text as text; the pixels stay the truth of what the screen shows.
  void set_glyph_observer(env_glyph_observer observer) { glyph_observer_ = std::move(observer); }

  // Saving and restoring what lies under a menu or a dialog.
  std::vector<uint8_t> save(const env_rect& r) const;
  void restore(const env_rect& r, const std::vector<uint8_t>& saved);

  // Changed rectangles, merged into fewer when there are many.
  const env_region& dirty() const { return dirty_; }
  void clear_dirty() { dirty_.clear(); }
  void mark(const env_rect& r);

 private:
  env_rect clip_to(const env_rect& r, const env_rect& clip) const;

  int width_, height_, planes_;
  uint8_t mask_;
  std::vector<uint8_t> pixels_;
  env_rgb palette_[16];
  env_region dirty_;
  std::vector<outline> outlines_;
  env_glyph_observer glyph_observer_;
};
