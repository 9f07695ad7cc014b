// Background printing on the real host, on the real clock: a 16 MiB text file with tabs
// printed by the spooler through printer 0 on a file, from the request (message 100) to the
// last byte handed to the file; the same expanded bytes copied by cat (the limit), and given
// to a raw CUPS queue on a file device when bench/printing/run.sh has started a private CUPS
// server. Then what printing costs the rest of the desktop: the time from a key typed during
// the print to the calculator's display showing it, and the processor time the loop takes
// while the printer refuses every byte.
//
// The environment and printer 0 are wired as desktrio wires them (idle hooks at the front
// end's turn, printer 0's turn when it falls due, a rest only while printer 0 takes no
// bytes). DESKTRIO_BENCH_BARE=1 runs the environment as it comes instead, for comparison:
// idle hooks on every pass and no count of printer 0's progress.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "calc/calc.h"
#include "host/clock/clock.h"
#include "host/dos/dos_host.h"
#include "host/printer/printer_devices.h"
#include "host/printer/printer_port.h"
#include "host/vectors/vectors.h"
#include "host/xol/env_core.h"
#include "platform/os.h"
#include "platform/xol.h"
#include "shell/shell.h"
#include "spooler/spooler.h"
#include "spooler/tests/expand_tabs.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr size_t file_bytes = 16u << 20;

// A front end with nothing to show whose input is a key another thread types: poll() and
// wait() hand it over, and present() notes when the screen next changes after it.
class bench_frontend final : public env_frontend {
 public:
  void present(const env_screen&, const env_region&) override {
    if (typed_us_ >= 0 && shown_us_ < 0) shown_us_ = now_us();
  }
  void poll(env_core& core) override { take(core); }
  bool wait(env_core& core, int64_t deadline_us) override {
    std::unique_lock<std::mutex> lock(mutex_);
    auto ready = [&] { return pending_ != 0 || woken_; };
    if (deadline_us == INT64_MAX) {
      cv_.wait(lock, ready);
    } else {
      int64_t left = deadline_us - now_us();
      if (left > 0) cv_.wait_for(lock, std::chrono::microseconds(left), ready);
    }
    woken_ = false;
    lock.unlock();
    take(core);
    return true;
  }
  void wake() override {
    std::lock_guard<std::mutex> lock(mutex_);
    woken_ = true;
    cv_.notify_all();
  }
  // Any thread: types one key now.
  void type(uint16_t key) {
    std::lock_guard<std::mutex> lock(mutex_);
    shown_us_ = -1;
    typed_us_ = now_us();
    pending_ = key;
    cv_.notify_all();
  }
  int64_t latency_us() const { return shown_us_ < 0 ? -1 : shown_us_ - typed_us_; }
  void forget() { typed_us_ = shown_us_ = -1; }

  static int64_t now_us() { return clock_monotonic_us(); }

 private:
  void take(env_core& core) {
    uint16_t key = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      key = pending_;
      pending_ = 0;
    }
    if (key != 0) core.input_key(key);
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  uint16_t pending_ = 0;
  bool woken_ = false;
  std::atomic<int64_t> typed_us_{-1}, shown_us_{-1};
};

// Lines of words and numbers with tabs between columns, CR LF at the ends.
std::string make_text(size_t n) {
  std::string s;
  s.reserve(n);
  unsigned x = 12345;
  while (s.size() < n) {
    x = x * 1103515245u + 12345u;
    s += "item ";
    s += std::to_string(x % 100000);
    s += '\t';
    s += (x >> 8) % 3 == 0 ? "north" : "south-east";
    s += '\t';
    s += std::to_string((x >> 4) % 1000);
    s += ".00\t\tok\r\n";
  }
  s.resize(n);
  return s;
}

// desktrio's host in this process: drive C in a scratch directory, printer 0 on a file
// there (behind the scripted printer, so that it can be made to refuse), the environment on
// the real clock with the bench front end, and the accessory started.
struct world {
  std::string dir;
  real_clock clock;
  dos_host dos{clock};
  printer_scripted_device* line = nullptr;
  std::unique_ptr<printer_port> port;
  std::unique_ptr<env_core> core;
  bench_frontend frontend;
  int16_t sender = -1;
  std::string text, expanded;

  world() {
    char tmpl[] = "/tmp/bench_printing.XXXXXX";
    dir = mkdtemp(tmpl);
    fs::create_directories(dir + "/c");
    text = make_text(file_bytes);
    expanded = expand_tabs(text) + "\f";
    std::ofstream(dir + "/c/BIG.TXT", std::ios::binary) << text;
    std::ofstream(dir + "/expanded.prn", std::ios::binary) << expanded;
    std::string why;
    dos.add_drive('C', dir + "/c", &why);
    open_printer();
    env_config config;
    config.effects = false;
    const char* bare_env = std::getenv("DESKTRIO_BENCH_BARE");
    const bool bare = bare_env != nullptr && bare_env[0] == '1';
    if (!bare) config.spin.hooks_each_pass = false;
    core = std::make_unique<env_core>(clock, config);
    core->set_frontend(&frontend);
    // The port is opened anew for each run, so the hooks reach it through the world.
    if (bare) {
      core->add_idle_hook([this](int64_t) { port->poll(); });
    } else {
      core->add_idle_hook([this](int64_t) { port->poll(); },
                          [this] { return port->next_poll_us(); });
      core->set_spin_progress([this] { return port->accepted(); });
    }
    sender = core->register_app("bench", [](const env_message&) {});
    core->install();
    dos_install(&dos);
    vectors_install({.xol = env_trap, .dos = dos_int21, .printer = printer_int17});
    acc_startup();
  }
  ~world() {
    vectors_clear();
    fs::remove_all(dir);
  }
  void open_printer() {
    printer_install(nullptr);
    port.reset();
    fs::remove(dir + "/out.prn");
    std::string why;
    auto file = printer_file_device::open(dir + "/out.prn", &why);
    auto scripted = std::make_unique<printer_scripted_device>(std::move(file));
    line = scripted.get();
    port = std::make_unique<printer_port>(clock, std::move(scripted));
    printer_install(port.get());
  }
  void request(const char* name) {
    env_message m{};
    m[0] = msg_print_file;
    m[6] = 1;
    core->post_message(sender, m, name);
  }
  void pass_until(const std::function<bool()>& done) {
    while (!done()) acc_pass();
  }
  // Opens the calculator's window (on top from then on); idle passes wait on the real
  // clock, so only as many as that takes.
  void open_calculator() {
    if (calc_wh != 0) return;
    core->choose_menu("Calculator");
    while (calc_wh == 0) acc_pass();
  }
};

world& the_world() {
  static world w;
  return w;
}

void BM_SpoolerPrint16MiB(benchmark::State& state) {
  world& w = the_world();
  long passes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.open_printer();
    // Printer 0 keeps its output buffered, so the scripted printer's copy is cleared too.
    state.ResumeTiming();
    w.request("C:\\BIG.TXT");
    acc_pass();  // the message: the entry is queued and its first block read
    while (spool_count != 0) {
      acc_pass();
      passes++;
    }
    while (!w.port->flush()) {
    }
    state.PauseTiming();
    if (fs::file_size(w.dir + "/out.prn") != w.expanded.size()) {
      state.SkipWithError("the printer's file does not hold the expanded text");
    }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * w.expanded.size()));
  state.counters["passes"] = static_cast<double>(passes) / static_cast<double>(state.iterations());
  state.counters["ns_per_pass"] = benchmark::Counter(
      static_cast<double>(passes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpoolerPrint16MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// One byte to printer 0 as the spooler hands it over: a status and a print through the
// saved vector, on a ready printer whose buffer goes to the file when full.
void BM_PrnPutReady(benchmark::State& state) {
  world& w = the_world();
  w.open_printer();
  prn_save_vector();
  for (auto _ : state) benchmark::DoNotOptimize(prn_put('x'));
  w.open_printer();
}
BENCHMARK(BM_PrnPutReady);

// The host's share of a printing pass that prints one byte: the event wait with a timer of
// 0 (the gateway, the trap and the environment's answer, with the idle hooks and the front
// end's turn as wired) and the byte to printer 0.
void BM_IdlePassAndOneByte(benchmark::State& state) {
  world& w = the_world();
  w.open_printer();
  prn_save_vector();
  const xol_mouse_rect none{0, 0, 0, 0, 0};
  int16_t x, y, b, s, k, c;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        xol_event_multi(0x33, 1, 1, 1, none, none, msg_buf, 0, 0, &x, &y, &b, &s, &k, &c));
    benchmark::DoNotOptimize(prn_put('x'));
  }
  w.open_printer();
}
BENCHMARK(BM_IdlePassAndOneByte);

// One refill as the spooler makes it every 2048 bytes: open the file by its DOS name, seek,
// read a block and close it, through the OS services. The name as it is on disk, and in
// another case (which has the directory read to find it).
void spooler_refill(benchmark::State& state, const char* name) {
  the_world();
  static uint8_t block[2048];
  uint32_t position = 0;
  for (auto _ : state) {
    uint16_t handle = os_open(name, 0);
    if (handle == 0) {
      state.SkipWithError("the file did not open");
      return;
    }
    os_seek(handle, 0, position);
    benchmark::DoNotOptimize(os_read(handle, sizeof block, block));
    os_close(handle);
    position = (position + 2048) % (file_bytes - 2048);
  }
}
void BM_SpoolerRefill(benchmark::State& state) { spooler_refill(state, "C:\\BIG.TXT"); }
void BM_SpoolerRefillOtherCase(benchmark::State& state) { spooler_refill(state, "c:\\big.txt"); }
BENCHMARK(BM_SpoolerRefill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpoolerRefillOtherCase)->Unit(benchmark::kMicrosecond);

int run(std::vector<std::string> args, const std::string& out) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_Cat16MiB(benchmark::State& state) {
  world& w = the_world();
  for (auto _ : state) {
    if (run({"cat", w.dir + "/expanded.prn"}, w.dir + "/cat.prn") != 0) {
      state.SkipWithError("cat failed");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * w.expanded.size()));
}
BENCHMARK(BM_Cat16MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Needs a private CUPS server with a raw queue on a file device: run.sh sets
// DESKTRIO_BENCH_CUPS_QUEUE and DESKTRIO_BENCH_CUPS_OUT (and CUPS_SERVER for lp).
void BM_CupsRaw16MiB(benchmark::State& state) {
  world& w = the_world();
  const char* queue = std::getenv("DESKTRIO_BENCH_CUPS_QUEUE");
  const char* out = std::getenv("DESKTRIO_BENCH_CUPS_OUT");
  if (queue == nullptr || out == nullptr) {
    state.SkipWithError("no private CUPS server: run bench/printing/run.sh");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(out);
    state.ResumeTiming();
    if (run({"lp", "-d", queue, "-o", "raw", w.dir + "/expanded.prn"}, "/dev/null") != 0) {
      state.SkipWithError("lp failed");
      return;
    }
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code ec;
    while (fs::file_size(out, ec) != w.expanded.size() || ec) {
      if (std::chrono::steady_clock::now() > give_up) {
        state.SkipWithError("the CUPS queue never wrote the whole file");
        return;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * w.expanded.size()));
}
BENCHMARK(BM_CupsRaw16MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Keys typed on the calculator while the file prints (or while the printer refuses every
// byte): microseconds from the key to the screen showing the display that changed.
void key_latency(benchmark::State& state, bool stalled) {
  world& w = the_world();
  w.open_printer();
  w.open_calculator();
  if (stalled) w.line->set_state(printer_line::busy);
  w.request("C:\\BIG.TXT");
  acc_pass();
  std::vector<int64_t> latencies;
  const char digits[] = "1234567890";
  int k = 0;
  for (auto _ : state) {
    w.frontend.type(static_cast<uint16_t>(digits[k++ % 10]));
    while (w.frontend.latency_us() < 0 && spool_count != 0) acc_pass();
    int64_t l = w.frontend.latency_us();
    if (l >= 0) latencies.push_back(l);
    // Between keys, printing goes on for a while.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
    while (std::chrono::steady_clock::now() < until && spool_count != 0) acc_pass();
    if (spool_count == 0) {
      w.request("C:\\BIG.TXT");
      acc_pass();
    }
  }
  std::sort(latencies.begin(), latencies.end());
  if (!latencies.empty()) {
    state.counters["median_us"] = static_cast<double>(latencies[latencies.size() / 2]);
    state.counters["p99_us"] = static_cast<double>(latencies[latencies.size() * 99 / 100]);
    state.counters["max_us"] = static_cast<double>(latencies.back());
  }
  w.line->set_state(printer_line::ready);
  w.pass_until([] { return spool_count == 0; });
  w.frontend.forget();
}
void BM_KeyWhilePrinting(benchmark::State& state) { key_latency(state, false); }
void BM_KeyWhileStalled(benchmark::State& state) { key_latency(state, true); }
BENCHMARK(BM_KeyWhilePrinting)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_KeyWhileStalled)->Unit(benchmark::kMicrosecond)->Iterations(200);

// The processor time the loop takes while the printer refuses every byte, as a share of
// one core over the wall time, for a stall of the given seconds.
void BM_StalledPrinterCpu(benchmark::State& state) {
  world& w = the_world();
  w.open_printer();
  w.line->set_state(printer_line::busy);
  w.request("C:\\BIG.TXT");
  acc_pass();
  double share = 0;
  for (auto _ : state) {
    rusage before, after;
    getrusage(RUSAGE_THREAD, &before);
    auto start = std::chrono::steady_clock::now();
    auto until = start + std::chrono::milliseconds(state.range(0));
    long passes = 0;
    while (std::chrono::steady_clock::now() < until) {
      acc_pass();
      passes++;
    }
    getrusage(RUSAGE_THREAD, &after);
    auto cpu_us = [](const rusage& r) {
      return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000.0 + r.ru_utime.tv_usec +
             r.ru_stime.tv_usec;
    };
    double wall_us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    share = (cpu_us(after) - cpu_us(before)) / wall_us;
    state.counters["passes"] = static_cast<double>(passes);
  }
  state.counters["cpu_share"] = share;
  w.line->set_state(printer_line::ready);
  w.pass_until([] { return spool_count == 0; });
}
BENCHMARK(BM_StalledPrinterCpu)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
