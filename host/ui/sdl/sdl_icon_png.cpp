// Writes desktrio's icon as a PNG file, for the build to install where launchers find it:
//   desktrio-icon SIDE FILE
// SIDE is the icon's side in pixels, a whole multiple of the window's 32.
#include <cstdio>
#include <string>

#include "host/ui/sdl/sdl_icon.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: desktrio-icon SIDE FILE\n");
    return 2;
  }
  const std::string side = argv[1];
  int n = 0;
  for (char c : side) n = c >= '0' && c <= '9' && n >= 0 && n < 10000 ? n * 10 + (c - '0') : -1;
  if (side.empty() || n < sdl_icon_size || n % sdl_icon_size != 0) {
    std::fprintf(stderr, "desktrio-icon: the side is a multiple of %d, not '%s'\n", sdl_icon_size,
                 argv[1]);
    return 2;
  }
  if (!env_write_png(sdl_icon(n / sdl_icon_size), argv[2])) {
    std::fprintf(stderr, "desktrio-icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
