// What desktrio says, at the menu bar's right end: each line in turn, in the order said,
// once, then printer 0's state again; cut with "..." where the room ends.
#include "app/desk_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/tty_desk_fixture.h"
#include "host/log/log.h"

namespace {

constexpr int64_t shown_us = app_desk_messages::shown_us;
constexpr int64_t crowded_us = app_desk_messages::crowded_us;

// What the right end shows at each time, for lines added at time 0.
struct turn_case {
  const char* what;
  std::vector<std::string> added;
  std::vector<std::pair<int64_t, std::string>> shown;  // from time 0 on, in order
};

TEST(DeskMessages, EachLineHasItsTurnOnceThenTheStateShowsAgain) {
  const turn_case cases[] = {
      {"a line alone shows its whole time",
       {"printer 0 prints to the file a.prn"},
       {{0, "printer 0 prints to the file a.prn"},
        {shown_us - 1, "printer 0 prints to the file a.prn"},
        {shown_us, "state"},
        {2 * shown_us, "state"}}},
      {"a line with another behind it gives way sooner; the last has the whole time",
       {"one", "two", "three"},
       {{0, "one"},
        {crowded_us - 1, "one"},
        {crowded_us, "two"},
        {2 * crowded_us, "three"},
        {2 * crowded_us + shown_us - 1, "three"},
        {2 * crowded_us + shown_us, "state"}}},
      {"blanks and control characters: the line shows clean; one of nothing, not at all",
       {" \t\r", "a\tb\x01 c  \r"},
       {{0, "a b  c"}, {shown_us, "state"}}},
      {"characters the font has show as its own; the others as '?'",
       {"f\xC3\xBCr \xE2\x82\xAC 5"},
       {{0, "f\x81r ? 5"}, {shown_us, "state"}}},
  };
  for (const turn_case& c : cases) {
    app_desk_messages m;
    for (const std::string& line : c.added) m.add(line);
    for (const auto& [at_us, want] : c.shown)
      EXPECT_EQ(m.shown(at_us, "state"), want) << c.what << " at " << at_us;
  }
}

// The alarm's line shows through the alarm's minute, and gives way as any line does when
// another is said meanwhile.
TEST(DeskMessages, TheAlarmShowsThroughItsMinute) {
  constexpr int64_t alarm_us = app_desk_messages::alarm_us;
  app_desk_messages alone;
  alone.add("Alarm 7:30 am", alarm_us);
  EXPECT_EQ(alone.shown(0, "state"), "Alarm 7:30 am");
  EXPECT_EQ(alone.shown(alarm_us - 1, "state"), "Alarm 7:30 am");
  EXPECT_EQ(alone.shown(alarm_us, "state"), "state");

  app_desk_messages crowded;
  crowded.add("Alarm 7:30 am", alarm_us);
  EXPECT_EQ(crowded.shown(0, "state"), "Alarm 7:30 am");
  crowded.add("printer 0 is off line");
  EXPECT_EQ(crowded.shown(crowded_us - 1, "state"), "Alarm 7:30 am");
  EXPECT_EQ(crowded.shown(crowded_us, "state"), "printer 0 is off line");
  EXPECT_EQ(crowded.shown(crowded_us + shown_us, "state"), "state");
}

TEST(DeskMessages, ABurstKeepsTheNewestLinesWaiting) {
  app_desk_messages m;
  const size_t burst = app_desk_messages::waiting_max + 3;
  for (size_t i = 0; i < burst; i++) m.add("line " + std::to_string(i));
  EXPECT_EQ(m.waiting(), app_desk_messages::waiting_max);
  std::vector<std::string> seen;
  for (int64_t t = 0; t < static_cast<int64_t>(burst) * shown_us; t += crowded_us / 2) {
    std::string s = m.shown(t, "state");
    if (s != "state" && (seen.empty() || seen.back() != s)) seen.push_back(s);
  }
  ASSERT_EQ(seen.size(), app_desk_messages::waiting_max);
  EXPECT_EQ(seen.front(), "line 3");
  EXPECT_EQ(seen.back(), "line " + std::to_string(burst - 1));
}

// The whole path on the real desktop: lines said before the desktop and while it runs, on
// other threads too, reach the menu bar of the character grid in order, one at a time, and
// standard error once each.
TEST_F(DeskTest, WhatIsSaidShowsAtTheMenuBarsRightEndInTurn) {
  testing::internal::CaptureStderr();
  log_say("printer 0 prints to the file /tmp/printer.out");
  app_desk_messages messages;
  app_show_messages(*core, messages, [] { return std::string("Printer: test"); });
  const std::string long_line =
      "printer 0: the CUPS job 12 on Desk failed: the server went away while it was sent; its "
      "2048 bytes are kept for the next job";
  std::thread([&] {
    log_say("printer 0: cannot start a CUPS job on Desk");
    log_say(long_line);
  }).join();

  // Time goes on a status check at a time, as it does while desktrio waits; the row is read
  // a while into each turn: the first line's, the second's, the long one's, and a second
  // after the last turn has ended.
  const int64_t t0 = clock.now_us();
  const int64_t times_us[] = {crowded_us / 2, crowded_us * 3 / 2, crowded_us * 2 + shown_us / 2,
                              crowded_us * 2 + shown_us + 1000000};
  std::vector<std::string> rows;
  std::vector<std::function<void(env_core&)>> steps;
  for (int64_t t = env_core::status_check_us; t <= times_us[3]; t += env_core::status_check_us) {
    steps.push_back([&, t](env_core&) { clock.advance_us(t0 + t - clock.now_us()); });
    steps.push_back([](env_core&) {});  // a pass for the status check that is due
    if (std::find(std::begin(times_us), std::end(times_us), t) != std::end(times_us))
      steps.push_back([&](env_core&) { rows.push_back(grid->row_text(0)); });
  }
  run(steps);
  ASSERT_EQ(rows.size(), 4u);
  const std::string &first = rows[0], &second = rows[1], &third = rows[2], &after = rows[3];
  log_set_listener(nullptr);
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_EQ(first.substr(0, 12), "  Desk  File") << first;
  EXPECT_NE(first.find("  printer 0 prints to the file /tmp/printer.out "), std::string::npos)
      << first;
  EXPECT_NE(second.find("  printer 0: cannot start a CUPS job on Desk "), std::string::npos)
      << second;
  EXPECT_EQ(first.find("Printer: test"), std::string::npos) << first;
  // The long line: as much of its start as the room holds, then "...", a cell from the edge.
  EXPECT_EQ(third.substr(0, 12), "  Desk  File") << third;
  const size_t dots = third.rfind("... ");
  ASSERT_EQ(dots, third.size() - 4) << third;
  const size_t start = third.find("printer 0: the CUPS job 12");
  ASSERT_NE(start, std::string::npos) << third;
  EXPECT_EQ(third.substr(start, dots - start), long_line.substr(0, dots - start));
  EXPECT_GT(start, 12u) << "the menus keep their room";
  EXPECT_NE(after.find("Printer: test "), std::string::npos) << after;
  EXPECT_EQ(after.find("printer 0"), std::string::npos) << after;

  EXPECT_EQ(err,
            "desktrio: printer 0 prints to the file /tmp/printer.out\n"
            "desktrio: printer 0: cannot start a CUPS job on Desk\n"
            "desktrio: " +
                long_line + "\n");
}

}  // namespace
