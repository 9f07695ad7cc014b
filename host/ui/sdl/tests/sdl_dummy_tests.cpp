// The SDL front end on SDL's dummy video and audio drivers, driven by pushed events, with the
// real window environment behind it on the real clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "host/clock/clock.h"
#include "host/ui/sdl/sdl_frontend.h"
#include "host/xol/env_core.h"
#include "platform/interrupts.h"
#include "platform/xol.h"

namespace {

class SdlDummy : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    alarm(60);  // a wait that never ends fails the test instead of hanging it
    std::string error;
    sdl_settings settings;
    settings.scale = 2;
    frontend = sdl_frontend::open(640, 400, settings, error);
    ASSERT_NE(frontend, nullptr) << error;
    env_config config;
    config.effects = false;
    core = std::make_unique<env_core>(clock, config);
    core->set_frontend(frontend.get());
    core->set_quit_handler([this] { quits++; });
    core->install();
    int_vectors[int_xol] = env_trap;
    xol_start();
  }
  void TearDown() override {
    int_vectors[int_xol] = nullptr;
    core.reset();
    frontend.reset();
    alarm(0);
  }

  void push(const SDL_Event& ev) {
    SDL_Event copy = ev;
    SDL_PushEvent(&copy);
  }
  void push_key(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod, const char* text) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.scancode = scancode;
    ev.key.keysym.sym = sym;
    ev.key.keysym.mod = mod;
    push(ev);
    if (text == nullptr) return;
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    std::snprintf(t.text.text, sizeof t.text.text, "%s", text);
    push(t);
  }
  // Window coordinates, as the mouse reports them at scale 2.
  void push_button(bool down, int wx, int wy) {
    SDL_Event ev{};
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.button.x = wx;
    ev.button.y = wy;
    push(ev);
  }
  void push_motion(int wx, int wy) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.x = wx;
    ev.motion.y = wy;
    push(ev);
  }

  struct event_result {
    int16_t events = 0, x = 0, y = 0, buttons = 0, shift = 0, key = 0, clicks = 0;
  };
  // One event wait of the accessory's kind: keys, the button and a timer.
  event_result wait_event(uint32_t timer_ms) {
    event_result r;
    xol_mouse_rect none{0, 0, 0, 0, 0};
    int16_t buf[8] = {};
    r.events = xol_event_multi(xol_ev_key | xol_ev_button | xol_ev_message | xol_ev_timer, 1, 1, 1,
                               none, none, buf, static_cast<uint16_t>(timer_ms), 0, &r.x, &r.y,
                               &r.buttons, &r.shift, &r.key, &r.clicks);
    return r;
  }
  // Event waits until everything pushed has been taken and done: SDL's queue and the raw
  // input are empty. One short wait is not enough on a busy machine: a wait whose timer has
  // run out by its first look answers with the timer and leaves the input for the next.
  void take_pushed() {
    do {
      wait_event(20);
    } while (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || core->raw_input_pending() != 0);
  }

  real_clock clock;
  std::unique_ptr<sdl_frontend> frontend;
  std::unique_ptr<env_core> core;
  int quits = 0;
};

TEST(SdlScale, FitsTheDisplay) {
  // clang-format off
  struct { int requested, usable_w, usable_h, scale; } cases[] = {
    {0,  1920, 1080, 2},  // 90% of the display: 1728x972
    {0,  1440,  900, 2},
    {0,  1280,  800, 1},  // twice the screen would fill it to the edges
    {0,  1279, 1024, 1},
    {0,  1024,  768, 1},
    {0,  3840, 2160, 4},
    {0,  2560, 1440, 3},
    {3,  1920, 1200, 3},  // asked for and fits: as asked
    {1,  3840, 2160, 1},
    {2,  1280,  800, 2},  // to the edges
    {8,  1920, 1080, 2},  // too big: the largest that fits
    {3,  1024,  768, 1},
    {4,   800,  600, 1},  // nothing fits: the smallest
    {99, 8000, 5000, 8},
  };
  // clang-format on
  for (auto c : cases) {
    EXPECT_EQ(sdl_fit_scale(c.requested, 640, 400, c.usable_w, c.usable_h), c.scale)
        << c.requested << " on " << c.usable_w << "x" << c.usable_h;
  }
}

TEST_F(SdlDummy, TheWindowIsTheScreenAtItsScale) {
  int w = 0, h = 0;
  SDL_GetWindowSize(frontend->window(), &w, &h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 800);
}

TEST_F(SdlDummy, PresentedPixelsAreThePaletteColoursScaled) {
  env_screen screen(640, 400, 4);
  screen.fill(screen.bounds(), screen.white(), screen.bounds());
  screen.fill({10, 20, 3, 2}, screen.colour(2), screen.bounds());  // red
  screen.fill({13, 20, 1, 2}, screen.colour(4), screen.bounds());  // blue
  screen.glyph(100, 100, 'A', screen.black(), screen.colour(6), screen.bounds());
  frontend->present(screen, screen.dirty());
  SDL_Surface* s = SDL_GetWindowSurface(frontend->window());
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->format->BytesPerPixel, 4);
  SDL_LockSurface(s);
  int mismatches = 0;
  for (int y = 0; y < 400; y += 1) {
    for (int x = 0; x < 640; x += 1) {
      const env_rgb& want = screen.palette()[screen.pixel(x, y)];
      for (int d = 0; d < 4; d++) {
        int px = 2 * x + (d & 1), py = 2 * y + (d >> 1);
        Uint32 v =
            *reinterpret_cast<Uint32*>(static_cast<uint8_t*>(s->pixels) + py * s->pitch + px * 4);
        Uint8 r, g, b;
        SDL_GetRGB(v, s->format, &r, &g, &b);
        if (r != want.r || g != want.g || b != want.b) mismatches++;
      }
    }
  }
  SDL_UnlockSurface(s);
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(frontend->presents(), 1);
}

TEST_F(SdlDummy, AResizedWindowShowsTheScreenWholeInItsMiddleAndClicksFollow) {
  env_screen screen(640, 400, 4);
  screen.fill(screen.bounds(), screen.white(), screen.bounds());
  screen.fill({200, 150, 3, 3}, screen.colour(2), screen.bounds());  // red
  frontend->present(screen, screen.dirty());
  // clang-format off
  struct { int w, h, scale, left, top; } cases[] = {
    {1400, 1000, 2,  60, 100},
    {2000, 1300, 3,  40,  50},
    { 700,  450, 1,  30,  25},
  };
  // clang-format on
  for (auto c : cases) {
    SDL_SetWindowSize(frontend->window(), c.w, c.h);
    frontend->poll(*core);  // the size change is handled there
    SDL_Surface* s = SDL_GetWindowSurface(frontend->window());
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->w, c.w);
    auto rgb = [&](int px, int py) {
      Uint32 v =
          *reinterpret_cast<Uint32*>(static_cast<uint8_t*>(s->pixels) + py * s->pitch + px * 4);
      env_rgb out{};
      SDL_GetRGB(v, s->format, &out.r, &out.g, &out.b);
      return out;
    };
    auto same = [](env_rgb a, env_rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    const env_rgb red = screen.palette()[screen.colour(2)];
    const env_rgb white = screen.palette()[screen.white()];
    const env_rgb dots = screen.palette()[screen.colour(3)];
    SDL_LockSurface(s);
    // The red square's corners, a white pixel beside it.
    EXPECT_TRUE(same(rgb(c.left + 200 * c.scale, c.top + 150 * c.scale), red)) << c.w;
    EXPECT_TRUE(same(rgb(c.left + 203 * c.scale - 1, c.top + 153 * c.scale - 1), red)) << c.w;
    EXPECT_TRUE(same(rgb(c.left + 203 * c.scale, c.top + 150 * c.scale), white)) << c.w;
    // Round the screen the desktop goes on: its dots on white every other pixel (the
    // screen's pixel, scaled), in step with the screen's own, whose top left pixel is a dot.
    int wrong = 0, shown = 0;
    for (int y = 0; y < c.h; y++) {
      for (int x = 0; x < c.w; x++) {
        const int sx = (x - c.left + 1000 * c.scale) / c.scale - 1000,
                  sy = (y - c.top + 1000 * c.scale) / c.scale - 1000;
        if (sx >= 0 && sx < 640 && sy >= 0 && sy < 400) continue;
        shown++;
        if (!same(rgb(x, y), (sx + sy) % 2 == 0 ? dots : white)) wrong++;
      }
    }
    EXPECT_EQ(wrong, 0) << c.w << "x" << c.h << ": of " << shown << " border pixels";
    EXPECT_EQ(shown, c.w * c.h - 640 * 400 * c.scale * c.scale) << c.w;
    SDL_UnlockSurface(s);
  }
  // Clicks land where the screen shows, at each size.
  env_rect desk = core->desk_area();
  int16_t handle = xol_win_create(11, desk.x, desk.y, desk.w, desk.h);
  ASSERT_GT(handle, 0);
  ASSERT_EQ(xol_win_open(handle, 100, 100, 300, 200), 1);
  for (auto c : cases) {
    SDL_SetWindowSize(frontend->window(), c.w, c.h);
    push_button(true, c.left + 201 * c.scale, c.top + 151 * c.scale);
    push_button(false, c.left + 201 * c.scale, c.top + 151 * c.scale);
    event_result r;
    for (int i = 0; i < 10 && !(r.events & xol_ev_button); i++) r = wait_event(2000);
    ASSERT_TRUE(r.events & xol_ev_button) << c.w;
    EXPECT_EQ(r.x, 201) << c.w;
    EXPECT_EQ(r.y, 151) << c.w;
    while (wait_event(20).events != xol_ev_timer) {
    }
  }
}

TEST_F(SdlDummy, KeysReachTheEventWaitAsKeyWordsWithTheirShiftState) {
  // clang-format off
  struct { SDL_Scancode sc; SDL_Keycode sym; uint16_t mod; const char* text; int16_t key; int16_t shift; } cases[] = {
    {SDL_SCANCODE_1,           SDLK_1,           0,           "1",     0x0231, 0},
    {SDL_SCANCODE_SLASH,       SDLK_SLASH,       0,           "/",     0x352F, 0},
    {SDL_SCANCODE_KP_3,        SDLK_KP_3,        KMOD_NUM,    "3",     0x5133, 0},
    {SDL_SCANCODE_EQUALS,      SDLK_EQUALS,      0,           "=",     0x0D3D, 0},
    {SDL_SCANCODE_RETURN,      SDLK_RETURN,      0,           nullptr, 0x1C0D, 0},
    {SDL_SCANCODE_EQUALS,      SDLK_EQUALS,      KMOD_RSHIFT, "+",     0x0D2B, 1},
    {SDL_SCANCODE_M,           SDLK_m,           KMOD_LSHIFT, "M",     0x324D, 2},
    {SDL_SCANCODE_A,           SDLK_a,           KMOD_LCTRL,  nullptr, 0x1E01, 4},
    {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, KMOD_NUM,    "*",     0x372A, 0},
  };
  // clang-format on
  for (auto c : cases) push_key(c.sc, c.sym, c.mod, c.text);
  for (auto c : cases) {
    event_result r = wait_event(2000);
    ASSERT_TRUE(r.events & xol_ev_key) << std::hex << c.key;
    EXPECT_EQ(static_cast<uint16_t>(r.key), static_cast<uint16_t>(c.key));
    EXPECT_EQ(r.shift, c.shift) << std::hex << c.key;
  }
  // Nothing more: each key came once.
  event_result r = wait_event(20);
  EXPECT_EQ(r.events, xol_ev_timer);
}

// The menus without a mouse, as in the terminal: F10 opens the desk menu with its first entry
// highlighted, Down goes to the second and Return chooses it; Ctrl+Q quits as File > Quit does.
TEST_F(SdlDummy, F10WorksTheMenusAndCtrlQQuits) {
  ASSERT_GT(xol_desk_entry(1, "  Calculator"), 0);
  int16_t entry = xol_desk_entry(1, "  Clock");
  ASSERT_GT(entry, 0);
  push_key(SDL_SCANCODE_F10, SDLK_F10, 0, nullptr);
  push_key(SDL_SCANCODE_DOWN, SDLK_DOWN, 0, nullptr);
  push_key(SDL_SCANCODE_RETURN, SDLK_RETURN, 0, nullptr);
  int16_t buf[8] = {};
  event_result r;
  xol_mouse_rect none{0, 0, 0, 0, 0};
  r.events = xol_event_multi(xol_ev_key | xol_ev_message | xol_ev_timer, 1, 1, 1, none, none, buf,
                             2000, 0, &r.x, &r.y, &r.buttons, &r.shift, &r.key, &r.clicks);
  ASSERT_TRUE(r.events & xol_ev_message);
  EXPECT_EQ(buf[0], msg_desk_entry);
  EXPECT_EQ(buf[4], entry);
  EXPECT_FALSE(r.events & xol_ev_key) << "the menu's keys are its own";

  push_key(SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL, nullptr);
  take_pushed();
  EXPECT_TRUE(core->quit_chosen());
  EXPECT_EQ(quits, 1);
}

// Ctrl+C puts what the desktop copies on SDL's clipboard; Ctrl+V types SDL's clipboard as
// the program's paste keys say, before the keys that follow.
TEST_F(SdlDummy, CtrlCAndCtrlVGoThroughSdlsClipboard) {
  core->set_copy_source([] { return std::string("-12.5"); });
  core->set_paste_keys([](std::string_view text) {
    std::vector<uint16_t> keys;
    for (char c : text)
      if (c >= '0' && c <= '9') keys.push_back(static_cast<uint16_t>(0x0200 | c));
    return keys;
  });
  push_key(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, nullptr);
  take_pushed();
  char* text = SDL_GetClipboardText();
  EXPECT_STREQ(text, "-12.5");
  SDL_free(text);
  SDL_SetClipboardText("4 and 2");
  push_key(SDL_SCANCODE_V, SDLK_v, KMOD_LCTRL, nullptr);
  push_key(SDL_SCANCODE_1, SDLK_1, 0, "1");
  std::string typed;
  for (int i = 0; i < 3; i++) {
    event_result r = wait_event(2000);
    ASSERT_TRUE(r.events & xol_ev_key);
    typed += static_cast<char>(r.key & 0xFF);
  }
  EXPECT_EQ(typed, "421");
}

// The alarm's attention shows in the window's title until the next key, or the next press
// of the button; the title is the window's own again after it.
TEST_F(SdlDummy, AttentionTitlesTheWindowUntilTheNextKeyOrPress) {
  SDL_Window* w = frontend->window();
  EXPECT_STREQ(SDL_GetWindowTitle(w), "desktrio");
  frontend->attention("Alarm", "7:30 pm");
  EXPECT_EQ(frontend->attentions(), 1);
  EXPECT_STREQ(SDL_GetWindowTitle(w), "desktrio: Alarm 7:30 pm");
  wait_event(10);
  EXPECT_STREQ(SDL_GetWindowTitle(w), "desktrio: Alarm 7:30 pm") << "no input came";
  push_key(SDL_SCANCODE_1, SDLK_1, 0, "1");
  take_pushed();
  EXPECT_STREQ(SDL_GetWindowTitle(w), "desktrio");

  frontend->attention("Alarm", "7:31 pm");
  EXPECT_STREQ(SDL_GetWindowTitle(w), "desktrio: Alarm 7:31 pm");
  push_button(true, 600, 400);
  push_button(false, 600, 400);
  take_pushed();
  EXPECT_STREQ(SDL_GetWindowTitle(w), "desktrio");
}

TEST_F(SdlDummy, APressInAWindowComesAtTheScreenPointWithTheShiftState) {
  env_rect desk = core->desk_area();
  int16_t handle = xol_win_create(11, desk.x, desk.y, desk.w, desk.h);
  ASSERT_GT(handle, 0);
  xol_win_set_title(handle, " Test ");
  ASSERT_EQ(xol_win_open(handle, 100, 100, 300, 200), 1);
  // Pointer moves first (only the last of them counts), then a click at (201, 151).
  for (int i = 0; i < 20; i++) push_motion(10 * i, 5 * i);
  push_button(true, 402, 303);
  push_button(false, 402, 303);
  event_result r;
  for (int i = 0; i < 10 && !(r.events & xol_ev_button); i++) r = wait_event(2000);
  ASSERT_TRUE(r.events & xol_ev_button);
  EXPECT_EQ(r.x, 201);
  EXPECT_EQ(r.y, 151);
  EXPECT_EQ(r.shift, 0);

  SDL_SetModState(KMOD_LSHIFT);
  push_button(true, 500, 350);
  push_button(false, 500, 350);
  r = {};
  for (int i = 0; i < 10 && !(r.events & xol_ev_button); i++) r = wait_event(2000);
  SDL_SetModState(KMOD_NONE);
  ASSERT_TRUE(r.events & xol_ev_button);
  EXPECT_EQ(r.x, 250);
  EXPECT_EQ(r.y, 175);
  EXPECT_EQ(r.shift, 2);
}

TEST_F(SdlDummy, PointerMovesFollowTheMouseWithinTheScreen) {
  push_motion(333, 111);
  take_pushed();
  EXPECT_EQ(core->pointer_position(), (env_point{166, 55}));
  push_motion(5000, -40);  // outside the window while the button is held
  take_pushed();
  EXPECT_EQ(core->pointer_position(), (env_point{639, 0}));
}

TEST_F(SdlDummy, ClosingTheWindowAsksToQuit) {
  SDL_Event ev{};
  ev.type = SDL_QUIT;
  push(ev);
  take_pushed();
  EXPECT_TRUE(core->quit_requested());
  EXPECT_EQ(quits, 1);
}

TEST_F(SdlDummy, AWaitEndsAtItsDeadlineWithoutInput) {
  event_result r = wait_event(30);
  EXPECT_EQ(r.events, xol_ev_timer);
  EXPECT_EQ(core->raw_input_pending(), 0u);
}

TEST_F(SdlDummy, WorkPostedFromAnotherThreadEndsAWaitWithoutDeadline) {
  std::thread other([this] {
    usleep(20000);
    core->post([](env_core& c) {
      c.post_message(env_desktop_app, {msg_print_file, 0, 0, 0, 0, 0, 1, 0}, "C:\\A.TXT");
    });
  });
  // No timer: without the wake-up this would wait for ever (and the alarm end the test).
  xol_mouse_rect none{0, 0, 0, 0, 0};
  int16_t buf[8] = {}, x, y, b, shift, key, clicks;
  int16_t events = xol_event_multi(xol_ev_message, 1, 1, 1, none, none, buf, 0, 0, &x, &y, &b,
                                   &shift, &key, &clicks);
  other.join();
  EXPECT_EQ(events, xol_ev_message);
  EXPECT_EQ(buf[0], msg_print_file);
}

TEST_F(SdlDummy, PointerFormsArrowBusyAndHidden) {
  EXPECT_EQ(frontend->shown_pointer(), 0);
  xol_pointer(xol_ptr_busy, nullptr);
  EXPECT_EQ(frontend->shown_pointer(), 2);
  xol_pointer(xol_ptr_hide, nullptr);
  EXPECT_EQ(frontend->shown_pointer(), -1);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  xol_pointer(xol_ptr_show, nullptr);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  xol_pointer(xol_ptr_arrow, nullptr);
  EXPECT_EQ(frontend->shown_pointer(), 0);
}

TEST_F(SdlDummy, TheBellPlaysAToneOnTheAudioDevice) {
  core->ring_bell();
  EXPECT_TRUE(frontend->tone().open());
  EXPECT_EQ(frontend->tone().rings(), 1);
  EXPECT_GT(frontend->tone().queued_bytes(), 0u);
}

TEST(SdlBell, WithoutAnAudioDeviceTheBellIsSilentAndNoFailure) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  sdl_bell bell;
  EXPECT_FALSE(bell.ring(0));
  EXPECT_FALSE(bell.ring(1000));
  EXPECT_FALSE(bell.open());
  EXPECT_EQ(bell.rings(), 2);
  EXPECT_EQ(bell.next_deadline_us(), INT64_MAX);
}

// On a machine without a sound card SDL's ALSA driver finds none: the bell is silent and
// nothing of ALSA's reaches standard error.
TEST(SdlBell, WithoutASoundCardNothingIsWrittenToStandardError) {
  if (access("/dev/snd", F_OK) == 0) GTEST_SKIP() << "this machine has a sound card";
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  char path[] = "/tmp/desktrio-bell-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  unlink(path);
  std::fflush(stderr);
  int saved = dup(2);
  dup2(fd, 2);
  {
    sdl_bell bell;
    bell.ring(0);
    bell.ring(1000);
  }
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  char text[4096] = {};
  ssize_t n = pread(fd, text, sizeof text - 1, 0);
  close(fd);
  EXPECT_EQ(n, 0) << text;
}

TEST(SdlBell, TheDeviceClosesAfterAQuietSpell) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  sdl_bell bell;
  ASSERT_TRUE(bell.ring(1000));
  bell.idle(1000 + sdl_bell::close_after_us - 1);
  EXPECT_TRUE(bell.open());
  bell.idle(1000 + sdl_bell::close_after_us);
  EXPECT_FALSE(bell.open());
  EXPECT_EQ(bell.next_deadline_us(), INT64_MAX);
}

}  // namespace
