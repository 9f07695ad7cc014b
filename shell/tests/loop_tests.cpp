// The event loop: which event reaches which tool, the filters on presses, and printing with
// its pass counter.
#include <gtest/gtest.h>

#include <algorithm>

#include "calc/calc.h"
#include "clock/clock.h"
#include "platform/xol.h"
#include "shell/shell.h"
#include "shell/tests/fakes.h"
#include "spooler/spooler.h"

namespace {

constexpr int16_t calc_h = 3, clock_h = 4, spool_h = 5, other_h = 9;

class Loop : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes_install();
    acc_startup();
    calc_wh = calc_h, clock_wh = clock_h, spool_wh = spool_h;
    tools.poll_ms = 30000;  // half a minute: the calculator does not tick the clock
    log_lines.clear();
  }
  void TearDown() override { fakes_remove(); }

  // One pass with one event; the log of what the tools were handed, without the queries.
  std::vector<std::string> pass(const fake_event& e) {
    env.events.push_back(e);
    log_lines.clear();
    acc_pass();
    return log_lines;
  }
  static std::vector<std::string> tool_calls() {
    std::vector<std::string> v;
    for (auto& l : log_lines) {
      bool tool = l.rfind("calc_", 0) == 0 || l.rfind("clk_", 0) == 0 || l.rfind("spl_", 0) == 0;
      if (tool && l != "clk_poll_time" && l.rfind("calc_key_to_button", 0) != 0) v.push_back(l);
    }
    return v;
  }
};

fake_event key(int16_t word) {
  fake_event e;
  e.events = xol_ev_key;
  e.key = word;
  return e;
}

fake_event press(int16_t x, int16_t y, int16_t shift = 0) {
  fake_event e;
  e.events = xol_ev_button;
  e.x = x, e.y = y, e.buttons = 1, e.shift = shift, e.clicks = 1;
  return e;
}

TEST_F(Loop, AHandledPassTakesTheLockAndAsksForTheTopWindow) {
  env.top = calc_h;
  auto lines = pass(key(0x3920));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[2], "screen_lock 1");
  EXPECT_EQ(lines[3], "win_get 0 10");
  EXPECT_EQ(lines.back(), "screen_lock 0");
  EXPECT_EQ(top_wh, calc_h);

  env.top = 0;
  pass(key(0x3920));
  EXPECT_EQ(top_wh, -1) << "no window on top never equals a closed tool's 0";
}

TEST_F(Loop, NoEventEndsThePassBeforeTheLock) {
  EXPECT_EQ(pass(fake_event{}), (std::vector<std::string>{"clk_poll_time",
                                                          "event_multi 51 1 1 1 0 0 0 0 0 0 0 0 0 "
                                                          "0 30000 0"}));
}

TEST_F(Loop, KeysGoToTheToolOnTop) {
  tools.keys = {{'5', 13}, {'e', 30}, {'m', 31}, {'x', 0}};
  struct key_case {
    int16_t top;
    int16_t calc, clock, spool;  // the handles
    int16_t key;
    std::vector<std::string> calls;
    int16_t last_key;  // -99: calc_last_key untouched
  };
  // clang-format off
  const std::vector<key_case> cases = {
    {clock_h, calc_h, clock_h, spool_h, 0x1C0D, {"clk_input 13"},  -99},
    {clock_h, calc_h, clock_h, spool_h, 0x0B30, {"clk_input 48"},  -99},
    {clock_h, calc_h, clock_h, spool_h, 0x0F09, {"clk_input 9"},   -99},
    {calc_h,  calc_h, clock_h, spool_h, 0x0635, {"calc_press 13"}, 13},
    {calc_h,  calc_h, clock_h, spool_h, 0x1265, {},                30},
    {calc_h,  calc_h, clock_h, spool_h, 0x326D, {},                31},
    {calc_h,  calc_h, clock_h, spool_h, 0x2D78, {},                0},
    {spool_h, calc_h, clock_h, spool_h, 0x0635, {},                -99},
    {other_h, calc_h, clock_h, spool_h, 0x0635, {},                -99},
    {0,       0,      0,       0,       0x0635, {},                -99},  // nothing open
  };
  // clang-format on
  for (const auto& k : cases) {
    env.top = k.top;
    calc_wh = k.calc, clock_wh = k.clock, spool_wh = k.spool;
    calc_last_key = -99;
    pass(key(k.key));
    EXPECT_EQ(tool_calls(), k.calls) << "top " << k.top << " key " << k.key;
    EXPECT_EQ(calc_last_key, k.last_key) << "top " << k.top << " key " << k.key;
  }
}

TEST_F(Loop, ACalculatorKeyFlashesBeforeItIsPressed) {
  tools.keys = {{'5', 13}};
  env.top = calc_h;
  calc_tree[0].x = 100, calc_tree[0].y = 50;
  auto lines = pass(key(0x0635));
  // Object 13 sits at 104, 26 in its tree, 16 by 19.
  std::vector<std::string> from_map(std::find(lines.begin(), lines.end(), "calc_key_to_button 53"),
                                    lines.end());
  const std::vector<std::string> expected = {
      "calc_key_to_button 53", "origin calc 13", "set_state calc 13 0 204 76 16 19 1 1",
      "wait_ms 0 0",           "origin calc 13", "set_state calc 13 0 204 76 16 19 0 1",
      "calc_press 13",         "screen_lock 0",
  };
  EXPECT_EQ(from_map, expected);
}

TEST_F(Loop, TheClockTicksBeforeTheCalculatorOnlyInTheFirstTwoSecondsOfAMinute) {
  tools.keys = {{'5', 13}};
  env.top = calc_h;
  env.find = 13;
  struct tick_case {
    int32_t poll_ms;
    bool ticks;
  };
  const tick_case cases[] = {
      {60000, true}, {58001, true}, {58000, false}, {1000, false}, {0, false}};
  for (const auto& k : cases) {
    for (const fake_event& e : {key(0x0635), press(10, 10)}) {
      tools.poll_ms = k.poll_ms;
      pass(e);
      std::vector<std::string> want = {"calc_press 13"};
      if (k.ticks) want.insert(want.begin(), "clk_tick");
      EXPECT_EQ(tool_calls(), want) << k.poll_ms << " event " << e.events;
    }
  }
  // Not for the clock or the spooler.
  tools.poll_ms = 59500;
  env.top = clock_h;
  pass(key(0x0635));
  EXPECT_EQ(tool_calls(), std::vector<std::string>{"clk_input 53"});
}

TEST_F(Loop, PressesAreFilteredTrackedAndHandedOver) {
  struct press_case {
    int16_t top;
    int16_t found;
    int16_t track;
    std::vector<std::string> calls;
    bool tracked;
  };
  // clang-format off
  const std::vector<press_case> cases = {
    {calc_h,  -1, 1, {},                          false},
    {calc_h,   0, 1, {},                          false},  // the root
    {calc_h,   1, 1, {},                          false},  // the display
    {calc_h,  13, 1, {"calc_press 13"},           true},
    {calc_h,  13, 0, {},                          true},   // released elsewhere
    {calc_h,  28, 1, {},                          false},  // no such object
    {clock_h, -1, 1, {},                          false},
    {clock_h,  0, 1, {},                          false},
    {clock_h,  1, 1, {},                          false},
    {clock_h,  2, 1, {},                          false},
    {clock_h,  3, 1, {"clk_input 3"},             true},
    {clock_h, 11, 1, {"clk_input 11"},            true},
    {clock_h,  5, 0, {},                          true},
    {spool_h, -1, 1, {},                          false},  // outside every object: nothing
    {spool_h,  0, 1, {"spl_list_click 30 40 1 2"}, false},
    {spool_h,  1, 1, {"spl_list_click 30 40 1 2"}, false},
    {spool_h, 13, 1, {"spl_list_click 30 40 1 2"}, false},
    {spool_h, 14, 1, {"spl_button 14"},           true},
    {spool_h, 15, 1, {"spl_button 15"},           true},
    {spool_h, 15, 0, {},                          true},
    {other_h,  5, 1, {},                          false},
  };
  // clang-format on
  const char* names[] = {"calc", "clock", "spool"};
  for (const auto& k : cases) {
    env.top = k.top;
    env.find = k.found;
    env.track = k.track;
    pass(press(30, 40, 2));
    EXPECT_EQ(tool_calls(), k.calls) << "top " << k.top << " object " << k.found;
    auto tracks = log_starting("track_press");
    auto states = log_starting("set_state");
    if (k.top == other_h) {
      EXPECT_TRUE(log_starting("find").empty()) << "a window not ours is not hit-tested";
      continue;
    }
    std::string tree = names[k.top - calc_h];
    EXPECT_EQ(log_starting("find"), std::vector<std::string>{"find " + tree + " 0 8 30 40"});
    if (!k.tracked) {
      EXPECT_TRUE(tracks.empty()) << "top " << k.top << " object " << k.found;
      continue;
    }
    EXPECT_EQ(tracks, std::vector<std::string>{"track_press " + tree + " 0 " +
                                               std::to_string(k.found) + " 1 0"});
    // A press released over the object leaves it deselected and redrawn.
    if (k.track == 1) {
      ASSERT_EQ(states.size(), 1u);
      std::string head = "set_state " + tree + " " + std::to_string(k.found) + " 0 ";
      EXPECT_EQ(states[0].substr(0, head.size()), head);
      EXPECT_EQ(states[0].substr(states[0].size() - 4), " 0 1");
    } else {
      EXPECT_TRUE(states.empty());
    }
  }
}

TEST_F(Loop, ADisabledObjectIsTrackedAndHandedOverLikeAnyOther) {
  env.top = clock_h;
  env.find = 11;
  clock_tree[11].state = state_disabled;
  pass(press(30, 40));
  EXPECT_EQ(log_starting("track_press"), std::vector<std::string>{"track_press clock 0 11 1 0"});
  EXPECT_EQ(tool_calls(), std::vector<std::string>{"clk_input 11"});
}

// Printing: the timer alone while files are queued.
class Printing : public Loop {
 protected:
  void SetUp() override {
    Loop::SetUp();
    spool_count = 1;
    tools.poll_ms = 0;
  }
  void TearDown() override {
    spool_count = 0;
    Loop::TearDown();
  }
  static fake_event timer() {
    fake_event e;
    e.events = xol_ev_timer;
    return e;
  }
};

TEST_F(Printing, ATimerOnlyPassPrintsAStepAndMovesOnAtTheEndOfAFile) {
  timer_passes = 1;
  tools.print_step = 1;
  EXPECT_EQ(tool_calls().size(), 0u);
  pass(timer());
  EXPECT_EQ(tool_calls(), std::vector<std::string>{"spl_print_step"});
  EXPECT_TRUE(log_starting("screen_lock").empty()) << "the print step runs outside the lock";
  tools.print_step = 0;
  pass(timer());
  EXPECT_EQ(tool_calls(), (std::vector<std::string>{"spl_print_step", "spl_next_job"}));
  EXPECT_EQ(timer_passes, 3);
}

TEST_F(Printing, ATimerWithAnyOtherEventDoesNoPrintStepAndIsHandledInFull) {
  env.top = clock_h;
  timer_passes = 5;
  for (int16_t other : {xol_ev_key, xol_ev_button, xol_ev_message}) {
    os_minute = other;  // a minute since the last tick, so the timer path ticks
    fake_event e = key(0x0635);
    e.events = static_cast<int16_t>(xol_ev_timer | other);
    e.message = {99, 0, 0, 0, 0, 0, 0, 0};
    env.find = 5;
    pass(e);
    auto calls = tool_calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "spl_print_step"), 0) << other;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "clk_tick") << "the timer path ticks as always";
    EXPECT_EQ(log_starting("screen_lock").size(), 2u);
  }
  EXPECT_EQ(timer_passes, 5) << "the counter counts timer-only passes";
}

// While printing, the timer of 0 has always run out when input comes, so every key, press
// or message carries the timer event: the clock ticks on such a pass only when the minute
// moved on, or each key with the clock's window open would wait half a second and each key
// in the alarm's minute ring five bells.
TEST_F(Printing, InputWhilePrintingTicksTheClockOnlyWhenTheMinuteMovedOn) {
  os_hour = 10, os_minute = 15;
  env.find = 5;
  struct input_case {
    int16_t top;
    int16_t events;
    int minute;
    bool ticks;
  };
  // clang-format off
  const std::vector<input_case> cases = {
    {clock_h, xol_ev_timer | xol_ev_key,     15, true},   // the first tick since start-up
    {clock_h, xol_ev_timer | xol_ev_key,     15, false},
    {clock_h, xol_ev_timer | xol_ev_button,  15, false},
    {calc_h,  xol_ev_timer | xol_ev_key,     15, false},
    {clock_h, xol_ev_timer | xol_ev_message, 15, false},
    {clock_h, xol_ev_timer | xol_ev_key,     16, true},
    {calc_h,  xol_ev_timer | xol_ev_button,  16, false},
  };
  // clang-format on
  for (size_t i = 0; i < cases.size(); i++) {
    const input_case& c = cases[i];
    env.top = c.top;
    os_minute = c.minute;
    fake_event e = key(0x0635);
    e.events = c.events;
    e.x = e.y = 10, e.buttons = 1, e.clicks = 1;
    e.message = {99, 0, 0, 0, 0, 0, 0, 0};
    pass(e);
    EXPECT_EQ(log_starting("clk_tick").size(), c.ticks ? 1u : 0u) << "case " << i;
    EXPECT_EQ(log_starting("screen_lock").size(), 2u) << "case " << i << " is handled in full";
  }
  // Once the queue is empty the timer ticks the clock whatever the minute, as always.
  spool_count = 0;
  pass(timer());
  EXPECT_EQ(log_starting("clk_tick").size(), 1u);
}

TEST_F(Printing, WithNothingQueuedTheTimerTicksTheClock) {
  spool_count = 0;
  timer_passes = 7;
  pass(timer());
  EXPECT_EQ(tool_calls(), std::vector<std::string>{"clk_tick"});
  EXPECT_EQ(timer_passes, 7);
}

TEST_F(Printing, OnePassInSixteenThousandGoesOnThroughATurnOfTheCounter) {
  timer_passes = 0;
  std::vector<long> went_on;
  int ticks = 0;
  for (long i = 0; i < 65536 + 1; i++) {
    os_minute = static_cast<int>(i % 60);  // the minute moves on all the time here
    env.events.push_back(timer());
    log_lines.clear();
    acc_pass();
    if (!log_starting("screen_lock").empty()) went_on.push_back(i);
    ticks += static_cast<int>(log_starting("clk_tick").size());
  }
  // The last of the five comes 1536 passes before the counter wraps to 0.
  EXPECT_EQ(went_on, (std::vector<long>{0, 16000, 32000, 48000, 64000, 65536}));
  EXPECT_EQ(ticks, 6);
  EXPECT_EQ(timer_passes, 1);
}

TEST_F(Printing, OnAPassThatGoesOnTheClockTicksOnlyWhenTheMinuteMovedOn) {
  os_hour = 14, os_minute = 7;
  timer_passes = 0;
  pass(timer());
  EXPECT_EQ(tool_calls(), (std::vector<std::string>{"spl_print_step", "clk_tick"}))
      << "no tick yet since start-up";
  EXPECT_EQ(last_tick_time, 0x0E07);

  timer_passes = 16000;
  pass(timer());
  EXPECT_EQ(tool_calls(), std::vector<std::string>{"spl_print_step"}) << "same minute";
  EXPECT_EQ(log_starting("screen_lock"),
            (std::vector<std::string>{"screen_lock 1", "screen_lock 0"}))
      << "the pass still goes on inside the lock";

  os_minute = 8;
  timer_passes = 32000;
  pass(timer());
  EXPECT_EQ(tool_calls(), (std::vector<std::string>{"spl_print_step", "clk_tick"}));
  timer_passes = 48000;
  pass(timer());
  EXPECT_EQ(tool_calls(), std::vector<std::string>{"spl_print_step"});

  // The same minute of another hour is another minute.
  os_hour = 15;
  timer_passes = 0;
  pass(timer());
  EXPECT_EQ(tool_calls(), (std::vector<std::string>{"spl_print_step", "clk_tick"}));
}

TEST_F(Printing, TheTimerPathAndTheCalculatorsTickSetTheMinuteToo) {
  os_hour = 9, os_minute = 30;
  // An idle timer event ticks whatever the minute.
  spool_count = 0;
  tools.poll_ms = 30000;
  pass(timer());
  pass(timer());
  EXPECT_EQ(log_starting("clk_tick").size(), 1u);
  EXPECT_EQ(last_tick_time, 0x091E);

  // Printing starts in the same minute: the pass that goes on leaves the clock alone.
  spool_count = 1;
  tools.poll_ms = 0;
  timer_passes = 0;
  pass(timer());
  EXPECT_TRUE(log_starting("clk_tick").empty());

  // The calculator's tick near a whole minute, when idle, counts as the clock's last tick.
  spool_count = 0;
  os_minute = 31;
  tools.poll_ms = 59000;
  tools.keys = {{'5', 13}};
  env.top = calc_h;
  pass(key(0x0635));
  EXPECT_EQ(log_starting("clk_tick").size(), 1u);
  EXPECT_EQ(last_tick_time, 0x091F);
  spool_count = 1;
  tools.poll_ms = 0;
  timer_passes = 16000;
  pass(timer());
  EXPECT_TRUE(log_starting("clk_tick").empty());
}

}  // namespace
