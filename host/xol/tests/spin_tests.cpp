// The idle passes of printing: how often the front end is looked at, idle hooks at the front
// end's turn, and the rest that a long spin takes, which follows whether the spinning gets
// anywhere (printer 0's accepted bytes). On a clock the core takes for real time but that the
// test moves, so that seconds of spinning take no time.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "host/clock/clock.h"
#include "host/xol/env_core.h"
#include "host/xol/tests/stepped_clock.h"
#include "platform/interrupts.h"
#include "platform/xol.h"

namespace {

// A front end whose waits last until their deadline (the clock jumps there), unless a key
// was typed: then the wait ends at once with it.
class resting_frontend : public env_frontend {
 public:
  explicit resting_frontend(stepped_clock& clock) : clock_(clock) {}
  void present(const env_screen&, const env_region&) override {}
  void poll(env_core&) override { polls++; }
  bool wait(env_core& core, int64_t deadline_us) override {
    waits++;
    if (typed != 0) {
      core.input_key(typed);
      typed = 0;
      return true;
    }
    if (deadline_us != INT64_MAX) {
      rested_us += deadline_us - clock_.now_us();
      clock_.wait_until_us(deadline_us);
    }
    return true;
  }

  int polls = 0, waits = 0;
  int64_t rested_us = 0;
  uint16_t typed = 0;

 private:
  stepped_clock& clock_;
};

class Spin : public ::testing::Test {
 protected:
  void start(env_spin_policy spin, host_clock& on) {
    env_config config;
    config.effects = false;
    config.spin = spin;
    core = std::make_unique<env_core>(on, config);
    core->set_frontend(&frontend);
    core->install();
    int_vectors[int_xol] = env_trap;
    xol_start();
    pass();  // the first pass presents the new screen; the idle ones follow
    frontend.polls = frontend.waits = 0;
    frontend.rested_us = 0;
  }
  void start(env_spin_policy spin = policy()) { start(spin, clock); }
  // The default policy with fewer passes between looks at the front end, so that a look
  // comes every few hundred microseconds on this clock as it does on a real one.
  static env_spin_policy policy() {
    env_spin_policy p;
    p.poll_passes = 8;
    return p;
  }
  void TearDown() override {
    int_vectors[int_xol] = nullptr;
    core.reset();
  }
  // One pass of the event wait with the given timer, as the accessory's loop makes it.
  int16_t pass(uint32_t ms = 0, int16_t* key = nullptr) {
    xol_mouse_rect none{0, 0, 0, 0, 0};
    int16_t buf[8] = {}, x, y, b, s, k = 0, c;
    int16_t ev = xol_event_multi(0x33, 1, 1, 1, none, none, buf, static_cast<uint16_t>(ms & 0xFFFF),
                                 static_cast<uint16_t>(ms >> 16), &x, &y, &b, &s, &k, &c);
    if (key != nullptr) *key = k;
    return ev;
  }
  // Spins for the given time with passes of pass_us each, the printer taking a byte on each
  // pass while `printing`.
  void spin_for(int64_t us, bool printing) {
    for (int64_t end = clock.now_us() + us; clock.now_us() < end;) {
      ASSERT_EQ(pass(), xol_ev_timer);
      clock.advance_us(pass_us);
      if (printing) accepted++;
    }
  }
  void count_progress() {
    core->set_spin_progress([this] { return accepted; });
  }

  static constexpr int64_t pass_us = 40;
  stepped_clock clock;
  resting_frontend frontend{clock};
  std::unique_ptr<env_core> core;
  uint64_t accepted = 0;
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

// The idle pass is answered before the trap unpacks anything; when its hooks bring input,
// the same pass answers with it (the hooks having run once), and the pass after is idle
// again with the pointer where the input left it.
TEST_F(Spin, AnIdleHookThatBringsInputIsAnsweredOnTheSamePass) {
  env_spin_policy spin;
  spin.poll_passes = 2;
  spin.poll_us = 0;
  spin.hooks_each_pass = false;
  start(spin);
  int calls = 0;
  bool bring = false;
  core->add_idle_hook([&](int64_t) {
    calls++;
    if (bring) core->input_key(0x2C7A);
    bring = false;
  });
  EXPECT_EQ(pass(), xol_ev_timer);
  EXPECT_EQ(calls, 0) << "not the front end's turn";
  bring = true;
  int16_t key = 0;
  EXPECT_EQ(pass(0, &key), xol_ev_key | xol_ev_timer);
  EXPECT_EQ(key, 0x2C7A);
  EXPECT_EQ(calls, 1);
  core->input_move(123, 45);
  EXPECT_EQ(pass(), xol_ev_timer);  // the move is taken and nothing is left for the accessory
  xol_mouse_rect none{0, 0, 0, 0, 0};
  int16_t buf[8] = {}, x = -1, y = -1, b = -1, s = -1, k = -1, c = -1;
  EXPECT_EQ(xol_event_multi(0x33, 1, 1, 1, none, none, buf, 0, 0, &x, &y, &b, &s, &k, &c),
            xol_ev_timer);
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 45);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(k, 0);
  EXPECT_EQ(c, 0);
}

// The usual idle pass is answered from one word that says the queues are empty; whatever
// comes between two idle passes, at any point of the passes between looks at the front end,
// is still answered on the very next pass.
TEST_F(Spin, WhatComesBetweenTwoIdlePassesIsAnsweredOnTheNext) {
  start();
  const int16_t app = core->register_app("sender", nullptr);
  struct arrival {
    const char* what;
    std::function<void(int)> bring;  // the case's n-th arrival
    std::function<void(int16_t ev, int16_t x, int16_t key, int n)> check;
  };
  int ran = 0;
  const arrival arrivals[] = {
      {"a key", [&](int n) { core->input_key(static_cast<uint16_t>(0x1E61 + n)); },
       [&](int16_t ev, int16_t, int16_t key, int n) {
         EXPECT_EQ(ev, xol_ev_key | xol_ev_timer);
         EXPECT_EQ(key, 0x1E61 + n);
       }},
      {"a move of the pointer", [&](int n) { core->input_move(100 + n, 40); },
       [&](int16_t ev, int16_t x, int16_t, int n) {
         EXPECT_EQ(ev, xol_ev_timer);
         EXPECT_EQ(x, 100 + n);
       }},
      {"a message", [&](int) { EXPECT_TRUE(core->post_message(app, env_message{77})); },
       [&](int16_t ev, int16_t, int16_t, int) { EXPECT_EQ(ev, xol_ev_message | xol_ev_timer); }},
      {"posted work", [&](int) { core->post([&](env_core&) { ran++; }); },
       [&](int16_t ev, int16_t, int16_t, int n) {
         EXPECT_EQ(ev, xol_ev_timer);
         EXPECT_EQ(ran, n + 1);
       }},
  };
  const int between_looks = static_cast<int>(policy().poll_passes);
  for (const arrival& a : arrivals) {
    SCOPED_TRACE(a.what);
    for (int n = 0; n < between_looks; n++) {
      SCOPED_TRACE(n);
      for (int i = 0; i < between_looks + n; i++) ASSERT_EQ(pass(), xol_ev_timer);
      a.bring(n);
      xol_mouse_rect none{0, 0, 0, 0, 0};
      int16_t buf[8] = {}, x, y, b, s, k = 0, c;
      int16_t ev = xol_event_multi(0x33, 1, 1, 1, none, none, buf, 0, 0, &x, &y, &b, &s, &k, &c);
      a.check(ev, x, k, n);
    }
  }
}

TEST_F(Spin, APrinterThatTakesBytesIsNeverRestedOn) {
  start();
  count_progress();
  spin_for(3000000, true);  // well past rest_after_us of spinning without input
  EXPECT_GT(frontend.polls, 0);
  EXPECT_EQ(frontend.waits, 0);
}

TEST_F(Spin, AStalledPrinterIsRestedOnOnceItHasRefusedForAWhile) {
  const env_spin_policy p = policy();
  start(p);
  count_progress();
  spin_for(100000, true);
  // Until the count has stood still for stalled_rest_after_us, no rest.
  spin_for(p.stalled_rest_after_us - p.poll_us, false);
  EXPECT_EQ(frontend.waits, 0);
  spin_for(500000, false);
  ASSERT_GT(frontend.waits, 0);
  // From then on every look at the front end is followed by a rest of rest_us.
  int waits = frontend.waits;
  int64_t rested = frontend.rested_us, from = clock.now_us();
  spin_for(1000000, false);
  int rests = frontend.waits - waits;
  EXPECT_EQ(frontend.rested_us - rested, rests * p.rest_us);
  int64_t spun_us = clock.now_us() - from - (frontend.rested_us - rested);
  EXPECT_LE(spun_us, (rests + 1) * p.poll_passes * pass_us) << "more than one look's passes";
  // Printing again: no more rests.
  waits = frontend.waits;
  spin_for(1000000, true);
  EXPECT_EQ(frontend.waits, waits);
}

TEST_F(Spin, AKeyEndsARestAndComesAtTheNextPass) {
  start();
  count_progress();
  spin_for(1000000, false);
  ASSERT_GT(frontend.waits, 0);
  frontend.typed = 0x1E61;
  int16_t key = 0;
  int passes = 0;
  for (; passes < 200 && key == 0; passes++) {
    pass(0, &key);
    clock.advance_us(pass_us);
  }
  EXPECT_EQ(key, 0x1E61);
  EXPECT_LE(passes, static_cast<int>(policy().poll_passes) + 1);
}

TEST_F(Spin, WithoutAProgressCountALongSpinRestsAfterRestAfterUs) {
  const env_spin_policy p = policy();
  start(p);
  spin_for(p.rest_after_us - 2 * p.poll_us, true);
  EXPECT_EQ(frontend.waits, 0);
  spin_for(100000, true);
  EXPECT_GT(frontend.waits, 0);
}

TEST_F(Spin, AScriptsClockNeverRests) {
  virtual_clock script_clock;
  start(policy(), script_clock);
  count_progress();
  for (int i = 0; i < 100000; i++) {
    ASSERT_EQ(pass(), xol_ev_timer);
    script_clock.advance_us(pass_us);
  }
  EXPECT_GT(frontend.polls, 0);
  EXPECT_EQ(frontend.waits, 0);
}

}  // namespace
