// desktrio's host in the benchmark's own process, and what the printing benchmarks share:
// the texts they print, the run of a program, and the times they keep for the closing
// comparison.
//
// The environment and printer 0 are wired as desktrio wires them (idle hooks at the front
// end's turn, printer 0's turn when it falls due, a rest only while printer 0 takes no
// bytes). DESKTRIO_BENCH_BARE=1 runs the environment as it comes instead, for comparison:
// idle hooks on every pass and no count of printer 0's progress.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/clock/clock.h"
#include "host/dos/dos_host.h"
#include "host/printer/printer_devices.h"
#include "host/printer/printer_port.h"
#include "host/xol/env_core.h"

// A front end with nothing to show whose input is a key another thread types: poll() and
// wait() hand it over, and present() notes when the screen next changes after it.
class bench_frontend final : public env_frontend {
 public:
  void present(const env_screen&, const env_region&) override;
  void poll(env_core& core) override { take(core); }
  bool wait(env_core& core, int64_t deadline_us) override;
  void wake() override;
  // Any thread: types one key now.
  void type(uint16_t key);
  int64_t latency_us() const { return shown_us_ < 0 ? -1 : shown_us_ - typed_us_; }
  void forget() { typed_us_ = shown_us_ = -1; }

 private:
  void take(env_core& core);
  std::mutex mutex_;
  std::condition_variable cv_;
  uint16_t pending_ = 0;
  bool woken_ = false;
  std::atomic<int64_t> typed_us_{-1}, shown_us_{-1};
};

// Lines of words and numbers with tabs between columns, CR LF at the ends: exactly n bytes,
// the last of them a line's end, so that copies of it one after the other expand as each
// does alone.
std::string bench_text(size_t n);

// One text the benchmarks print: the DOS name it has on drive C, and the bytes printer 0
// should get for it (tabs expanded, the closing form feed): `copies` times the expansion of
// `unit`, then the form feed.
struct bench_file {
  std::string dos_name;
  std::string linux_path;
  std::string unit_expanded;
  int copies = 1;
  uint64_t printed_bytes() const { return unit_expanded.size() * copies + 1; }
};

struct world {
  std::string dir;
  real_clock clock;
  dos_host dos{clock};
  printer_scripted_device* line = nullptr;
  std::unique_ptr<printer_port> port;
  std::unique_ptr<env_core> core;
  bench_frontend frontend;
  int16_t sender = -1;
  bench_file big;  // 16 MiB: C:\BIG.TXT

  world();
  ~world();
  // A text of 1 MiB (SMALL.TXT, also as TWELVE1.TXT to TWELVE12.TXT) or 256 MiB (HUGE.TXT,
  // sixteen times the 16 MiB text), made when first asked for.
  const bench_file& small();
  const bench_file& huge();
  // Printer 0 anew on an empty file, out.prn.
  void open_printer();
  std::string printer_file() const { return dir + "/out.prn"; }
  // Message 100 from another application.
  void request(const std::string& name);
  void pass_until(const std::function<bool()>& done);
  // Opens the calculator's window (on top from then on); idle passes wait on the real
  // clock, so only as many as that takes.
  void open_calculator();

 private:
  std::unique_ptr<bench_file> small_, huge_;
};

world& the_world();

// True when the file holds exactly what printer 0 should have printed for the files, in
// this order.
bool bench_printed(const std::string& path, const std::vector<const bench_file*>& files);

// Runs a program with its standard output into a file (its standard error into the same
// name with .err added); its exit code, -1 when it did not
// run or end normally.
int bench_run(std::vector<std::string> args, const std::string& out,
              const std::vector<std::string>& env = {});

// The seconds each timed run of a benchmark took, kept by name for the comparison printed
// at the end; the median of them, or -1 when none ran.
void bench_keep(const std::string& name, double seconds);
double bench_median(const std::string& name);
