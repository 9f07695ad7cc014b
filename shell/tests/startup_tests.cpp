// Start-up: what the shell asks of the environment and the tools, in which order, and where
// the three windows will open.
#include <gtest/gtest.h>

#include "calc/calc.h"
#include "clock/clock.h"
#include "platform/os.h"
#include "shell/shell.h"
#include "shell/tests/fakes.h"
#include "spooler/spooler.h"

namespace {

// Unlike a fixture for later behaviour, this one leaves acc_startup to the tests, because they
// first set what the environment will answer.
class Startup : public ::testing::Test {
 protected:
  void SetUp() override { fakes_install(); }
  void TearDown() override { fakes_remove(); }
};

TEST_F(Startup, RegistersBuildsAndSettlesInOrder) {
  env.app_id = 7;
  env.planes = 1;
  // All of these start with values that start-up must overwrite, so the zeros checked below prove
  // a reset and not just an untouched global.
  clk_alarm_on = 1, clk_alarm_hour = 13, clk_alarm_minute = 45, clk_field = 5;
  calc_wh = 4, clock_wh = 5, spool_wh = 6, top_wh = 4;
  prn_vector = nullptr;

  acc_startup();

  // The order carries dependencies: the application id from the start call is used for the desk
  // entries, the cell size and plane count must be known before the trees are built, and the key
  // presses come after calc_reset, which would otherwise undo them.
  const std::vector<std::string> expected = {
      "start",
      "cell_size",
      "desk_entry 7 '  Calculator'",
      "desk_entry 7 '  Clock'",
      "desk_entry 7 '  Print Spooler'",
      "win_get 0 4",
      "pointer 0",
      "calc_build_tree",
      "clk_build_tree",
      "spl_build_tree",
      "calc_reset",
      "calc_press 22",
      "calc_press 5",
      "calc_press 22",
      "calc_press 27",
  };
  EXPECT_EQ(log_lines, expected);
  EXPECT_EQ(ap_id, 7);
  EXPECT_EQ(screen_planes, 1);
  EXPECT_EQ(tools.planes_seen, 1) << "the trees are built knowing the plane count";
  EXPECT_EQ(tools.cell_w_seen, 8) << "and the cell size";
  EXPECT_EQ(char_w, 8);
  EXPECT_EQ(char_h, 16);
  EXPECT_EQ(calc_menu_id, 40);
  EXPECT_EQ(clock_menu_id, 41);
  EXPECT_EQ(spool_menu_id, 42);
  EXPECT_EQ(std::vector<int16_t>(desk_area, desk_area + 4),
            (std::vector<int16_t>{0, 19, 640, 381}));
  // The same mask appears as 51 in the wait of each pass.
  EXPECT_EQ(event_mask, 0x33);
  EXPECT_EQ(button_state, 1);
  EXPECT_EQ(clk_alarm_on, 0);
  EXPECT_EQ(clk_alarm_hour, 0);
  EXPECT_EQ(clk_alarm_minute, 0);
  EXPECT_EQ(clk_field, 0);
  EXPECT_EQ(calc_wh, 0);
  EXPECT_EQ(clock_wh, 0);
  EXPECT_EQ(spool_wh, 0);
  EXPECT_EQ(top_wh, 0);
  EXPECT_EQ(prn_vector, &fake_printer) << "the printer vector is saved";
}

TEST_F(Startup, PlacesTheRootsForTheDesktop) {
  // The calculator is centred: (640 - 152) / 2 = 244 and (381 - 208) / 2 = 86. The spooler sits at
  // the bottom, 381 - 288 = 93, and the clock is fixed at 6, 41. On a desktop smaller than the
  // tool the result is negative and still truncates toward zero: (101 - 152) / 2 gives -25, not
  // -26.
  struct place_case {
    int16_t desk[4];
    int16_t calc_x, calc_y, clock_x, clock_y, spool_x, spool_y;
  };
  // Roots: calculator 152 x 208, clock 128 x 39, spooler 160 x 288. The desktop's own x and
  // y are not added; divisions truncate toward zero.
  // clang-format off
  const place_case cases[] = {
    {{0, 19, 640, 381},    244,  86, 6, 41, 6,   93},
    {{0, 19, 641, 382},    244,  87, 6, 41, 6,   94},
    {{32, 40, 1024, 728},  436, 260, 6, 41, 6,  440},
    {{0, 19, 101, 150},    -25, -29, 6, 41, 6, -138},
  };
  // clang-format on
  for (const auto& k : cases) {
    fakes_install();
    for (int i = 0; i < 4; i++) env.desk[i] = k.desk[i];
    acc_startup();
    EXPECT_EQ(calc_tree[0].x, k.calc_x) << k.desk[2];
    EXPECT_EQ(calc_tree[0].y, k.calc_y) << k.desk[3];
    EXPECT_EQ(clock_tree[0].x, k.clock_x);
    EXPECT_EQ(clock_tree[0].y, k.clock_y);
    EXPECT_EQ(spool_tree[0].x, k.spool_x);
    EXPECT_EQ(spool_tree[0].y, k.spool_y) << k.desk[3];
    EXPECT_EQ(calc_tree[0].w, 152) << "placing moves a root, it never resizes it";
    EXPECT_EQ(spool_tree[0].h, 288);
  }
}

TEST_F(Startup, ThePassWaitsForEverythingWithTheClocksTimer) {
  acc_startup();
  // The wait in milliseconds is passed as two 16-bit words, low word first, logged as signed.
  // 60000 does not fit a signed word and shows as 60000 - 65536 = -5536 with high word 0; 0x12345
  // splits into 0x2345 = 9029 and 1. The clock is asked first because its answer is the timeout.
  struct wait_case {
    int32_t poll_ms;
    const char* expected;
  };
  // clang-format off
  const wait_case cases[] = {
    {60000,   "event_multi 51 1 1 1 0 0 0 0 0 0 0 0 0 0 -5536 0"},
    {0,       "event_multi 51 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0"},
    {0x12345, "event_multi 51 1 1 1 0 0 0 0 0 0 0 0 0 0 9029 1"},
  };
  // clang-format on
  for (const auto& k : cases) {
    log_lines.clear();
    tools.poll_ms = k.poll_ms;
    acc_pass();
    EXPECT_EQ(log_lines, (std::vector<std::string>{"clk_poll_time", k.expected}));
  }
}

}  // namespace
