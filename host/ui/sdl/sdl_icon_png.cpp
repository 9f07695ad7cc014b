// Writes desktrio's icon as a PNG file, for the build to install where launchers find it:
//   desktrio-icon SIDE FILE
// SIDE is the icon's side in pixels, a whole multiple of the window's 32, at most 1024 (the
// largest icon themes hold; beyond it the picture only takes memory).
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "host/ui/headless/script.h"
#include "host/ui/sdl/sdl_icon.h"

namespace {

constexpr int largest_side = 1024;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: desktrio-icon SIDE FILE\n");
    return 2;
  }
  const char* text = argv[1];
  const char* end = text + std::strlen(text);
  long long side = 0;
  const std::from_chars_result r = std::from_chars(text, end, side);
  // Digits and nothing else (no sign but a minus, no blanks); too many of them are a number
  // too large.
  if (r.ptr == text || r.ptr != end) {
    std::fprintf(stderr, "desktrio-icon: the side is a whole number of pixels, not %s\n",
                 script_quote(text).c_str());
    return 2;
  }
  if (r.ec == std::errc::result_out_of_range || side < sdl_icon_size || side > largest_side ||
      side % sdl_icon_size != 0) {
    std::fprintf(stderr, "desktrio-icon: the side is a multiple of %d from %d to %d, not %s\n",
                 sdl_icon_size, sdl_icon_size, largest_side, script_quote(text).c_str());
    return 2;
  }
  if (!env_write_png(sdl_icon(static_cast<int>(side) / sdl_icon_size), argv[2])) {
    std::fprintf(stderr, "desktrio-icon: cannot write %s\n", script_quote(argv[2]).c_str());
    return 1;
  }
  return 0;
}
