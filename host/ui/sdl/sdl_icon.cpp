/*
 * Paints the icon in memory in layers: a blue square with a black edge, then three glyphs whose
 * unset bits make the white band.
 */
#include "host/ui/sdl/sdl_icon.h"

#include <algorithm>
#include <cstdint>

#include "host/xol/env_font.h"

namespace {

struct rgb {
  uint8_t r, g, b;
};
constexpr rgb black{0, 0, 0}, white{255, 255, 255}, blue{0, 0, 170};

}  // namespace

env_image sdl_icon(int scale) {
  // A scale of 0 or below counts as 1.
  const int k = std::max(scale, 1), side = sdl_icon_size * k;
  env_image image;
  image.width = side;
  image.height = side;
  image.rgb.resize(static_cast<size_t>(side) * side * 3);
  // Takes icon coordinates, which must lie in 0 to 31; at k = 2, put(1, 0, c) fills columns 2 and
  // 3 of rows 0 and 1.
  auto put = [&](int x, int y, rgb c) {
    for (int dy = 0; dy < k; dy++) {
      for (int dx = 0; dx < k; dx++) {
        size_t i = (static_cast<size_t>(y * k + dy) * side + static_cast<size_t>(x * k + dx)) * 3;
        image.rgb[i] = c.r;
        image.rgb[i + 1] = c.g;
        image.rgb[i + 2] = c.b;
      }
    }
  };
  constexpr int last = sdl_icon_size - 1;
  for (int y = 0; y < sdl_icon_size; y++) {
    for (int x = 0; x < sdl_icon_size; x++) {
      bool edge = x == 0 || y == 0 || x == last || y == last;
      put(x, y, edge ? black : blue);
    }
  }
  // Three glyphs side by side: '=' for the calculator, then the clock face and the bell
  // (codes 9 and 11 of the system font).
  const uint8_t glyphs[] = {'=', 9, 11};
  for (int g = 0; g < 3; g++) {
    const uint8_t* rows = env_glyph(glyphs[g]);
    for (int y = 0; y < env_font_h; y++) {
      for (int x = 0; x < env_font_w; x++) {
        // The high bit is the leftmost pixel.
        bool on = (rows[y] & (0x80 >> x)) != 0;
        // Glyphs 8 wide would start at x = 4, 12 and 20, leaving 4 columns each side.
        put(4 + g * env_font_w + x, 8 + y, on ? black : white);
      }
    }
  }
  return image;
}
