// The window environment's trap under calls made of any bytes: opcodes defined or not, any
// words, addresses of real trees, texts and zeros or of nothing, and raw input between the
// calls. Every call comes back and the environment stays whole: the stack holds open windows
// of valid handles once each, and every visible rectangle lies on the screen.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "host/clock/clock.h"
#include "host/xol/env_core.h"
#include "host/xol/tests/trap_calls.h"
#include "platform/interrupts.h"

namespace {

// A front end with no input to give: an interaction that waits for some is cancelled.
class silent_frontend final : public env_frontend {
 public:
  void present(const env_screen&, const env_region&) override {}
  bool wait(env_core&, int64_t) override { return false; }
};

constexpr int buffer_count = 6;
trap_buffer buffers[buffer_count];
text_info infos[4];

// Choices read from the fuzzer's bytes.
struct fuzzed_source {
  FuzzedDataProvider& in;
  int pick(int n) { return in.ConsumeIntegralInRange<int>(0, n - 1); }
  int16_t any_word() { return in.ConsumeIntegral<int16_t>(); }
  uint16_t any16() { return in.ConsumeIntegral<uint16_t>(); }
  uint32_t any32() { return in.ConsumeIntegral<uint32_t>(); }
  void fill_text(uint8_t* bytes, size_t size) {
    std::string s = in.ConsumeRandomLengthString(size - 1);
    std::memset(bytes, 0, size);
    std::memcpy(bytes, s.data(), s.size());
  }
};

// Mostly the small words operations expect, any word now and then.
constexpr trap_call_weights weights = {
    .word = {1, 1, 0, 2}, .text = {1, 1, 1}, .address = {1, 1, 1, 2}, .input = {1, 1, 1, 1, 2}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  fuzzed_source source{in};
  trap_calls<fuzzed_source> g{source, weights, buffers, infos};
  virtual_clock clock;
  silent_frontend frontend;
  env_config config;
  config.effects = false;
  auto core = std::make_unique<env_core>(clock, config);
  core->set_frontend(&frontend);
  core->install();
  int_vectors[int_xol] = env_trap;
  xol_start();
  g.fill_all();
  for (int i = 0; i < 200 && in.remaining_bytes() > 0; i++) {
    if (g.pick(50) == 0) g.fill_all();
    g.some_input(*core);
    g.call();
    if (!trap_env_fault(*core).empty()) std::abort();
  }
  int_vectors[int_xol] = nullptr;
  return 0;
}
