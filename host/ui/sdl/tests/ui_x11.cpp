/*
 * Brings up a private X server and reads windows back from it as plain RGB images. ui_start_xvfb
 * learns the display number through a pipe; a ui_x11 opened on that display finds a window by
 * name, and the id it returns goes to the calls that read pixels or the icon or ask for closing.
 * The image functions need no server: ui_unscale undoes whole-number scaling, ui_crop cuts out a
 * part, and ui_find_text looks for characters by comparing pixels with the font's glyphs. Failures
 * come back as false, 0, an empty image or {-1, -1}.
 */
#include "host/ui/sdl/tests/ui_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>

#include "host/xol/env_font.h"

bool ui_start_xvfb(ui_xvfb& x, std::string& error, int width, int height) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = "no pipe";
    return false;
  }
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // The pipe's write end becomes descriptor 3 in the child, the number given to -displayfd.
  // Assigning to x.server also stops a server that x held before.
  x.server = ui_child({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"}, {},
                      "", "/dev/null", fds[1]);
  // With this copy closed, Xvfb holds the write end, so its early end shows as end of file below
  // instead of a wait for the whole timeout.
  close(fds[1]);
  if (!x.server.started()) {
    close(fds[0]);
    error = "cannot start Xvfb (scripts/setup.sh test installs it)";
    return false;
  }
  // Xvfb writes its display number once it accepts clients.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The number may arrive in pieces, so reading goes on to the newline. The 20 seconds apply to
  // each wait for data, not to the sum.
  while (number.find('\n') == std::string::npos && ::poll(&p, 1, 20000) > 0) {
    char buf[32];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  // Digits without the newline are refused, as they may be only the start: "1" of "12". The server
  // stays in x and ends with it.
  if (number.find('\n') == std::string::npos) {
    error = "Xvfb did not say its display";
    return false;
  }
  x.display = ":" + number.substr(0, number.find('\n'));
  return true;
}

// The error handler belongs to the whole process, not to this connection. If the display cannot be
// opened, display_ stays null, ok() says false and the other methods return their empty results.
ui_x11::ui_x11(const std::string& display) {
  // A window that goes away while it is read is a failed read, not the end of the program.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  display_ = XOpenDisplay(display.c_str());
}

ui_x11::~ui_x11() {
  if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
}

unsigned long ui_x11::find_window(const std::string& name) {
  auto* d = static_cast<Display*>(display_);
  if (d == nullptr) return 0;
  Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
  unsigned count = 0;
  unsigned long found = 0;
  if (!XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
  // Only direct children of the root are looked at, and the name must match exactly. The server
  // lists them from the bottom of the stack up, so of two windows with one name the lower is
  // found.
  for (unsigned i = 0; i < count && found == 0; i++) {
    char* title = nullptr;
    if (XFetchName(d, children[i], &title) && title != nullptr) {
      if (name == title) found = children[i];
      XFree(title);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

bool ui_x11::pixel(unsigned long window, int x, int y, uint8_t rgb[3]) {
  auto* d = static_cast<Display*>(display_);
  if (d == nullptr) return false;
  XImage* img = XGetImage(d, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (img == nullptr) return false;
  unsigned long p = XGetPixel(img, 0, 0);
  // Cuts one channel out of the pixel and moves it down to bit 0: with p = 0x123456 and mask
  // 0x00ff00, v goes from 0x3400 to 0x34. The test for a zero mask keeps the loop from running for
  // ever.
  auto channel = [&](unsigned long mask) {
    unsigned long v = p & mask;
    while (mask != 0 && !(mask & 1)) {
      mask >>= 1;
      v >>= 1;
    }
    return static_cast<uint8_t>(v);
  };
  rgb[0] = channel(img->red_mask);
  rgb[1] = channel(img->green_mask);
  rgb[2] = channel(img->blue_mask);
  XDestroyImage(img);
  return true;
}

env_image ui_x11::grab(unsigned long window) {
  env_image out;
  auto* d = static_cast<Display*>(display_);
  if (d == nullptr) return out;
  XWindowAttributes wa;
  // The server refuses to read the image of a window that is not viewable, so an unmapped one
  // gives the empty image here.
  if (!XGetWindowAttributes(d, window, &wa) || wa.map_state != IsViewable) return out;
  XImage* img = XGetImage(d, window, 0, 0, static_cast<unsigned>(wa.width),
                          static_cast<unsigned>(wa.height), AllPlanes, ZPixmap);
  if (img == nullptr) return out;
  // The shifts depend only on the image's masks, so they are worked out once and not for each
  // pixel; 0xff0000 gives 16.
  auto shift_of = [](unsigned long mask) {
    int s = 0;
    while (mask != 0 && !(mask & 1)) {
      mask >>= 1;
      s++;
    }
    return s;
  };
  int rs = shift_of(img->red_mask), gs = shift_of(img->green_mask), bs = shift_of(img->blue_mask);
  out.width = wa.width;
  out.height = wa.height;
  out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
  for (int y = 0; y < out.height; y++) {
    for (int x = 0; x < out.width; x++) {
      unsigned long p = XGetPixel(img, x, y);
      uint8_t* o = &out.rgb[(static_cast<size_t>(y) * out.width + x) * 3];
      o[0] = static_cast<uint8_t>((p & img->red_mask) >> rs);
      o[1] = static_cast<uint8_t>((p & img->green_mask) >> gs);
      o[2] = static_cast<uint8_t>((p & img->blue_mask) >> bs);
    }
  }
  XDestroyImage(img);
  return out;
}

env_image ui_x11::icon(unsigned long window) {
  env_image out;
  auto* d = static_cast<Display*>(display_);
  if (d == nullptr) return out;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_ICON", False), 0, 1 << 20, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) != Success) {
    return out;
  }
  // Xlib hands 32-bit items as longs: width, height, then ARGB pixels a row at a time.
  const auto* v = reinterpret_cast<const unsigned long*>(data);
  // A window without the property still gives Success, but with format 0 and no data, and so ends
  // with the empty image.
  if (data != nullptr && format == 32 && count >= 2 && v[0] > 0 && v[1] > 0 &&
      v[0] * v[1] <= count - 2) {
    out.width = static_cast<int>(v[0]);
    out.height = static_cast<int>(v[1]);
    out.rgb.resize(static_cast<size_t>(v[0] * v[1]) * 3);
    for (size_t i = 0; i < v[0] * v[1]; i++) {
      // A long may be wider than the 32-bit item, hence the mask after the shift that takes out
      // alpha.
      const unsigned long p = v[2 + i], a = (p >> 24) & 0xff;
      for (int c = 0; c < 3; c++) {
        // c = 0, 1, 2 shifts by 16, 8, 0 for red, green, blue. Scaling by alpha puts the pixel
        // over black: 0x80ff0000 has a = 128, and its red becomes 255 * 128 / 255 = 128.
        out.rgb[i * 3 + static_cast<size_t>(c)] =
            static_cast<uint8_t>(((p >> (16 - 8 * c)) & 0xff) * a / 255);
      }
    }
  }
  if (data != nullptr) XFree(data);
  return out;
}

void ui_x11::ask_to_close(unsigned long window) {
  auto* d = static_cast<Display*>(display_);
  if (d == nullptr) return;
  XEvent ev;
  std::memset(&ev, 0, sizeof ev);
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  // With no event mask the event goes to the client that created the window, which decides itself
  // whether to close.
  XSendEvent(d, window, False, NoEventMask, &ev);
  // Nothing after this waits for a reply, so without the flush the request could stay in Xlib's
  // buffer.
  XFlush(d);
}

env_image ui_unscale(const env_image& window, int scale) {
  env_image out;
  // The size must divide evenly: 1280 x 800 at scale 2 gives 640 x 400, while a width of 1281
  // gives the empty image.
  if (scale <= 0 || window.width % scale != 0 || window.height % scale != 0) return out;
  out.width = window.width / scale;
  out.height = window.height / scale;
  out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
  for (int y = 0; y < out.height; y++) {
    for (int x = 0; x < out.width; x++) {
      // The block's top left pixel stands for all of it. At scale 2 in a window 1280 wide, x = 3,
      // y = 1 starts at byte (2 * 1280 + 6) * 3 = 7698.
      const uint8_t* first =
          &window.rgb[(static_cast<size_t>(y * scale) * window.width + x * scale) * 3];
      for (int dy = 0; dy < scale; dy++) {
        for (int dx = 0; dx < scale; dx++) {
          const uint8_t* p =
              &window
                   .rgb[(static_cast<size_t>(y * scale + dy) * window.width + x * scale + dx) * 3];
          if (std::memcmp(p, first, 3) != 0) return {};
        }
      }
      std::memcpy(&out.rgb[(static_cast<size_t>(y) * out.width + x) * 3], first, 3);
    }
  }
  return out;
}

env_image ui_crop(const env_image& image, int x, int y, int w, int h) {
  env_image out;
  // A rectangle reaching past the image is not clipped; it gives the empty image.
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > image.width || y + h > image.height) return out;
  out.width = w;
  out.height = h;
  out.rgb.resize(static_cast<size_t>(w) * h * 3);
  for (int r = 0; r < h; r++) {
    // Rows are copied one at a time because the two images differ in row length.
    std::memcpy(&out.rgb[static_cast<size_t>(r) * w * 3],
                &image.rgb[(static_cast<size_t>(y + r) * image.width + x) * 3],
                static_cast<size_t>(w) * 3);
  }
  return out;
}

namespace {

// Tells whether the box at x0, y0 shows ch in two colours, whatever they are. The box must lie
// inside the image; the loops of ui_find_text see to that.
bool glyph_at(const env_image& im, int x0, int y0, uint8_t ch) {
  const uint8_t* rows = env_glyph(ch);
  const uint8_t* ink = nullptr;
  const uint8_t* paper = nullptr;
  bool any = false;
  for (int r = 0; r < env_font_h; r++) {
    // Rows where the glyph has no strokes are not compared, so a line drawn through them does not
    // hide the character.
    if (rows[r] == 0) continue;
    for (int c = 0; c < env_font_w; c++) {
      const uint8_t* p = &im.rgb[(static_cast<size_t>(y0 + r) * im.width + x0 + c) * 3];
      bool on = (rows[r] >> (7 - c)) & 1;
      // The first stroke pixel sets ink and the first other pixel sets paper; later pixels must
      // equal the one of their kind. The highest bit is the leftmost column: 0x18 has ink in
      // columns 3 and 4.
      const uint8_t*& want = on ? ink : paper;
      if (want == nullptr) want = p;
      if (std::memcmp(p, want, 3) != 0) return false;
      any = any || on;
    }
  }
  // A glyph without strokes never matches, and ink must differ from paper, or a plain area would
  // pass for any character.
  return any && (paper == nullptr || std::memcmp(ink, paper, 3) != 0);
}

}  // namespace

ui_point ui_find_text(const env_image& image, const std::string& text) {
  const int w = static_cast<int>(text.size()) * env_font_w;
  // Tries each pixel position, not just character cells, from the top down and left to right, and
  // returns the first match.
  for (int y = 0; y + env_font_h <= image.height; y++) {
    for (int x = 0; x + w <= image.width; x++) {
      bool all = true;
      for (size_t i = 0; all && i < text.size(); i++) {
        // A space matches whatever is there, so text that is empty or only spaces is found at the
        // first place it fits.
        if (text[i] == ' ') continue;
        all =
            glyph_at(image, x + static_cast<int>(i) * env_font_w, y, static_cast<uint8_t>(text[i]));
      }
      if (all) return {x, y};
    }
  }
  return {};
}
