// The desktop in an SDL2 window: the environment's framebuffer scaled by a whole factor,
// the pointer's forms, a person's keys and mouse, and the bell as a tone. The window may be
// resized: the screen then shows at the largest whole factor that fits, in the middle, with
// the desktop's pattern going on round it.
//
// Drawing goes straight into the window's surface (no renderer, no GPU): each changed
// rectangle is converted through the palette and scaled by repeating pixels, so that what
// the window shows is exactly the framebuffer, pixel for pixel. Idle, the front end sleeps
// in SDL's event wait until input, the environment's deadline or a wake-up comes. Closing
// the window is a request to quit, which the environment hands to the program.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/ui/sdl/sdl_bell.h"
#include "host/ui/sdl/sdl_keys.h"
#include "host/xol/env_frontend.h"

struct sdl_settings {
  int scale = 0;  // 0: chosen to fit the display (sdl_fit_scale)
  std::string title = "desktrio";
};

constexpr int sdl_max_scale = 8;

// The whole factor a screen of this size is first shown at on a display whose usable area is
// this big: the factor asked for where it fits, or the largest that does; with none asked
// for, the largest that fits 90% of it. Never less than 1.
int sdl_fit_scale(int requested, int screen_w, int screen_h, int usable_w, int usable_h);
// The largest whole factor (1 to sdl_max_scale) at which the screen fits this area.
int sdl_whole_scale(int screen_w, int screen_h, int area_w, int area_h);

// Whether SDL has a display to open a window on: an X or Wayland display is named, or SDL is
// told which video driver to use (SDL_VIDEODRIVER, such as "dummy" for tests).
bool sdl_display_named();

class sdl_frontend final : public env_frontend {
 public:
  // Opens the window for a screen of this size. Null, with a one-line reason in error, when
  // SDL cannot show one.
  static std::unique_ptr<sdl_frontend> open(int width, int height, const sdl_settings& settings,
                                            std::string& error);
  ~sdl_frontend() override;
  sdl_frontend(const sdl_frontend&) = delete;
  sdl_frontend& operator=(const sdl_frontend&) = delete;

  void present(const env_screen& screen, const env_region& dirty) override;
  void pointer(int form, bool visible) override;
  // The keyboard pointer moves the window's own pointer there.
  void key_pointer(bool on, int x, int y) override;
  void bell() override;
  void poll(env_core& core) override;
  bool wait(env_core& core, int64_t deadline_us) override;
  void wake() override;
  // The window asks for attention until it has the focus, and its title says why
  // ("desktrio: Alarm 7:30 pm") until the next key or press of a button, as the terminal's.
  void attention(const std::string& title, const std::string& text) override;
  // The display's clipboard.
  void set_clipboard(const std::string& text) override;
  std::string clipboard() override;

  SDL_Window* window() const { return window_; }
  const sdl_bell& tone() const { return bell_; }
  int presents() const { return presents_; }
  int attentions() const { return attentions_; }
  // What the pointer form shows now: 0 arrow, 2 busy, -1 hidden.
  int shown_pointer() const { return shown_pointer_; }

 private:
  sdl_frontend() = default;

  // Hands over one event; true when it was input (or a wake-up) that ends a wait.
  bool handle(env_core& core, const SDL_Event& ev);
  void flush_move(env_core& core);
  void map_palette(const env_screen& screen, const SDL_PixelFormat* format);
  void blit(const env_screen& screen, const env_rect& r, SDL_Surface* surface);
  void show_all();
  void resized();
  void paint_border(const env_screen& screen, SDL_Surface* s);
  void set_icon();
  // The window's own title again after attention changed it.
  void untitle();

  SDL_Window* window_ = nullptr;
  int width_ = 0, height_ = 0, scale_ = 1;
  int left_ = 0, top_ = 0;   // where the screen lies in a window larger than it
  bool border_due_ = false;  // resized before the first screen came
  Uint32 wake_event_ = 0;
  const env_screen* screen_ = nullptr;  // the last screen presented, for exposures
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* busy_ = nullptr;
  int shown_pointer_ = 0;
  sdl_key_reader keys_;
  uint16_t key_shift_ = 0;
  sdl_bell bell_;
  // Where the keyboard pointer put the window's pointer, in screen pixels, until the moves
  // that this causes come back (they are not the person's, and are not handed over).
  std::vector<SDL_Point> warped_;
  bool have_move_ = false;
  int move_x_ = 0, move_y_ = 0;
  int presents_ = 0;
  int attentions_ = 0;
  std::string title_;    // the window's own title
  bool titled_ = false;  // the title says why attention was asked
  // The screen's palette in the surface's format, and what it was made from.
  Uint32 mapped_[16] = {};
  env_rgb mapped_rgb_[16] = {};
  Uint32 mapped_format_ = SDL_PIXELFORMAT_UNKNOWN;
  std::vector<Uint32> row_;  // a row of the rectangle being drawn, scaled
};
