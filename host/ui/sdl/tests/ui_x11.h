// An X server of the tests' own (Xvfb) and what they read of it: the pixels a window shows
// and its asking to close, as a window manager's close button asks.
#pragma once

#include <cstdint>
#include <string>

#include "host/ui/sdl/tests/ui_process.h"
#include "host/xol/env_png.h"

struct ui_xvfb {
  ui_child server;
  std::string display;  // ":N"
};

// Starts Xvfb on a display number it picks itself (so that tests may run side by side).
bool ui_start_xvfb(ui_xvfb& x, std::string& error, int width = 1600, int height = 1000);

class ui_x11 {
 public:
  explicit ui_x11(const std::string& display);
  ~ui_x11();
  ui_x11(const ui_x11&) = delete;
  ui_x11& operator=(const ui_x11&) = delete;

  bool ok() const { return display_ != nullptr; }
  // A top-level window with this name, 0 when there is none (yet).
  unsigned long find_window(const std::string& name);
  // The window's pixels as the server holds them (empty when it cannot be read).
  env_image grab(unsigned long window);
  // One pixel of it; false when it cannot be read.
  bool pixel(unsigned long window, int x, int y, uint8_t rgb[3]);
  // The first icon the window gives the desktop (_NET_WM_ICON), its pixels over black where
  // they are not opaque; empty when it gives none.
  env_image icon(unsigned long window);
  // Asks the window to close (WM_DELETE_WINDOW), as a window manager does.
  void ask_to_close(unsigned long window);

 private:
  void* display_ = nullptr;
};

// The screen a window shows at a whole scale: each scale x scale block read back as one pixel.
// Empty when a block is not one colour: the window then does not show a screen at that scale.
env_image ui_unscale(const env_image& window, int scale);
// Where the system font shows text in the image (its first character's box, top left), as
// a person reading the screen would find it: each character's strokes in one colour, the
// rest of its rows in another. {-1, -1} when it does not show.
struct ui_point {
  int x = -1, y = -1;
};
ui_point ui_find_text(const env_image& image, const std::string& text);

// The part of an image in a rectangle.
env_image ui_crop(const env_image& image, int x, int y, int w, int h);
