// The idle passes of printing with the options that keep them cheap: idle hooks at the front
// end's turn only, and a rest that follows a probe of whether the spinning gets anywhere.
// The rest is taken on a real clock only, so these run on one; nothing here waits for long.
#include <gtest/gtest.h>

#include <memory>

#include "host/clock/clock.h"
#include "host/xol/env_core.h"
#include "host/xol/tests/env_fixture.h"
#include "platform/interrupts.h"
#include "platform/xol.h"

namespace {

class Spin : public ::testing::Test {
 protected:
  void start(env_spin_policy spin) {
    env_config config;
    config.effects = false;
    config.spin = spin;
    core = std::make_unique<env_core>(clock, config);
    core->set_frontend(&frontend);
    core->install();
    int_vectors[int_xol] = env_trap;
    xol_start();
    pass();  // the first pass presents the new screen; the idle ones follow
    frontend.polls = frontend.waits = 0;
  }
  void TearDown() override {
    int_vectors[int_xol] = nullptr;
    core.reset();
  }
  // One pass of the event wait with the given timer, as the accessory's loop makes it.
  int16_t pass(uint32_t ms = 0) {
    xol_mouse_rect none{0, 0, 0, 0, 0};
    int16_t buf[8] = {}, x, y, b, s, k, c;
    return xol_event_multi(0x33, 1, 1, 1, none, none, buf, static_cast<uint16_t>(ms & 0xFFFF),
                           static_cast<uint16_t>(ms >> 16), &x, &y, &b, &s, &k, &c);
  }

  real_clock clock;
  scripted_frontend frontend;
  std::unique_ptr<env_core> core;
};

TEST_F(Spin, IdleHooksCanWaitForTheFrontEndsTurn) {
  env_spin_policy spin;
  spin.poll_passes = 4;
  spin.poll_us = 0;
  spin.hooks_each_pass = false;
  start(spin);
  int calls = 0;
  core->add_idle_hook([&](int64_t) { calls++; });
  for (int i = 0; i < 12; i++) EXPECT_EQ(pass(), xol_ev_timer);
  EXPECT_EQ(calls, 3) << "once every 4 idle passes";
  EXPECT_EQ(frontend.polls, 3);
  // A wait that is not an idle pass runs them every time.
  calls = 0;
  frontend.steps.push_back([](env_core&) {});
  pass(1);
  EXPECT_EQ(calls, 1);
}

TEST_F(Spin, ByDefaultIdleHooksRunOnEveryPass) {
  env_spin_policy spin;
  spin.poll_passes = 4;
  start(spin);
  int calls = 0;
  core->add_idle_hook([&](int64_t) { calls++; });
  for (int i = 0; i < 12; i++) pass();
  EXPECT_EQ(calls, 12);
}

TEST_F(Spin, ARestFollowsTheProbe) {
  struct rest_case {
    const char* what;
    bool probe_set, stalled;
    int64_t rest_after_us, stalled_rest_after_us;
    bool rests;
  };
  // clang-format off
  const rest_case cases[] = {
    {"no probe: a rest after spinning without input", false, false, 0,        1000000, true},
    {"no probe, not spun long enough",                false, false, 60000000, 0,       false},
    {"the probe says printing goes on",                true,  false, 0,        0,       false},
    {"the probe says stalled",                         true,  true,  60000000, 0,       true},
    {"stalled, not for long enough",                   true,  true,  0,        60000000, false},
  };
  // clang-format on
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    TearDown();
    frontend = scripted_frontend{};
    env_spin_policy spin;
    spin.poll_passes = 1;
    spin.poll_us = 0;
    spin.rest_us = 1;
    spin.rest_after_us = k.rest_after_us;
    spin.stalled_rest_after_us = k.stalled_rest_after_us;
    start(spin);
    int probes = 0;
    if (k.probe_set) {
      core->set_spin_probe([&] {
        probes++;
        return k.stalled;
      });
    }
    for (int i = 0; i < 10; i++) frontend.steps.push_back([](env_core&) {});
    for (int i = 0; i < 5; i++) EXPECT_EQ(pass(), xol_ev_timer);
    EXPECT_EQ(frontend.polls, 5);
    EXPECT_EQ(frontend.waits > 0, k.rests) << frontend.waits << " waits";
    if (k.probe_set) {
      EXPECT_EQ(probes, 5);
    }
  }
}

}  // namespace
