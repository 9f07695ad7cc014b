// The window environment's two hot paths: painting a whole screen of three overlapping
// windows (desktop, frames and the trees drawn through their rectangle lists, as the
// accessory answers message 20), and the idle event wait with a timer of 0 that background
// printing runs on.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/clock/clock.h"
#include "host/xol/env_core.h"
#include "platform/interrupts.h"
#include "platform/xol.h"

namespace {

// A front end like the headless one: nothing to show, no input to look for.
class quiet_frontend : public env_frontend {
 public:
  void present(const env_screen&, const env_region&) override {}
  bool wait(env_core&, int64_t) override { return true; }
};

// A calculator-sized panel: a root, a display and 26 keys in rows.
std::vector<xol_object> make_panel(int x, int y) {
  std::vector<xol_object> t(28);
  t[0] = {-1,
          1,
          27,
          obj_box,
          0,
          state_shadowed,
          look_word(0, -3, 0x1274),
          static_cast<int16_t>(x),
          static_cast<int16_t>(y),
          152,
          208};
  t[1] = {2, -1, -1, obj_box, 0, 0, look_word(0, 0, 0x1176), 24, 16, 120, 16};
  for (int i = 2; i < 28; i++) {
    int row = (i - 2) / 5, col = (i - 2) % 5;
    t[i] = {static_cast<int16_t>(i == 27 ? 0 : i + 1),
            -1,
            -1,
            obj_char_box,
            static_cast<uint16_t>(i == 27 ? flag_selectable | flag_last : flag_selectable),
            0,
            look_word(static_cast<uint8_t>('0' + i % 10), -1, 0x1170),
            static_cast<int16_t>(16 + col * 24),
            static_cast<int16_t>(48 + row * 30),
            16,
            19};
  }
  return t;
}

struct bench_env {
  virtual_clock clock;
  quiet_frontend frontend;
  env_core core{clock, [] {
                  env_config c;
                  c.effects = false;
                  return c;
                }()};
  std::vector<xol_object> panels[3];
  int16_t handles[3] = {};
  int16_t msg[8] = {};

  bench_env() {
    core.set_frontend(&frontend);
    core.install();
    int_vectors[int_xol] = env_trap;
    xol_start();
    const int at[3][2] = {{96, 80}, {200, 120}, {300, 160}};
    for (int i = 0; i < 3; i++) {
      panels[i] = make_panel(at[i][0], at[i][1]);
      handles[i] = xol_win_create(11, 0, 20, 640, 380);
      xol_win_set_title(handles[i], " Panel ");
      int16_t ox, oy, ow, oh;
      xol_win_calc(0, 11, at[i][0], at[i][1], 152, 208, &ox, &oy, &ow, &oh);
      xol_win_open(handles[i], ox, oy, ow, oh);
    }
    answer_redraws();
  }
  ~bench_env() { int_vectors[int_xol] = nullptr; }

  int16_t wait(uint16_t mask, uint16_t timer) {
    xol_mouse_rect none{0, 0, 0, 0, 0};
    int16_t x, y, b, s, k, c;
    return xol_event_multi(static_cast<int16_t>(mask), 1, 1, 1, none, none, msg, timer, 0, &x, &y,
                           &b, &s, &k, &c);
  }
  // What the accessory does with message 20: draw its tree through the window's rectangles.
  void answer_redraws() {
    while (wait(xol_ev_message | xol_ev_timer, 0) & xol_ev_message) {
      if (msg[0] != 20) continue;
      for (int i = 0; i < 3; i++) {
        if (msg[3] != handles[i]) continue;
        int16_t r[4];
        xol_win_get(handles[i], xol_wf_first, &r[0], &r[1], &r[2], &r[3]);
        while (r[2] != 0 && r[3] != 0) {
          xol_draw(panels[i].data(), 0, 8, r[0], r[1], r[2], r[3]);
          xol_win_get(handles[i], xol_wf_next, &r[0], &r[1], &r[2], &r[3]);
        }
      }
    }
  }
};

void BM_FullRedrawThreeWindows(benchmark::State& state) {
  bench_env env;
  for (auto _ : state) {
    env.core.redraw_all();
    env.answer_redraws();
    benchmark::DoNotOptimize(env.core.screen().pixels());
  }
}
BENCHMARK(BM_FullRedrawThreeWindows)->Unit(benchmark::kMicrosecond);

void BM_IdleEventWaitTimerZero(benchmark::State& state) {
  bench_env env;
  env.wait(0x33, 0);
  for (auto _ : state) benchmark::DoNotOptimize(env.wait(0x33, 0));
}
BENCHMARK(BM_IdleEventWaitTimerZero);

void BM_IdleEventWaitTimerZeroWithIdleHook(benchmark::State& state) {
  bench_env env;
  int64_t last = 0;
  env.core.add_idle_hook([&last](int64_t now) { last = now; });
  env.wait(0x33, 0);
  for (auto _ : state) benchmark::DoNotOptimize(env.wait(0x33, 0));
  benchmark::DoNotOptimize(last);
}
BENCHMARK(BM_IdleEventWaitTimerZeroWithIdleHook);

}  // namespace

BENCHMARK_MAIN();
