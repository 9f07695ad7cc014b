// Background printing on the real host, on the real clock: a text file with tabs printed by
// the spooler through printer 0 on a file, from the request (message 100) to the last byte
// handed to the file, for 1 MiB, 16 MiB and 256 MiB and for twelve files of 1 MiB queued at
// once; the same 16 MiB printed by the floor of the work (bench/printing/printing_floor.h),
// by desktrio itself as a script runs it, copied by cat, and given to a raw CUPS queue on a
// file device when bench/printing/run.sh has started a private CUPS server. At the end, the
// time of desktrio's print as a share of the others' and the time per printed byte at each
// size. What printing costs the rest of the desktop is in printing_keys.cpp.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/printing/printing_floor.h"
#include "bench/printing/printing_world.h"
#include "platform/os.h"
#include "platform/xol.h"
#include "shell/shell.h"
#include "spooler/spooler.h"

namespace {

namespace fs = std::filesystem;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The files are requested one after the other and printed from the first request to the
// last byte handed to the file.
void print_files(benchmark::State& state, const char* name,
                 const std::vector<const bench_file*>& files) {
  world& w = the_world();
  long passes = 0;
  uint64_t bytes = 0;
  for (const bench_file* f : files) bytes += f->printed_bytes();
  for (auto _ : state) {
    state.PauseTiming();
    w.open_printer();
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    for (const bench_file* f : files) w.request(f->dos_name);
    // The messages: the entries are queued and the first block of the first one read.
    while (spool_count != static_cast<int16_t>(files.size())) acc_pass();
    while (spool_count != 0) {
      acc_pass();
      passes++;
    }
    while (!w.port->flush()) {
    }
    bench_keep(name, seconds_since(start));
    state.PauseTiming();
    if (!bench_printed(w.printer_file(), files)) {
      state.SkipWithError("the printer's file does not hold the expanded texts");
    }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["passes"] = static_cast<double>(passes) / static_cast<double>(state.iterations());
  state.counters["ns_per_pass"] = benchmark::Counter(
      static_cast<double>(passes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["ns_per_byte"] =
      benchmark::Counter(static_cast<double>(bytes) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SpoolerPrint16MiB(benchmark::State& state) {
  print_files(state, "desktrio 16 MiB", {&the_world().big});
}
void BM_SpoolerPrint1MiB(benchmark::State& state) {
  print_files(state, "desktrio 1 MiB", {&the_world().small()});
}
void BM_SpoolerPrint256MiB(benchmark::State& state) {
  print_files(state, "desktrio 256 MiB", {&the_world().huge()});
}
// Twelve names of the same 1 MiB text, the queue full.
void BM_SpoolerPrintTwelve1MiB(benchmark::State& state) {
  world& w = the_world();
  static std::vector<bench_file> twelve;
  if (twelve.empty()) {
    for (int i = 1; i <= 12; i++) {
      bench_file f = w.small();
      f.dos_name = "C:\\TWELVE" + std::to_string(i) + ".TXT";
      twelve.push_back(f);
    }
  }
  std::vector<const bench_file*> files;
  for (const bench_file& f : twelve) files.push_back(&f);
  print_files(state, "desktrio twelve 1 MiB", files);
}
BENCHMARK(BM_SpoolerPrint16MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SpoolerPrint1MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_SpoolerPrintTwelve1MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SpoolerPrint256MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The floor: the accessory's steps with nothing of the host's around them.
void BM_Floor16MiB(benchmark::State& state) {
  world& w = the_world();
  const std::string out = w.dir + "/floor.prn";
  floor_result r;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    r = floor_print(w.big.linux_path, out);
    bench_keep("floor 16 MiB", seconds_since(start));
    state.PauseTiming();
    if (!bench_printed(out, {&w.big})) state.SkipWithError("the floor printed other bytes");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * w.big.printed_bytes()));
  state.counters["passes"] = static_cast<double>(r.passes);
  state.counters["ns_per_pass"] =
      benchmark::Counter(static_cast<double>(r.passes) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Floor16MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// desktrio as a script runs it: the program started, the file requested and printed to a
// file printer, the program ended (its start-up and exit are a few milliseconds of this).
// Its home is a scratch directory and it is given no state directory, so that it keeps no
// queue journal, as a script does unless told to.
void BM_DesktrioScript16MiB(benchmark::State& state) {
  world& w = the_world();
  const std::string script = w.dir + "/print.script", out = w.dir + "/script.prn";
  std::ofstream(script) << "print " << w.big.dos_name << "\ndrain\n";
  fs::create_directories(w.dir + "/home");
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(out);
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    int rc = bench_run(
        {DESKTRIO_BINARY, "--script", script, "--drive", "C=" + w.dir + "/c", "--printer",
         "file:" + out},
        w.dir + "/script.out",
        {"HOME=" + w.dir + "/home", "XDG_RUNTIME_DIR=" + w.dir + "/home", "XDG_STATE_HOME="});
    bench_keep("desktrio --script 16 MiB", seconds_since(start));
    if (rc != 0) {
      state.SkipWithError("desktrio --script failed");
      return;
    }
    state.PauseTiming();
    if (!bench_printed(out, {&w.big})) state.SkipWithError("desktrio printed other bytes");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * w.big.printed_bytes()));
}
BENCHMARK(BM_DesktrioScript16MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The three one after the other, again and again, so that each comparison is made between
// runs a moment apart: on a machine whose load changes, the medians of these ratios say more
// than ratios of medians taken minutes apart.
void BM_AgainstTheFloor16MiB(benchmark::State& state) {
  world& w = the_world();
  const std::string floor_out = w.dir + "/floor.prn", script = w.dir + "/print.script",
                    script_out = w.dir + "/script.prn";
  std::ofstream(script) << "print " << w.big.dos_name << "\ndrain\n";
  fs::create_directories(w.dir + "/home");
  std::vector<double> in_process, as_run;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    floor_print(w.big.linux_path, floor_out);
    const double floor_s = seconds_since(start);

    w.open_printer();
    start = std::chrono::steady_clock::now();
    w.request(w.big.dos_name);
    while (spool_count == 0) acc_pass();
    while (spool_count != 0) acc_pass();
    while (!w.port->flush()) {
    }
    const double desktrio_s = seconds_since(start);

    fs::remove(script_out);
    start = std::chrono::steady_clock::now();
    int rc = bench_run(
        {DESKTRIO_BINARY, "--script", script, "--drive", "C=" + w.dir + "/c", "--printer",
         "file:" + script_out},
        w.dir + "/script.out",
        {"HOME=" + w.dir + "/home", "XDG_RUNTIME_DIR=" + w.dir + "/home", "XDG_STATE_HOME="});
    const double script_s = seconds_since(start);
    state.PauseTiming();
    if (rc != 0 || !bench_printed(floor_out, {&w.big}) ||
        !bench_printed(w.printer_file(), {&w.big}) || !bench_printed(script_out, {&w.big})) {
      state.SkipWithError("a run printed other bytes");
      return;
    }
    state.ResumeTiming();
    in_process.push_back(desktrio_s / floor_s);
    as_run.push_back(script_s / floor_s);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["desktrio_over_floor"] = median(in_process);
  state.counters["script_over_floor"] = median(as_run);
  bench_keep("paired desktrio / floor", median(in_process));
  bench_keep("paired desktrio --script / floor", median(as_run));
}
BENCHMARK(BM_AgainstTheFloor16MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);

void BM_Cat16MiB(benchmark::State& state) {
  world& w = the_world();
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (bench_run({"cat", w.dir + "/expanded.prn"}, w.dir + "/cat.prn") != 0) {
      state.SkipWithError("cat failed");
    }
    bench_keep("cat 16 MiB", seconds_since(start));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * w.big.printed_bytes()));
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
  const uint64_t size = w.big.printed_bytes();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(out);
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    if (bench_run({"lp", "-d", queue, "-o", "raw", w.dir + "/expanded.prn"}, "/dev/null") != 0) {
      state.SkipWithError("lp failed");
      return;
    }
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code ec;
    while (fs::file_size(out, ec) != size || ec) {
      if (std::chrono::steady_clock::now() > give_up) {
        state.SkipWithError("the CUPS queue never wrote the whole file");
        return;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    bench_keep("CUPS raw 16 MiB", seconds_since(start));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_CupsRaw16MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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
  world& w = the_world();
  static uint8_t block[2048];
  uint32_t position = 0;
  const uint32_t size = static_cast<uint32_t>(fs::file_size(w.big.linux_path));
  for (auto _ : state) {
    uint16_t handle = os_open(name, 0);
    if (handle == 0) {
      state.SkipWithError("the file did not open");
      return;
    }
    os_seek(handle, 0, position);
    benchmark::DoNotOptimize(os_read(handle, sizeof block, block));
    os_close(handle);
    position = (position + 2048) % (size - 2048);
  }
}
void BM_SpoolerRefill(benchmark::State& state) { spooler_refill(state, "C:\\BIG.TXT"); }
void BM_SpoolerRefillOtherCase(benchmark::State& state) { spooler_refill(state, "c:\\big.txt"); }
BENCHMARK(BM_SpoolerRefill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpoolerRefillOtherCase)->Unit(benchmark::kMicrosecond);

// The comparison: desktrio's 16 MiB print as a multiple of each other way's time, and the
// time per printed byte at each size, from the medians of the timed runs above.
void print_comparison() {
  const double desktrio = bench_median("desktrio 16 MiB");
  const double script = bench_median("desktrio --script 16 MiB");
  struct row {
    const char* what;
    double seconds;
  };
  const row others[] = {{"the floor", bench_median("floor 16 MiB")},
                        {"raw CUPS", bench_median("CUPS raw 16 MiB")},
                        {"cat", bench_median("cat 16 MiB")}};
  std::printf("\n16 MiB tabbed text, median times as multiples:\n");
  for (const row& r : others) {
    if (r.seconds <= 0) continue;
    if (desktrio > 0) std::printf("  desktrio / %-20s %8.2f\n", r.what, desktrio / r.seconds);
    if (script > 0) std::printf("  desktrio --script / %-10s %8.2f\n", r.what, script / r.seconds);
  }
  for (const char* paired : {"paired desktrio / floor", "paired desktrio --script / floor"}) {
    double r = bench_median(paired);
    if (r > 0) std::printf("  %-33s %8.2f (runs side by side)\n", paired + 7, r);
  }
  world& w = the_world();
  const double big_bytes = static_cast<double>(w.big.printed_bytes());
  std::printf("Time per printed byte (median runs):\n");
  auto per_byte = [&](const char* what, const char* name, double bytes) {
    double s = bench_median(name);
    if (s > 0) std::printf("  %-28s %8.2f ns\n", what, s * 1e9 / bytes);
  };
  per_byte("one file of 16 MiB", "desktrio 16 MiB", big_bytes);
  if (bench_median("desktrio 1 MiB") > 0 || bench_median("desktrio twelve 1 MiB") > 0) {
    const double one = static_cast<double>(w.small().printed_bytes());
    per_byte("one file of 1 MiB", "desktrio 1 MiB", one);
    per_byte("twelve files of 1 MiB queued", "desktrio twelve 1 MiB", one * 12);
  }
  if (bench_median("desktrio 256 MiB") > 0) {
    per_byte("one file of 256 MiB", "desktrio 256 MiB",
             static_cast<double>(w.huge().printed_bytes()));
  }
  per_byte("the floor, 16 MiB", "floor 16 MiB", big_bytes);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  print_comparison();
  benchmark::Shutdown();
  return 0;
}
