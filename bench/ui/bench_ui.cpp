// desktrio as a person runs it, measured from outside:
//   - from the process's start to the first frame its SDL window shows under Xvfb;
//   - the processor time an idle desktrio uses with all three windows open, over a minute
//     (DESKTRIO_IDLE_SECONDS to change it), in the SDL window and in a terminal (tmux);
//   - its resident memory then, and at its peak.
// Each run is a fresh desktrio in a directory of its own. The times are wall-clock times of
// the whole start (the dynamic loader, SDL, the X connection, the accessory's start-up).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <time.h>
#include <unistd.h>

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

double now_s() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

int idle_seconds() {
  const char* v = std::getenv("DESKTRIO_IDLE_SECONDS");
  int s = v != nullptr ? std::atoi(v) : 60;
  return s > 0 ? s : 60;
}

// The processor time all threads of a process have used so far, in seconds: the scheduler's
// own count in nanoseconds (/proc/PID/task/*/schedstat), or the user and system time of
// /proc/PID/stat in clock ticks (10 ms) where the kernel keeps no such count.
double cpu_seconds(pid_t pid) {
  std::string task_dir = "/proc/" + std::to_string(pid) + "/task";
  double ns = 0;
  bool any = false;
  if (DIR* d = opendir(task_dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream in(task_dir + "/" + e->d_name + "/schedstat");
      double on_cpu = 0;
      if (in >> on_cpu) {
        ns += on_cpu;
        any = true;
      }
    }
    closedir(d);
  }
  if (any && ns > 0) return ns * 1e-9;  // a kernel that keeps no count says 0
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  std::vector<std::string> f;
  while (rest >> field) f.push_back(field);
  // After the name: state is field 3, utime 14 and stime 15 (counting from 1).
  if (f.size() < 13) return -1;
  double ticks = std::stod(f[11]) + std::stod(f[12]);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// VmRSS or VmHWM from /proc/PID/status, in KiB.
double memory_kib(pid_t pid, const std::string& which) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(which + ":", 0) == 0) return std::stod(line.substr(which.size() + 1));
  }
  return -1;
}

struct sdl_run {
  std::string dir;
  ui_xvfb xvfb;
  std::unique_ptr<ui_x11> x11;
  ui_child desktrio;
  unsigned long window = 0;
  int scale = 2;

  bool start(std::string& error) {
    dir = ui_temp_dir();
    if (!ui_start_xvfb(xvfb, error)) return false;
    x11 = std::make_unique<ui_x11>(xvfb.display);
    return x11->ok();
  }
  // Starts desktrio and waits for its first frame; the seconds that took.
  double launch() {
    double t0 = now_s();
    desktrio = ui_child({DESKTRIO_BINARY, "--ui", "sdl", "--printer", "file:" + dir + "/p.out"},
                        {"DISPLAY=" + xvfb.display, "SDL_AUDIODRIVER=dummy",
                         "XDG_RUNTIME_DIR=" + dir, "XDG_CONFIG_HOME=" + dir},
                        dir, dir + "/desktrio.log");
    // The first frame paints the whole screen: the white menu bar at the top left and the
    // desktop at the bottom right, where the window was black before.
    uint8_t a[3], b[3];
    bool shown = ui_poll(
        [&] {
          if (window == 0) window = x11->find_window("desktrio");
          return window != 0 && x11->pixel(window, 0, 0, a) && a[0] == 255 && a[1] == 255 &&
                 a[2] == 255 && x11->pixel(window, 640 * scale - 1, 400 * scale - 1, b) &&
                 (b[0] | b[1] | b[2]) != 0;
        },
        30000, 2);
    return shown ? now_s() - t0 : -1;
  }
  void quit() {
    if (window != 0) x11->ask_to_close(window);
    desktrio.wait_for(10000);
    desktrio.stop();
    window = 0;
  }
  ui_output xdo(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return ui_run(argv, {"DISPLAY=" + xvfb.display});
  }
  void click(int x, int y) {
    xdo({"mousemove", "--window", std::to_string(window), std::to_string(x * scale),
         std::to_string(y * scale), "click", "1"});
  }
  // Chooses a desk-menu entry by its text, as a person does.
  bool choose(const std::string& entry) {
    env_image screen = ui_unscale(x11->grab(window), scale);
    ui_point desk = ui_find_text(screen, "Desk");
    if (desk.x < 0) return false;
    click(desk.x + 16, desk.y + 8);
    ui_point at;
    if (!ui_poll(
            [&] {
              at = ui_find_text(ui_unscale(x11->grab(window), scale), entry);
              return at.x >= 0;
            },
            10000))
      return false;
    click(at.x + 16, at.y + 8);
    return true;
  }
  ~sdl_run() {
    quit();
    x11.reset();
    xvfb.server.stop();
    ui_run({"rm", "-rf", dir}, {});
  }
};

void BM_FirstFrameUnderXvfb(benchmark::State& state) {
  sdl_run run;
  std::string error;
  if (!run.start(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    double s = run.launch();
    run.quit();
    if (s < 0) {
      std::fprintf(stderr, "%s\n", ui_read_file(run.dir + "/desktrio.log").c_str());
      state.SkipWithError("no first frame in 30 s");
      return;
    }
    state.SetIterationTime(s);
  }
}
BENCHMARK(BM_FirstFrameUnderXvfb)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_IdleSdlWithThreeWindows(benchmark::State& state) {
  sdl_run run;
  std::string error;
  if (!run.start(error) || run.launch() < 0) {
    state.SkipWithError(error.empty() ? "desktrio did not start" : error.c_str());
    return;
  }
  for (const char* tool : {"Calculator", "Clock", "Print Spooler"}) {
    if (!run.choose(tool)) {
      state.SkipWithError("a desk-menu entry could not be chosen");
      return;
    }
  }
  sleep(2);  // the windows' opening effects and first redraws are over
  env_image screen = ui_unscale(run.x11->grab(run.window), run.scale);
  for (const char* title : {"Calculator", "Clock", "Print Spooler"}) {
    if (ui_find_text(screen, title).x < 0) {
      state.SkipWithError("a window did not open");
      return;
    }
  }
  pid_t pid = run.desktrio.pid();
  for (auto _ : state) {
    double before = cpu_seconds(pid), t0 = now_s();
    sleep(static_cast<unsigned>(idle_seconds()));
    state.SetIterationTime(now_s() - t0);
    state.counters["cpu_s"] = cpu_seconds(pid) - before;
    state.counters["cpu_s_before"] = before;  // the start and the opening of the windows
  }
  state.counters["rss_kib"] = memory_kib(pid, "VmRSS");
  state.counters["peak_rss_kib"] = memory_kib(pid, "VmHWM");
}
BENCHMARK(BM_IdleSdlWithThreeWindows)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_IdleTerminalWithThreeWindows(benchmark::State& state) {
  std::string dir = ui_temp_dir(), sock = dir + "/tmux.sock";
  auto tmux = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"tmux", "-S", sock, "-f", "/dev/null"});
    return ui_run(args, {});
  };
  std::string cmd = std::string("exec ") + DESKTRIO_BINARY + " --ui tty --printer file:" + dir +
                    "/p.out 2>" + dir + "/desktrio.log";
  tmux({"new-session", "-d", "-s", "b", "-x", "80", "-y", "25", "-c", dir, "-e",
        "XDG_RUNTIME_DIR=" + dir, "-e", "XDG_CONFIG_HOME=" + dir, cmd});
  ui_output pane = tmux({"list-panes", "-t", "b", "-F", "#{pane_pid}"});
  pid_t pid = pane.code == 0 ? std::atoi(pane.out.c_str()) : 0;
  bool started =
      pid > 0 &&
      ui_poll(
          [&] {
            return tmux({"capture-pane", "-p", "-t", "b"}).out.find("Desk") != std::string::npos;
          },
          10000);
  if (!started) {
    state.SkipWithError("desktrio did not start in tmux");
  } else {
    // The desk menu's entries, one after the other, by the keyboard.
    for (int entry = 1; entry <= 3; entry++) {
      tmux({"send-keys", "-t", "b", "F10"});
      for (int k = 1; k < entry; k++) tmux({"send-keys", "-t", "b", "Down"});
      tmux({"send-keys", "-t", "b", "Enter"});
      usleep(500000);
    }
    sleep(2);
    std::string shown = tmux({"capture-pane", "-p", "-t", "b"}).out;
    for (const char* title : {"Calculator", "Clock", "Print Spooler"}) {
      if (shown.find(title) == std::string::npos) state.SkipWithError("a window did not open");
    }
    for (auto _ : state) {
      double before = cpu_seconds(pid), t0 = now_s();
      sleep(static_cast<unsigned>(idle_seconds()));
      state.SetIterationTime(now_s() - t0);
      state.counters["cpu_s"] = cpu_seconds(pid) - before;
      state.counters["cpu_s_before"] = before;
    }
    state.counters["rss_kib"] = memory_kib(pid, "VmRSS");
    state.counters["peak_rss_kib"] = memory_kib(pid, "VmHWM");
  }
  tmux({"kill-server"});
  ui_run({"rm", "-rf", dir}, {});
}
BENCHMARK(BM_IdleTerminalWithThreeWindows)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
