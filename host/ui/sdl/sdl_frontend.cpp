#include "host/ui/sdl/sdl_frontend.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/log/log.h"
#include "host/ui/headless/script.h"
#include "host/ui/sdl/sdl_icon.h"
#include "host/xol/env_core.h"
#include "host/xol/env_layout.h"

namespace {

int64_t ticks_us() { return static_cast<int64_t>(SDL_GetTicks64()) * 1000; }

bool env_set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && v[0] != 0;
}

// Why there is no window: the displays the environment names (X's, then Wayland's) that
// cannot be opened, their bytes shown as they can be read; none named, none to open.
std::string no_display_said() {
  std::vector<std::string> names;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (!env_set(name)) continue;
    const std::string quoted = script_quote(std::getenv(name));
    names.push_back(quoted.substr(1, quoted.size() - 2));
  }
  if (names.empty()) return "there is no display to open a window on (DISPLAY is not set)";
  if (names.size() == 1) return "cannot open the display " + names[0];
  return "cannot open the displays " + names[0] + " and " + names[1];
}

// Without a runtime directory, and with no absolute path in WAYLAND_DISPLAY, no Wayland
// display can be reached, and libwayland's attempt to connect says so on standard error
// ("XDG_RUNTIME_DIR is invalid or not set"). SDL is then given its other video drivers only,
// in its own order; SDL_VIDEODRIVER, when set, still chooses.
void leave_out_unreachable_wayland() {
  if (env_set("SDL_VIDEODRIVER") || env_set("XDG_RUNTIME_DIR")) return;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland != nullptr && wayland[0] == '/') return;
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); i++) {
    const char* d = SDL_GetVideoDriver(i);
    if (d == nullptr || SDL_strcasecmp(d, "wayland") == 0) continue;
    drivers += (drivers.empty() ? "" : ",") + std::string(d);
  }
  if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

// SDL wakes its own wait for events by sending an event to the window over a second
// connection to the X server, also when an event comes in while it waits. The one sent as the
// close request comes in may reach the server only after the window is destroyed on the main
// connection; the server's BadWindow answer then arrives at SDL_Quit, where Xlib's default
// handler ends the program with status 1. That answer, for the window being closed, is
// ignored; any other error goes to the handler there was before. The handler is set before
// SDL starts, so that SDL's own handler, which passes errors on to the one before it and puts
// it back when SDL ends, keeps it.
XErrorHandler x_error_before = nullptr;
std::atomic<unsigned long> x_window_closed{0};

int on_x_error(Display* display, XErrorEvent* e) {
  if (e->error_code == BadWindow && e->request_code == X_SendEvent && e->resourceid != 0 &&
      e->resourceid == x_window_closed.load())
    return 0;
  return x_error_before != nullptr ? x_error_before(display, e) : 0;
}

void keep_x_errors() {
  static bool set = false;
  if (set) return;
  set = true;
  x_error_before = XSetErrorHandler(on_x_error);
}

// The X window behind an SDL window; 0 on another video driver.
unsigned long x_window_of(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return static_cast<unsigned long>(info.info.x11.window);
}

}  // namespace

int sdl_fit_scale(int requested, int screen_w, int screen_h, int usable_w, int usable_h) {
  // A window larger than the display would hide the menu bar and the windows' titles off its
  // edges, where nothing can reach them.
  if (requested > 0) {
    return std::min(requested, sdl_whole_scale(screen_w, screen_h, usable_w, usable_h));
  }
  // A window that leaves a tenth of the display for the desktop's own panels and frames.
  return sdl_whole_scale(screen_w, screen_h, usable_w * 9 / 10, usable_h * 9 / 10);
}

int sdl_whole_scale(int screen_w, int screen_h, int area_w, int area_h) {
  int k = std::min(area_w / screen_w, area_h / screen_h);
  return std::clamp(k, 1, sdl_max_scale);
}

bool sdl_display_named() {
  return env_set("DISPLAY") || env_set("WAYLAND_DISPLAY") || env_set("SDL_VIDEODRIVER");
}

std::unique_ptr<sdl_frontend> sdl_frontend::open(int width, int height,
                                                 const sdl_settings& settings, std::string& error) {
  // The first click into the window also counts as a click on what lies under it.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The window's own framebuffer (shared memory with the X server), not a GPU texture: the
  // pixels arrive exactly as drawn, and no OpenGL stack is loaded for a 640x400 screen.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A screen saver may come while desktrio sits idle, as with any other program.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  keep_x_errors();
  leave_out_unreachable_wayland();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    // SDL's reason too when a display is named (or, in a test, only a driver of SDL's).
    if (env_set("DISPLAY") || env_set("WAYLAND_DISPLAY")) {
      error = no_display_said() + ": " + SDL_GetError();
    } else if (env_set("SDL_VIDEODRIVER")) {
      error = std::string("cannot open the display: ") + SDL_GetError();
    } else {
      error = no_display_said();
    }
    return nullptr;
  }
  // Without a display SDL falls back to drivers that show nothing to anybody; a window there
  // would leave desktrio running where nobody can work it. Only a test asks for those.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && !env_set("SDL_VIDEODRIVER") &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
       std::strcmp(driver, "evdev") == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = no_display_said();
    return nullptr;
  }
  std::unique_ptr<sdl_frontend> f(new sdl_frontend());
  f->width_ = width;
  f->height_ = height;
  f->title_ = settings.title;
  // A display whose size is not known takes the scale asked for, or else the smallest. SDL's
  // drivers for tests have no display (their size is made up): nothing to fit there.
  SDL_Rect usable{0, 0, width * sdl_max_scale, height * sdl_max_scale};
  if (settings.scale <= 0) usable = {0, 0, width, height};
  const bool on_display = driver == nullptr || (std::strcmp(driver, "offscreen") != 0 &&
                                                std::strcmp(driver, "dummy") != 0);
  SDL_Rect bounds;
  if (on_display && SDL_GetDisplayUsableBounds(0, &bounds) == 0) usable = bounds;
  f->scale_ = sdl_fit_scale(settings.scale, width, height, usable.w, usable.h);
  if (f->scale_ < settings.scale) {
    log_say("--scale " + std::to_string(settings.scale) + " does not fit the display (" +
            std::to_string(usable.w) + "x" + std::to_string(usable.h) +
            "); the window shows each pixel " + std::to_string(f->scale_) + " times over");
  }
  f->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, width * f->scale_, height * f->scale_,
                                SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (f->window_ == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(f->window_, width, height);
  f->set_icon();
  if (SDL_GetWindowSurface(f->window_) == nullptr) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return nullptr;
  }
  f->wake_event_ = SDL_RegisterEvents(1);
  f->arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  f->busy_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
  if (f->arrow_ != nullptr) SDL_SetCursor(f->arrow_);
  SDL_StartTextInput();
  return f;
}

// The front end is SDL's only user in the program: all of SDL goes with it (its connection
// to the session's message bus included).
sdl_frontend::~sdl_frontend() {
  bell_.close();
  if (arrow_ != nullptr) SDL_FreeCursor(arrow_);
  if (busy_ != nullptr) SDL_FreeCursor(busy_);
  if (window_ != nullptr) {
    x_window_closed.store(x_window_of(window_));
    SDL_DestroyWindow(window_);
  }
  SDL_Quit();
}

// SDL_MapRGB per colour only when the surface's format or the screen's palette differs from
// the last rectangle's.
void sdl_frontend::map_palette(const env_screen& screen, const SDL_PixelFormat* format) {
  static_assert(sizeof(env_rgb) == 3, "the palette is compared byte for byte");
  const env_rgb* pal = screen.palette();
  if (format->format == mapped_format_ && !SDL_ISPIXELFORMAT_INDEXED(format->format) &&
      std::memcmp(mapped_rgb_, pal, sizeof mapped_rgb_) == 0) {
    return;
  }
  std::memcpy(mapped_rgb_, pal, sizeof mapped_rgb_);
  mapped_format_ = format->format;
  for (int i = 0; i < 16; i++) mapped_[i] = SDL_MapRGB(format, pal[i].r, pal[i].g, pal[i].b);
}

// Each pixel becomes a scale x scale square of its palette colour.
void sdl_frontend::blit(const env_screen& screen, const env_rect& r, SDL_Surface* s) {
  map_palette(screen, s->format);
  const int k = scale_;
  const int bpp = s->format->BytesPerPixel;
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  row_.resize(static_cast<size_t>(r.w) * k);
  for (int y = r.y; y < r.bottom(); y++) {
    const uint8_t* src = screen.pixels() + static_cast<size_t>(y) * screen.width() + r.x;
    for (int x = 0; x < r.w; x++) {
      std::fill_n(&row_[static_cast<size_t>(x) * k], k, mapped_[src[x] & 15]);
    }
    for (int dy = 0; dy < k; dy++) {
      auto* dst = static_cast<uint8_t*>(s->pixels) +
                  static_cast<size_t>(top_ + y * k + dy) * s->pitch +
                  static_cast<size_t>(left_ + r.x * k) * bpp;
      if (bpp == 4) {
        std::memcpy(dst, row_.data(), row_.size() * 4);
      } else {
        for (size_t i = 0; i < row_.size(); i++) std::memcpy(dst + i * bpp, &row_[i], bpp);
      }
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

void sdl_frontend::present(const env_screen& screen, const env_region& dirty) {
  screen_ = &screen;
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (s == nullptr) return;
  if (border_due_) {
    // The window took its size before there was a screen to show.
    border_due_ = false;
    paint_border(screen, s);
    SDL_UpdateWindowSurface(window_);
  }
  std::vector<SDL_Rect> rects;
  for (const env_rect& d : dirty) {
    env_rect r = env_intersect(d, screen.bounds());
    r = env_intersect(r, {0, 0, (s->w - left_) / scale_, (s->h - top_) / scale_});
    if (r.empty()) continue;
    blit(screen, r, s);
    rects.push_back({left_ + r.x * scale_, top_ + r.y * scale_, r.w * scale_, r.h * scale_});
  }
  if (rects.empty()) return;
  SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  presents_++;
}

// The window was uncovered or its surface renewed: everything again.
void sdl_frontend::show_all() {
  if (screen_ == nullptr) return;
  env_region all{screen_->bounds()};
  present(*screen_, all);
}

// The window took a new size: the screen at the largest whole factor that fits, in its
// middle, the desktop going on round it.
void sdl_frontend::resized() {
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (s == nullptr) return;
  scale_ = sdl_whole_scale(width_, height_, s->w, s->h);
  left_ = std::max(0, (s->w - width_ * scale_) / 2);
  top_ = std::max(0, (s->h - height_ * scale_) / 2);
  if (screen_ != nullptr) {
    paint_border(*screen_, s);
  } else {
    border_due_ = true;
  }
  show_all();
  SDL_UpdateWindowSurface(window_);
}

// Round the screen the desktop goes on: its dots at the screen's scale and in step with those
// on the screen, so that the border reads as more of the desktop, not as a frame.
void sdl_frontend::paint_border(const env_screen& screen, SDL_Surface* s) {
  map_palette(screen, s->format);
  const int k = scale_, bpp = s->format->BytesPerPixel;
  const int right = left_ + width_ * k, bottom = top_ + height_ * k;
  // The screen's pixel a window pixel lies in, counted from the screen's corner (before it,
  // negative).
  auto cell = [k](int at, int origin) {
    const int d = at - origin;
    return d >= 0 ? d / k : -((-d + k - 1) / k);
  };
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  for (int y = 0; y < s->h; y++) {
    auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    const int sy = cell(y, top_);
    const bool beside = y >= top_ && y < bottom;  // on the screen's rows, only its sides
    for (int x = 0; x < s->w; x++) {
      if (beside && x == left_) x = right;
      if (x >= s->w) break;
      const Uint32 px = mapped_[env_desktop_pixel(screen, cell(x, left_), sy) & 15];
      std::memcpy(row + static_cast<size_t>(x) * bpp, &px, bpp);
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

// The window's icon, the same picture as the one installed for launchers.
void sdl_frontend::set_icon() {
  const env_image image = sdl_icon();
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;
  auto* px = static_cast<Uint32*>(icon->pixels);
  const int stride = icon->pitch / 4;
  const uint8_t* c = image.rgb.data();
  for (int y = 0; y < image.height; y++) {
    for (int x = 0; x < image.width; x++, c += 3) {
      px[y * stride + x] = 0xff000000u | Uint32{c[0]} << 16 | Uint32{c[1]} << 8 | c[2];
    }
  }
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

void sdl_frontend::pointer(int form, bool visible) {
  int shown = !visible ? -1 : form == 2 ? 2 : 0;
  if (shown == shown_pointer_) return;
  shown_pointer_ = shown;
  if (shown < 0) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_Cursor* c = shown == 2 ? busy_ : arrow_;
  if (c != nullptr) SDL_SetCursor(c);
  SDL_ShowCursor(SDL_ENABLE);
}

// Where the window's pointer is already (the mouse moved it there) it is left alone.
void sdl_frontend::key_pointer(bool on, int x, int y) {
  if (!on || (x == move_x_ && y == move_y_)) return;
  move_x_ = x;
  move_y_ = y;
  // A few warps whose moves never came back are forgotten.
  if (warped_.size() >= 16) warped_.erase(warped_.begin());
  warped_.push_back({x, y});
  SDL_WarpMouseInWindow(window_, left_ + x * scale_ + scale_ / 2, top_ + y * scale_ + scale_ / 2);
}

void sdl_frontend::bell() { bell_.ring(ticks_us()); }

void sdl_frontend::attention(const std::string& title, const std::string& text) {
  SDL_FlashWindow(window_, SDL_FLASH_UNTIL_FOCUSED);
  SDL_SetWindowTitle(window_, (title_ + ": " + title + " " + text).c_str());
  titled_ = true;
  attentions_++;
}

void sdl_frontend::untitle() {
  if (!titled_) return;
  titled_ = false;
  SDL_SetWindowTitle(window_, title_.c_str());
}

void sdl_frontend::set_clipboard(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

std::string sdl_frontend::clipboard() {
  char* text = SDL_GetClipboardText();  // "" when there is none
  std::string s = text != nullptr ? text : "";
  SDL_free(text);
  return s;
}

void sdl_frontend::wake() {
  SDL_Event ev{};
  ev.type = wake_event_;
  SDL_PushEvent(&ev);
}

// Pointer moves come in bursts; only the last of a run counts, and it goes before anything
// else so that presses happen where the pointer is.
void sdl_frontend::flush_move(env_core& core) {
  if (!have_move_) return;
  have_move_ = false;
  core.input_move(move_x_, move_y_);
}

bool sdl_frontend::handle(env_core& core, const SDL_Event& ev) {
  auto to_screen = [this](int wx, int wy, int* x, int* y) {
    *x = std::clamp((wx - left_) / scale_, 0, width_ - 1);
    *y = std::clamp((wy - top_) / scale_, 0, height_ - 1);
  };
  if (ev.type == wake_event_) return true;
  switch (ev.type) {
    case SDL_QUIT:  // the window closed: a person's quit
      flush_move(core);
      core.input_quit_asking();
      return true;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
        SDL_UpdateWindowSurface(window_);
      } else if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        resized();
      }
      return false;
    case SDL_MOUSEMOTION: {
      int x = 0, y = 0;
      to_screen(ev.motion.x, ev.motion.y, &x, &y);
      auto warp = std::find_if(warped_.begin(), warped_.end(),
                               [&](const SDL_Point& p) { return p.x == x && p.y == y; });
      if (warp != warped_.end()) {
        warped_.erase(warped_.begin(), warp + 1);
        return false;
      }
      move_x_ = x;
      move_y_ = y;
      have_move_ = true;
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (ev.button.button != SDL_BUTTON_LEFT) return false;
      if (ev.type == SDL_MOUSEBUTTONDOWN) untitle();
      int x = 0, y = 0;
      to_screen(ev.button.x, ev.button.y, &x, &y);
      have_move_ = false;
      move_x_ = x;
      move_y_ = y;
      core.input_move(x, y);
      core.input_button(ev.type == SDL_MOUSEBUTTONDOWN, x, y, sdl_shift_state(SDL_GetModState()));
      return true;
    }
    case SDL_KEYDOWN: {
      untitle();
      key_shift_ = sdl_shift_state(ev.key.keysym.mod);
      uint16_t word = keys_.press(ev.key.keysym);
      if (word == 0) return false;
      flush_move(core);
      core.input_key(word, key_shift_);
      return true;
    }
    case SDL_TEXTINPUT: {
      std::vector<uint16_t> words = keys_.text(ev.text.text);
      if (words.empty()) return false;
      flush_move(core);
      // The shift state of the press that typed the text.
      for (uint16_t w : words) core.input_key(w, key_shift_);
      return true;
    }
    default:
      return false;
  }
}

void sdl_frontend::poll(env_core& core) {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) handle(core, ev);
  flush_move(core);
}

bool sdl_frontend::wait(env_core& core, int64_t deadline_us) {
  host_clock& clock = core.clock();
  for (;;) {
    bool input = false;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) input = handle(core, ev) || input;
    flush_move(core);
    bell_.idle(ticks_us());
    if (input) return true;

    int64_t now = clock.now_us();
    if (deadline_us != INT64_MAX && now >= deadline_us) return true;
    int64_t wait_us = deadline_us == INT64_MAX ? INT64_MAX : deadline_us - now;
    int64_t bell_at = bell_.next_deadline_us();
    if (bell_at != INT64_MAX)
      wait_us = std::min(wait_us, std::max<int64_t>(bell_at - ticks_us(), 0));
    int timeout_ms = -1;
    if (wait_us != INT64_MAX) {
      timeout_ms = static_cast<int>(std::min<int64_t>((wait_us + 999) / 1000, INT_MAX));
    }
    int got = timeout_ms < 0 ? SDL_WaitEvent(&ev) : SDL_WaitEventTimeout(&ev, timeout_ms);
    if (got && handle(core, ev)) {
      while (SDL_PollEvent(&ev)) handle(core, ev);
      flush_move(core);
      return true;
    }
  }
}
