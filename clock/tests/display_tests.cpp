// The clock's display: the fields' forms, the event timer, the tick and the alarm.
#include <gtest/gtest.h>

#include "clock/tests/fake_machine.h"
#include "shell/shell.h"
#include "spooler/spooler.h"

namespace {

// Fixture for tests that compare the text left in the field buffers with the log of what was
// drawn, since a refresher can fill its buffer without anything reaching the screen.
class ClockDisplay : public ClockTest {
 protected:
  // Buffer 3 is left out because it belongs to the blank box; the rest come in the order
  // clk_show_all refreshes them.
  std::vector<std::string> shown() { return {buf(0), buf(1), buf(2), buf(4), buf(5), buf(6)}; }
};

// The cases sit on the edges of the conversions. Hour 0 becomes 12 with am, while 13 becomes 13 -
// 12 = 1 and loses its leading zero, giving " 1" with pm. Minutes and years keep the zero: 2005 -
// 1900 = 105, and 105 % 100 = 5 gives "05".
TEST_F(ClockDisplay, ShowsEachFieldInItsForm) {
  struct form_case {
    date_time now;
    std::vector<std::string> shown;  // hour, minute, am/pm, month, day, year
  };
  // clang-format off
  const form_case cases[] = {
    {{2026,  1,  1,  0,  0, 0, 0}, {"12", "00", "am", " 1", " 1", "26"}},
    {{2026,  1,  1,  9,  5, 0, 0}, {" 9", "05", "am", " 1", " 1", "26"}},
    {{2026,  1,  1, 11, 59, 0, 0}, {"11", "59", "am", " 1", " 1", "26"}},
    {{2026,  1,  1, 12, 30, 0, 0}, {"12", "30", "pm", " 1", " 1", "26"}},
    {{2026,  1,  1, 13,  5, 0, 0}, {" 1", "05", "pm", " 1", " 1", "26"}},
    {{2026,  1,  1, 23, 10, 0, 0}, {"11", "10", "pm", " 1", " 1", "26"}},
    {{1999,  3,  7, 10, 10, 0, 0}, {"10", "10", "am", " 3", " 7", "99"}},
    {{2005, 12, 31, 10, 10, 0, 0}, {"10", "10", "am", "12", "31", "05"}},
    {{2000, 10, 10, 10, 10, 0, 0}, {"10", "10", "am", "10", "10", "00"}},
    {{1980,  1,  1, 10, 10, 0, 0}, {"10", "10", "am", " 1", " 1", "80"}},
  };
  // clang-format on
  for (const form_case& c : cases) {
    os_set(c.now);
    clk_show_all();
    EXPECT_EQ(shown(), c.shown) << c.now.year << "-" << c.now.month << "-" << c.now.day << " "
                                << c.now.hour << ":" << c.now.minute;
  }
}

// Each clip is the root's origin plus the object's own offset. The hour starts at cell 3, so x is
// 40 + 3 * 8 = 64, and its three cells are 24 wide; the date row lies 20 lower. Comparing the
// whole list also fixes the drawing order and rules out extra draws.
TEST_F(ClockDisplay, EachRefresherDrawsItsOwnObjectAlone) {
  clk_show_all();
  // The fields' screen rectangles: the root is at (40, 60).
  EXPECT_EQ(machine_entries("draw "), (std::vector<std::string>{
                                          "draw 5 depth 0 clip 64 60 24 19",
                                          "draw 7 depth 0 clip 96 60 24 19",
                                          "draw 9 depth 0 clip 128 60 24 19",
                                          "draw 13 depth 0 clip 64 80 24 19",
                                          "draw 15 depth 0 clip 96 80 24 19",
                                          "draw 18 depth 0 clip 128 80 24 19",
                                      }));
}

// The refreshers write the buffer before they ask for a redraw, so the text is current even when
// the window handle is 0.
TEST_F(ClockDisplay, AClosedWindowIsNotDrawnButItsFieldsAreKept) {
  clock_wh = 0;
  os_set({2005, 3, 7, 13, 5, 0, 0});
  clk_show_all();
  EXPECT_TRUE(machine_draws().empty());
  EXPECT_EQ(shown(), (std::vector<std::string>{" 1", "05", "pm", " 3", " 7", "05"}));
}

TEST_F(ClockDisplay, ShowFieldRefreshesTheFiveSettableFieldsOnly) {
  for (int obj : {5, 7, 13, 15, 18}) {
    machine_log.clear();
    clk_show_field(static_cast<int16_t>(obj));
    EXPECT_EQ(machine_draws(), std::vector<int>{obj});
  }
  machine_log.clear();
  // The am/pm field, 9, has a refresher but takes no digits, so clk_show_field passes over it. The
  // indices 19 and -1 lie outside the tree and must fall through the switch without reaching
  // clk_redraw, which would index the tree with them.
  for (int obj : {0, 1, 2, 3, 4, 6, 8, 9, 10, 11, 12, 14, 16, 17, 19, -1}) {
    clk_show_field(static_cast<int16_t>(obj));
  }
  EXPECT_TRUE(machine_log.empty());
}

TEST_F(ClockDisplay, AlarmModeShowsTheAlarmTimeAndTheRealDate) {
  clock_tree[clk_obj_mode].spec = clk_alarm_look;
  // The hour and minute here match none of the alarm cases, so a field that read the OS time by
  // mistake would show up.
  os_set({2005, 3, 7, 9, 5, 0, 0});
  struct alarm_case {
    int hour, minute;
    std::vector<std::string> shown;
  };
  // clang-format off
  const alarm_case cases[] = {
    { 0,  0, {"12", "00", "am", " 3", " 7", "05"}},
    { 7, 30, {" 7", "30", "am", " 3", " 7", "05"}},
    {12,  1, {"12", "01", "pm", " 3", " 7", "05"}},
    {19, 30, {" 7", "30", "pm", " 3", " 7", "05"}},
  };
  // clang-format on
  for (const alarm_case& c : cases) {
    clk_alarm_hour = static_cast<int16_t>(c.hour);
    clk_alarm_minute = static_cast<int16_t>(c.minute);
    clk_show_all();
    EXPECT_EQ(shown(), c.shown) << c.hour << ":" << c.minute;
  }
}

// Hundredths are ignored, so the wait is never shorter than the time left: at 59.99 seconds it is
// still (60 - 59) * 1000 = 1000 ms, and the tick lands just after the minute turns, not before it.
TEST_F(ClockDisplay, PollTimeIsTheTimeToTheNextWholeMinute) {
  struct poll_case {
    int second, hundredths, queued;
    int32_t ms;
  };
  // clang-format off
  const poll_case cases[] = {
    { 0, 50, 0, 60000},  // above 32767: it takes the full 32 bits
    { 0,  0, 0, 60000},
    { 1,  0, 0, 59000},
    { 2, 99, 0, 58000},
    {30,  0, 0, 30000},
    {59,  0, 0,  1000},
    {59, 99, 0,  1000},
    {30,  0, 1,     0},  // while files are queued the loop spins to print
    { 0,  0, 12,    0},
  };
  // clang-format on
  for (const poll_case& c : cases) {
    date_time t = os_now();
    t.second = c.second;
    t.hundredths = c.hundredths;
    os_set(t);
    spool_count = static_cast<int16_t>(c.queued);
    EXPECT_EQ(clk_poll_time(), c.ms) << c.second << "." << c.hundredths << " queued " << c.queued;
  }
}

TEST_F(ClockDisplay, TickInTimeModeWaitsHalfASecondThenRefreshesEveryField) {
  // 10:59:59.60: the wait carries the time into the new hour, and the fields show that.
  os_set({2005, 12, 31, 23, 59, 59, 60});
  // Fills the buffers with 11:59 pm, 12/31/05 first. Half a second later it is 0:00:00.10 on 1
  // January 2006, so all six fields must change, and a refresh made before the wait would leave
  // the old text.
  clk_show_all();
  machine_log.clear();
  clk_tick();
  EXPECT_EQ(machine_log.front(), "wait 500");
  EXPECT_EQ(machine_draws(), (std::vector<int>{5, 7, 9, 13, 15, 18}));
  EXPECT_EQ(shown(), (std::vector<std::string>{"12", "00", "am", " 1", " 1", "06"}));
}

TEST_F(ClockDisplay, TickInAlarmModeNeitherWaitsNorRefreshes) {
  os_set({2005, 3, 7, 9, 5, 0, 0});
  clk_show_all();
  // The mode is changed directly in the tree, without clk_input, so the buffers still hold the
  // time-mode text. The OS time and date then move on, and a refresh from either source would
  // alter them.
  clock_tree[clk_obj_mode].spec = clk_alarm_look;
  os_set({2006, 4, 8, 10, 6, 0, 0});
  machine_log.clear();
  clk_tick();
  EXPECT_TRUE(machine_log.empty());
  EXPECT_EQ(shown(), (std::vector<std::string>{" 9", "05", "am", " 3", " 7", "05"}));
}

TEST_F(ClockDisplay, TickWithTheWindowClosedDrawsNothingButChecksTheAlarm) {
  clock_wh = 0;
  clk_alarm_on = 1;
  clk_alarm_hour = 12;
  clk_alarm_minute = 0;
  clk_tick();
  // The expected log is the bells alone, so a closed window also skips the half-second wait. No
  // time is set here: the test relies on the fixture's clock starting within the minute 12:00.
  EXPECT_EQ(machine_log, std::vector<std::string>(5, "bell"));
}

TEST_F(ClockDisplay, AlarmRingsFiveBellsAtEveryTickInItsMinute) {
  struct ring_case {
    int on, alarm_hour, alarm_minute, hour, minute, second;
    int bells;
  };
  // clang-format off
  const ring_case cases[] = {
    {1,  7, 30,  7, 30,  0, 5},
    {1,  7, 30,  7, 30, 59, 5},
    {1,  7, 30,  7, 29, 59, 0},
    {1,  7, 30,  7, 31,  0, 0},
    {1,  7, 30, 19, 30,  0, 0},  // the hour is matched in 24-hour form
    {1, 19, 30, 19, 30, 10, 5},
    {1,  0,  0,  0,  0,  0, 5},
    {0,  7, 30,  7, 30,  0, 0},  // off
  };
  // clang-format on
  for (int open : {0, 4}) {
    for (const ring_case& c : cases) {
      clock_wh = static_cast<int16_t>(open);
      clk_alarm_on = static_cast<int16_t>(c.on);
      clk_alarm_hour = static_cast<int16_t>(c.alarm_hour);
      clk_alarm_minute = static_cast<int16_t>(c.alarm_minute);
      at(c.hour, c.minute, c.second);
      // Bells are counted apart from the log because an open window also logs its wait and its
      // draws.
      dos_bells = 0;
      clk_tick();
      EXPECT_EQ(dos_bells, c.bells)
          << "window " << open << ", alarm " << c.on << " " << c.alarm_hour << ":" << c.alarm_minute
          << " at " << c.hour << ":" << c.minute << ":" << c.second;
      // Ringing must not switch the alarm off, or it would not ring at the next tick or the next
      // day.
      EXPECT_EQ(clk_alarm_on, c.on);
    }
  }
}

TEST_F(ClockDisplay, AlarmRingsAgainAtEachTickOfItsMinuteAndThenStops) {
  // With the window closed the tick does not wait, so the clock moves by exactly the 20 seconds
  // added after each tick.
  clock_wh = 0;
  clk_alarm_on = 1;
  clk_alarm_hour = 7;
  clk_alarm_minute = 30;
  at(7, 29, 58);
  int rung[5];
  for (int& r : rung) {
    dos_bells = 0;
    clk_tick();
    r = dos_bells;
    machine_advance_ms(20000);
  }
  // 7:29:58, 7:30:18, 7:30:38, 7:30:58, 7:31:18.
  EXPECT_EQ(std::vector<int>(rung, rung + 5), (std::vector<int>{0, 5, 5, 5, 0}));
}

}  // namespace
