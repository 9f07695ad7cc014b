// The trap under garbage: random opcodes, random control rows, random int_in words and
// addr_in entries that point at real buffers (random trees, random texts, zeros) or at
// nothing, with random raw input in between. Every call must come back, and the
// environment must stay whole: its windows and stack consistent, the screen inside its size.
#include <random>

#include "host/xol/tests/env_fixture.h"
#include "host/xol/tests/fake_files.h"
#include "host/xol/tests/trap_calls.h"
#include "platform/abi/far.h"
#include "platform/interrupts.h"

namespace {

constexpr int buffer_count = 8;

// Static, so that a title pointer the environment keeps stays valid for the whole test.
trap_buffer buffers[buffer_count];
text_info infos[4];

// Choices from a seeded generator, the same at every run.
struct seeded_source {
  std::mt19937 rng{1};
  int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  int16_t any_word() { return static_cast<int16_t>(rng()); }
  uint16_t any16() { return static_cast<uint16_t>(rng()); }
  uint32_t any32() { return static_cast<uint32_t>(rng()); }
  // Mostly the characters of alerts and paths, a zero or any byte now and then.
  void fill_text(uint8_t* bytes, size_t size) {
    for (size_t i = 0; i + 1 < size; i++) {
      int r = pick(20);
      bytes[i] = r == 0 ? 0 : r < 3 ? static_cast<uint8_t>(rng()) : "[]|CD:\\*.?ab 1"[pick(14)];
    }
    bytes[size - 1] = 0;
  }
};

// Mostly the small words operations expect (handles, fields, object numbers, sizes).
constexpr trap_call_weights weights = {
    .word = {1, 2, 1, 2}, .text = {1, 1, 2}, .address = {1, 1, 1, 3}, .input = {1, 1, 1, 1, 4}};

class TrapFuzz : public EnvTest {
 protected:
  void SetUp() override {
    EnvTest::SetUp();
    files.add("C:\\", "README.TXT", false);
    files.add("C:\\", "DOCS", true);
    files.add("C:\\DOCS\\", "A.TXT", false);
    core->set_files(&files);
  }
  void TearDown() override {
    core->set_files(nullptr);
    EnvTest::TearDown();
  }

  seeded_source source;
  trap_calls<seeded_source> gen{source, weights, buffers, infos};
  fake_files files;

  void expect_whole() { ASSERT_EQ(trap_env_fault(*core), ""); }
};

TEST_F(TrapFuzz, RandomCallsThroughTheGatewayComeBackAndLeaveTheEnvironmentWhole) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    source.rng.seed(seed);
    gen.fill_all();
    for (int i = 0; i < 4000; i++) {
      if (i % 500 == 0) gen.fill_all();
      gen.some_input(*core);
      int16_t op = gen.call();
      ASSERT_NO_FATAL_FAILURE(expect_whole()) << "seed " << seed << " call " << i << " op " << op;
    }
  }
}

TEST_F(TrapFuzz, RandomControlRowsAreCutToTheGatewaysArrays) {
  int16_t control[5];
  int16_t global[xol_global_words], in[xol_int_in_words];
  void* addr_in[xol_addr_in_count];
  void* addr_out[xol_addr_out_count] = {};
  // Guards after each array: the trap must not write past int_out's seven words.
  struct guarded {
    int16_t words[xol_int_out_words];
    int16_t guard[8];
  } outs{};
  param_block pb{control, global, in, outs.words, addr_in, addr_out};
  uint16_t segment = far_map(&pb, sizeof pb);
  ASSERT_NE(segment, 0);
  for (int i = 0; i < 6000; i++) {
    if (i % 500 == 0) gen.fill_all();
    gen.some_input(*core);
    control[0] = gen.pick(3) == 0 ? gen.word() : trap_defined_ops[gen.pick(trap_defined_op_count)];
    for (int k = 1; k < 5; k++) control[k] = gen.word();
    for (int16_t& w : in) w = gen.word();
    if (control[0] == xol_op_event_multi) in[15] = 0;
    if (control[0] == xol_op_wait_ms) in[1] = 0;
    for (void*& a : addr_in) a = gen.address(trap_takes_tree(control[0]));
    for (int16_t& g : outs.guard) g = 0x5A5A;
    cpu_regs regs{};
    regs.cx = 200;
    regs.es = segment;
    int_raise(int_xol, regs);
    for (int16_t g : outs.guard) ASSERT_EQ(g, 0x5A5A) << "written past int_out, op " << control[0];
    ASSERT_NO_FATAL_FAILURE(expect_whole()) << "call " << i << " op " << control[0];
  }
  far_unmap(segment);
}

}  // namespace
