// Keys and clicks on a small machine while desktrio prints: desktrio in its SDL window, the
// X server (Xvfb) and this measuring client all on the same two cores, as on a two-core
// laptop. A 16 MiB text is printed over and over (desktrio-print --copies) to a file printer
// while the client types digits on the calculator and clicks its "MR" key through the X
// server (XTest), and takes the time from each to the first drawing in desktrio's window
// that follows (XDamage). The same with nothing printing, for comparison.
//
// The cores are the last two of the machine unless DESKTRIO_BENCH_CORES names others ("2,3").
// Each benchmark starts its own X server and desktrio in a directory of its own.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/ui/sdl/tests/ui_process.h"
#include "host/ui/sdl/tests/ui_x11.h"

namespace {

constexpr int scale = 2;
constexpr int keys_per_run = 400;
constexpr int clicks_per_run = 200;

int64_t now_us() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// Pins this process (and so everything it starts from now on) to the two cores.
bool pin_to_two_cores(std::string* which) {
  const char* given = std::getenv("DESKTRIO_BENCH_CORES");
  std::vector<int> cores;
  if (given != nullptr && given[0] != '\0') {
    std::stringstream in(given);
    std::string part;
    while (std::getline(in, part, ',')) cores.push_back(std::atoi(part.c_str()));
  } else {
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    if (n < 2) return false;
    cores = {static_cast<int>(n - 2), static_cast<int>(n - 1)};
  }
  if (cores.size() != 2) return false;
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c : cores) CPU_SET(c, &set);
  *which = std::to_string(cores[0]) + "," + std::to_string(cores[1]);
  return sched_setaffinity(0, sizeof set, &set) == 0;
}

// Lines of text with tabs, CR LF at the ends.
std::string make_text(size_t n) {
  std::string s;
  unsigned x = 12345;
  while (s.size() < n) {
    x = x * 1103515245u + 12345u;
    s += "item " + std::to_string(x % 100000) + "\tnorth\t" + std::to_string((x >> 4) % 1000) +
         ".00\t\tok\r\n";
  }
  return s;
}

struct latencies {
  std::vector<int64_t> us;
  int lost = 0;  // nothing was drawn within a second
  void report(benchmark::State& state, const char* prefix) {
    std::sort(us.begin(), us.end());
    std::string p = prefix;
    if (!us.empty()) {
      state.counters[p + "_median_us"] = static_cast<double>(us[us.size() / 2]);
      state.counters[p + "_p99_us"] = static_cast<double>(us[us.size() * 99 / 100]);
      state.counters[p + "_max_us"] = static_cast<double>(us.back());
    }
    state.counters[p + "_lost"] = lost;
  }
};

class desktop {
 public:
  bool start(bool printing, std::string& error) {
    dir_ = ui_temp_dir();
    ui_run({"mkdir", "-p", dir_ + "/c"}, {});
    std::ofstream(dir_ + "/c/BIG.TXT", std::ios::binary) << make_text(16u << 20);
    if (!ui_start_xvfb(xvfb_, error)) return false;
    x11_ = std::make_unique<ui_x11>(xvfb_.display);
    display_ = XOpenDisplay(xvfb_.display.c_str());
    if (display_ == nullptr || !x11_->ok()) {
      error = "cannot reach the X server";
      return false;
    }
    int event_base = 0, error_base = 0;
    if (!XDamageQueryExtension(display_, &damage_event_, &error_base) ||
        !XTestQueryExtension(display_, &event_base, &error_base, &error_base, &error_base)) {
      error = "the X server has no XDamage or XTest";
      return false;
    }
    env_ = {"DISPLAY=" + xvfb_.display, "SDL_AUDIODRIVER=dummy", "XDG_RUNTIME_DIR=" + dir_,
            "HOME=" + dir_, "XDG_STATE_HOME=" + dir_ + "/state"};
    desktrio_ = ui_child({DESKTRIO_BINARY, "--ui", "sdl", "--scale", std::to_string(scale),
                          "--printer", "file:" + dir_ + "/p.out", "--drive", "C=" + dir_ + "/c"},
                         env_, dir_, dir_ + "/desktrio.log");
    bool shown = ui_poll(
        [&] {
          if (window_ == 0) window_ = x11_->find_window("desktrio");
          return window_ != 0 && ui_find_text(screen(), "Desk").x >= 0;
        },
        30000);
    if (!shown) {
      error = "desktrio showed no desktop";
      return false;
    }
    if (!choose("Calculator")) {
      error = "the calculator did not open";
      return false;
    }
    if (!ui_poll([&] { return ui_find_text(screen(), "MR").x >= 0; }, 10000)) {
      error = "the calculator's keys do not show";
      return false;
    }
    ui_point mr = ui_find_text(screen(), "MR");
    Window child;
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), (mr.x + 8) * scale,
                          (mr.y + 8) * scale, &mr_x_, &mr_y_, &child);
    // Keys go to the window under the pointer: rest it on the calculator's key.
    XTestFakeMotionEvent(display_, -1, mr_x_, mr_y_, CurrentTime);
    XSync(display_, False);
    damage_ = XDamageCreate(display_, window_, XDamageReportNonEmpty);
    if (printing) {
      ui_output queued =
          ui_run({DESKTRIO_PRINT_BINARY, "--copies", "60", dir_ + "/c/BIG.TXT"}, env_, 30000, dir_);
      if (queued.code != 0) {
        error = "desktrio-print could not queue the file";
        return false;
      }
      if (!ui_poll([&] { return file_size(dir_ + "/p.out") > 0; }, 10000)) {
        error = "nothing printed";
        return false;
      }
    }
    usleep(300000);  // the spooler's panel and the calculator have settled
    return true;
  }

  // Types a digit, or clicks "MR": the microseconds to the next drawing in the window.
  int64_t key(char digit) {
    KeyCode code = XKeysymToKeycode(display_, XK_0 + (digit - '0'));
    return measure([&] { XTestFakeKeyEvent(display_, code, True, CurrentTime); },
                   [&] { XTestFakeKeyEvent(display_, code, False, CurrentTime); });
  }
  int64_t click() {
    return measure([&] { XTestFakeButtonEvent(display_, 1, True, CurrentTime); },
                   [&] { XTestFakeButtonEvent(display_, 1, False, CurrentTime); });
  }
  uint64_t printed() { return file_size(dir_ + "/p.out"); }

  ~desktop() {
    if (display_ != nullptr) {
      if (damage_ != 0) XDamageDestroy(display_, damage_);
      XCloseDisplay(display_);
    }
    // With files still queued desktrio asks before it quits, so it is not waited for long.
    if (window_ != 0) x11_->ask_to_close(window_);
    desktrio_.wait_for(1000);
    desktrio_.stop();
    x11_.reset();
    xvfb_.server.stop();
    if (!dir_.empty()) ui_run({"rm", "-rf", dir_}, {});
  }

 private:
  static uint64_t file_size(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? static_cast<uint64_t>(in.tellg()) : 0;
  }
  env_image screen() { return ui_unscale(x11_->grab(window_), scale); }
  void click_at(int x, int y) {
    Window child;
    int rx = 0, ry = 0;
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x * scale, y * scale, &rx,
                          &ry, &child);
    XTestFakeMotionEvent(display_, -1, rx, ry, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
  }
  bool choose(const std::string& entry) {
    ui_point desk = ui_find_text(screen(), "Desk");
    if (desk.x < 0) return false;
    click_at(desk.x + 16, desk.y + 8);
    ui_point at;
    if (!ui_poll(
            [&] {
              at = ui_find_text(screen(), entry);
              return at.x >= 0;
            },
            10000))
      return false;
    click_at(at.x + 16, at.y + 8);
    return ui_poll([&] { return ui_find_text(screen(), "MR").x >= 0; }, 10000);
  }
  // Clears what was drawn so far, does `act`, and waits up to a second for the next drawing;
  // then `undo` (the key's or button's release), whose drawing is let go by.
  template <typename A, typename U>
  int64_t measure(A act, U undo) {
    settle();
    int64_t t0 = now_us();
    act();
    XFlush(display_);
    int64_t got = wait_damage(t0 + 1000000);
    int64_t latency = got < 0 ? -1 : got - t0;
    undo();
    XFlush(display_);
    quiet();
    return latency;
  }
  // Waits until the window has not been drawn in for 5 ms, so that the drawing of one
  // key's release is not taken for the next key's.
  void quiet() {
    for (int i = 0; i < 200; i++) {
      settle();
      if (wait_damage(now_us() + 5000) < 0) return;
    }
  }
  void settle() {
    XDamageSubtract(display_, damage_, None, None);
    XSync(display_, False);
    XEvent ev;
    while (XPending(display_) > 0) XNextEvent(display_, &ev);
  }
  // The time of the next damage notice, -1 when none comes before the deadline.
  int64_t wait_damage(int64_t deadline_us) {
    for (;;) {
      while (XPending(display_) > 0) {
        XEvent ev;
        XNextEvent(display_, &ev);
        if (ev.type == damage_event_ + XDamageNotify) return now_us();
      }
      int64_t left = deadline_us - now_us();
      if (left <= 0) return -1;
      pollfd p{ConnectionNumber(display_), POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(std::max<int64_t>(left / 1000, 1)));
    }
  }

  std::string dir_;
  ui_xvfb xvfb_;
  std::unique_ptr<ui_x11> x11_;
  Display* display_ = nullptr;
  int damage_event_ = 0;
  Damage damage_ = 0;
  std::vector<std::string> env_;
  ui_child desktrio_;
  unsigned long window_ = 0;
  int mr_x_ = 0, mr_y_ = 0;  // the calculator's "MR" key, on the screen
};

void input_latency(benchmark::State& state, bool printing) {
  std::string cores;
  if (!pin_to_two_cores(&cores)) {
    state.SkipWithError("cannot keep to two cores");
    return;
  }
  for (auto _ : state) {
    desktop d;
    std::string error;
    if (!d.start(printing, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    latencies keys, clicks;
    const uint64_t printed_before = d.printed();
    for (int i = 0; i < keys_per_run; i++) {
      int64_t l = d.key(static_cast<char>('0' + i % 10));
      if (l < 0) {
        keys.lost++;
      } else {
        keys.us.push_back(l);
      }
    }
    for (int i = 0; i < clicks_per_run; i++) {
      int64_t l = d.click();
      if (l < 0) {
        clicks.lost++;
      } else {
        clicks.us.push_back(l);
      }
    }
    const uint64_t printed_during = d.printed() - printed_before;
    if (printing && printed_during == 0) state.SkipWithError("printing had stopped");
    keys.report(state, "key");
    clicks.report(state, "click");
    state.counters["printed_MB"] = static_cast<double>(printed_during) / 1e6;
  }
  state.SetLabel("cores " + cores);
}

void BM_KeysAndClicksWhilePrintingOnTwoCores(benchmark::State& state) {
  input_latency(state, true);
}
void BM_KeysAndClicksIdleOnTwoCores(benchmark::State& state) { input_latency(state, false); }
BENCHMARK(BM_KeysAndClicksWhilePrintingOnTwoCores)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_KeysAndClicksIdleOnTwoCores)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
