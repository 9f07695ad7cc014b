// What printing costs the rest of the desktop, in the benchmark's own process: the time from
// a key typed during the print to the calculator's display showing it, and the processor
// time the loop takes while the printer refuses every byte. (bench/ui measures keys and
// clicks in the SDL window under an X server on shared cores.)
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/printing/printing_world.h"
#include "shell/shell.h"
#include "spooler/spooler.h"

namespace {

// Keys typed on the calculator while the file prints (or while the printer refuses every
// byte): microseconds from the key to the screen showing the display that changed.
void key_latency(benchmark::State& state, bool stalled) {
  world& w = the_world();
  w.open_printer();
  w.open_calculator();
  if (stalled) w.line->set_state(printer_line::busy);
  w.request(w.big.dos_name);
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
      w.request(w.big.dos_name);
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
  w.request(w.big.dos_name);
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
