// Setting the clock through clk_input: fields, digits, am and pm, the two switches.
#include <gtest/gtest.h>

#include <cstring>

#include "clock/tests/fake_machine.h"
#include "shell/shell.h"

namespace {

// Gives the index in clk_bufs of a settable field's text: the hour, minute, month and day by their
// object numbers, and the year (object 18) for the rest.
int buffer_of(int field) {
  switch (field) {
    case 5:
      return 0;
    case 7:
      return 1;
    case 13:
      return 4;
    case 15:
      return 5;
    default:
      return 6;
  }
}

class ClockSetting : public ClockTest {
 protected:
  // Tests start at 15:20 on 2026-03-10, an afternoon, so an hour typed without touching am/pm
  // lands in the second half of the day.
  void SetUp() override {
    ClockTest::SetUp();
    now({2026, 3, 10, 15, 20, 0, 0});
  }
  // The OS's clock set and the panel showing it; the log empty.
  void now(const date_time& t) {
    os_set(t);
    // Needed because os_set alone leaves the old text in the buffers, and a typed first digit is
    // combined with whatever second digit the buffer holds.
    clk_show_all();
    machine_log.clear();
  }
  bool alarm_mode() { return clock_tree[clk_obj_mode].spec == clk_alarm_look; }
};

// Seconds and hundredths are left out, as no field on the panel sets them.
bool same(const date_time& a, const date_time& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute;
}

std::vector<std::string> none() { return {}; }

// Values are refused in two places. An hour of 13 or 00 and a minute of 60 never reach the OS, so
// os_call is empty; a bad month or day is passed on and the OS refuses it. Typed hours stay in the
// current half of the day: "05" at 15:20 becomes 17:20, and "12" at 9:20 becomes 00:20. Two-digit
// years split at 84: "84" gives 1984 and "83" gives 2083. For minute 60 at 15:25, the 6 replaces
// the tens digit of "25", so "65" is left showing.
TEST_F(ClockSetting, EachFieldTakesTwoDigitsOrRefusesThemWithOneBell) {
  struct field_case {
    const char* what;
    date_time before;
    int field;
    const char* digits;
    date_time after;
    const char* os_call;  // the one setting the OS was asked for, "" for none
    const char* shown;    // the field afterwards
  };
  // A refused value rings once and leaves the typed first digit beside the old second one.
  // clang-format off
  const field_case cases[] = {
    {"noon",            {2026, 3, 10, 15, 20, 0, 0},  5, "12", {2026,  3, 10, 12, 20, 0, 0}, "set time 12:20 ok",           "12"},
    {"midnight",        {2026, 3, 10,  9, 20, 0, 0},  5, "12", {2026,  3, 10,  0, 20, 0, 0}, "set time 00:20 ok",           "12"},
    {"afternoon",       {2026, 3, 10, 15, 20, 0, 0},  5, "05", {2026,  3, 10, 17, 20, 0, 0}, "set time 17:20 ok",           " 5"},
    {"morning",         {2026, 3, 10,  9, 20, 0, 0},  5, "11", {2026,  3, 10, 11, 20, 0, 0}, "set time 11:20 ok",           "11"},
    {"after midnight",  {2026, 3, 10,  0, 20, 0, 0},  5, "01", {2026,  3, 10,  1, 20, 0, 0}, "set time 01:20 ok",           " 1"},
    {"after noon",      {2026, 3, 10, 12, 20, 0, 0},  5, "01", {2026,  3, 10, 13, 20, 0, 0}, "set time 13:20 ok",           " 1"},
    {"hour 13",         {2026, 3, 10, 15, 20, 0, 0},  5, "13", {2026,  3, 10, 15, 20, 0, 0}, "",                            "13"},
    {"hour 00",         {2026, 3, 10, 15, 20, 0, 0},  5, "00", {2026,  3, 10, 15, 20, 0, 0}, "",                            "03"},
    {"minute 45",       {2026, 3, 10, 15, 20, 0, 0},  7, "45", {2026,  3, 10, 15, 45, 0, 0}, "set time 15:45 ok",           "45"},
    {"minute 00",       {2026, 3, 10, 15, 20, 0, 0},  7, "00", {2026,  3, 10, 15,  0, 0, 0}, "set time 15:00 ok",           "00"},
    {"minute 60",       {2026, 3, 10, 15, 25, 0, 0},  7, "60", {2026,  3, 10, 15, 25, 0, 0}, "",                            "65"},
    {"month 12",        {2026, 3, 10, 15, 20, 0, 0}, 13, "12", {2026, 12, 10, 15, 20, 0, 0}, "set date 2026-12-10 ok",      "12"},
    {"month 13",        {2026, 3, 10, 15, 20, 0, 0}, 13, "13", {2026,  3, 10, 15, 20, 0, 0}, "set date 2026-13-10 refused", "13"},
    {"month 00",        {2026, 3, 10, 15, 20, 0, 0}, 13, "00", {2026,  3, 10, 15, 20, 0, 0}, "set date 2026-00-10 refused", "03"},
    {"day 31 of March", {2026, 3, 10, 15, 20, 0, 0}, 15, "31", {2026,  3, 31, 15, 20, 0, 0}, "set date 2026-03-31 ok",      "31"},
    {"day 31 of April", {2026, 4, 12, 15, 20, 0, 0}, 15, "31", {2026,  4, 12, 15, 20, 0, 0}, "set date 2026-04-31 refused", "32"},
    {"Feb 29, leap",    {2024, 2, 10, 15, 20, 0, 0}, 15, "29", {2024,  2, 29, 15, 20, 0, 0}, "set date 2024-02-29 ok",      "29"},
    {"day 00",          {2026, 3, 10, 15, 20, 0, 0}, 15, "00", {2026,  3, 10, 15, 20, 0, 0}, "set date 2026-03-00 refused", "00"},
    {"year 84",         {2026, 3, 10, 15, 20, 0, 0}, 18, "84", {1984,  3, 10, 15, 20, 0, 0}, "set date 1984-03-10 ok",      "84"},
    {"year 83",         {2026, 3, 10, 15, 20, 0, 0}, 18, "83", {2083,  3, 10, 15, 20, 0, 0}, "set date 2083-03-10 ok",      "83"},
    {"year 05",         {2026, 3, 10, 15, 20, 0, 0}, 18, "05", {2005,  3, 10, 15, 20, 0, 0}, "set date 2005-03-10 ok",      "05"},
    {"year 00",         {2026, 3, 10, 15, 20, 0, 0}, 18, "00", {2000,  3, 10, 15, 20, 0, 0}, "set date 2000-03-10 ok",      "00"},
    {"year 99",         {2026, 3, 10, 15, 20, 0, 0}, 18, "99", {1999,  3, 10, 15, 20, 0, 0}, "set date 1999-03-10 ok",      "99"},
    {"no Feb 29",       {2024, 2, 29, 15, 20, 0, 0}, 18, "25", {2024,  2, 29, 15, 20, 0, 0}, "set date 2025-02-29 refused", "24"},
  };
  // clang-format on
  for (const field_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Gives each case a machine of its own, with no field chosen, no digit pending and the bell
    // count at 0; otherwise a refused case would add its bell to the next one's count.
    start(1);
    now(c.before);
    click(c.field);
    EXPECT_EQ(clk_field, c.field);
    // One entry only: with nothing else selected, choosing a field deselects nothing first.
    EXPECT_EQ(machine_log, std::vector<std::string>{"state " + std::to_string(c.field) + " 1"});
    type(c.digits);
    EXPECT_TRUE(same(os_now(), c.after))
        << os_now().year << "-" << os_now().month << "-" << os_now().day << " " << os_now().hour
        << ":" << os_now().minute;
    EXPECT_EQ(machine_entries("set "), c.os_call[0] ? std::vector<std::string>{c.os_call} : none());
    // An empty os_call does not end in " ok" either, so values stopped before the OS count as
    // refused along with those the OS turned down.
    bool taken = std::string(c.os_call).ends_with(" ok");
    EXPECT_EQ(dos_bells, taken ? 0 : 1);
    // Deselected either way; refreshed only when taken.
    EXPECT_EQ(clock_tree[c.field].state, 0);
    EXPECT_EQ(machine_draws(), taken ? std::vector<int>{c.field} : std::vector<int>{});
    EXPECT_EQ(buf(buffer_of(c.field)), c.shown);
    EXPECT_EQ(clk_digit_phase, 0);
  }
}

// At 15:20 the minute reads "20"; the 4 goes straight into the buffer as "40", but no draw is
// asked for and the OS is not called until the second digit. The field stays selected and
// clk_digit_phase becomes 1.
TEST_F(ClockSetting, TheFirstDigitIsKeptAndNotDrawn) {
  click(clk_obj_minute);
  machine_log.clear();
  EXPECT_EQ(clk_input('4'), 0);
  EXPECT_TRUE(machine_log.empty());
  EXPECT_EQ(buf(1), "40");
  EXPECT_EQ(clock_tree[clk_obj_minute].state, state_selected);
  EXPECT_EQ(clk_digit_phase, 1);
}

// Had the second click started the entry again, the 5 would count as a first digit and the minute
// would still be 20.
TEST_F(ClockSetting, ClickingTheSameFieldAgainKeepsTheDigit) {
  click(clk_obj_minute);
  type("4");
  click(clk_obj_minute);  // the shell has deselected it while tracking the click
  type("5");
  EXPECT_EQ(os_now().minute, 45);
  EXPECT_EQ(dos_bells, 0);
}

// The pending 4 is dropped when the hour is chosen, so the minute stays 20. The hour then needs
// both of its digits: "11" in the afternoon makes 23.
TEST_F(ClockSetting, ChoosingAnotherFieldStartsAfresh) {
  click(clk_obj_minute);
  type("4");
  click(clk_obj_hour);
  EXPECT_EQ(clock_tree[clk_obj_minute].state, 0);
  EXPECT_EQ(clock_tree[clk_obj_hour].state, state_selected);
  type("1");
  EXPECT_EQ(os_now().hour, 15);  // only the first digit so far
  type("1");
  EXPECT_EQ(os_now().hour, 23);
  EXPECT_EQ(os_now().minute, 20);
}

// Keys and object numbers share one code space in clk_input: Return is 13, which is also the
// month's object. Without a click there is no shell to clear the old highlight, so clk_input must
// deselect the hour itself.
TEST_F(ClockSetting, AKeyChoosingAnotherFieldStartsAfreshToo) {
  click(clk_obj_hour);
  type("1");
  clk_input(13);  // Return: the month, no click to deselect the hour first
  EXPECT_EQ(clk_field, clk_obj_month);
  EXPECT_EQ(clock_tree[clk_obj_hour].state, 0);
  EXPECT_EQ(clock_tree[clk_obj_month].state, state_selected);
  type("06");
  EXPECT_EQ(os_now().month, 6);
  EXPECT_EQ(os_now().hour, 15);
}

// The first digit lives only in the field's buffer, while clk_digit_phase survives the refresh. So
// the 4 makes "40", the tick puts back "20", and the 5 completes "25", which is a valid minute and
// is set without a bell.
TEST_F(ClockSetting, ARefreshBetweenTheDigitsRewritesTheFirst) {
  click(clk_obj_minute);
  type("4");
  clk_tick();  // 15:20: the minute shows 20 again
  type("5");
  EXPECT_EQ(os_now().minute, 25);
  EXPECT_EQ(dos_bells, 0);
}

// The buffer goes from " 9" to "19", back to " 9" on the refresh, and then to " 1". A blank in the
// tens place is not read as 0, so the entry is refused before the OS is asked, and the hour stays
// 9.
TEST_F(ClockSetting, ABlankTensDigitAfterARefreshIsRefused) {
  now({2026, 3, 10, 9, 20, 0, 0});
  click(clk_obj_hour);
  type("1");
  clk_show_hour();  // as after a redraw of the window: " 9"
  type("1");
  EXPECT_EQ(dos_bells, 1);
  EXPECT_EQ(os_now().hour, 9);
  EXPECT_TRUE(machine_entries("set ").empty());
}

TEST_F(ClockSetting, ABlankTensDigitIsRefusedInTheDateFieldsToo) {
  for (int field : {13, 15}) {
    now({2026, 3, 7, 9, 20, 0, 0});
    // Counted afresh for each field, since both passes share one machine.
    dos_bells = 0;
    click(field);
    type("1");
    now({2026, 3, 7, 9, 20, 0, 0});  // " 3" and " 7" again
    type("2");
    EXPECT_EQ(dos_bells, 1) << field;
    EXPECT_TRUE(same(os_now(), {2026, 3, 7, 9, 20, 0, 0})) << field;
  }
}

// Finishing an entry deselects the field but leaves clk_field on it, so "07" sets the minute again
// without another click.
TEST_F(ClockSetting, FurtherDigitsStillGoToTheLastFieldChosen) {
  click(clk_obj_minute);
  type("45");
  type("07");
  EXPECT_EQ(os_now().minute, 7);
  EXPECT_EQ(clock_tree[clk_obj_minute].state, 0);
}

// What a digit does before any field has been chosen.
TEST_F(ClockSetting, ADigitBeforeAnyFieldRingsOnceAndChangesNothing) {
  // Room for all seven text buffers at four bytes each, so the comparison below also covers the
  // bytes after the two shown characters.
  char before[7][4];
  std::memcpy(before, clk_bufs, sizeof before);
  EXPECT_EQ(clk_input('7'), 0);
  EXPECT_EQ(machine_log, std::vector<std::string>{"bell"});
  EXPECT_EQ(std::memcmp(before, clk_bufs, sizeof before), 0);
  EXPECT_EQ(clk_field, 0);
  EXPECT_EQ(clk_digit_phase, 0);
  // Object 11, the alarm switch, is the exception: on the one-plane screen built by SetUp, an
  // alarm that is off shows as the disabled state, 8.
  for (int i = 0; i < clock_objects; i++) EXPECT_EQ(clock_tree[i].state, i == 11 ? 8 : 0) << i;
  // A field chosen afterwards starts from its first digit.
  click(clk_obj_minute);
  // Both digits count because the rejected 7 left the phase at 0; the single bell expected below
  // is still the one from that 7.
  type("35");
  EXPECT_EQ(os_now().minute, 35);
  EXPECT_EQ(dos_bells, 1);
}

// A flip moves the hour by 12 within the same day: 15 becomes 3, and 0 becomes 12. On a 12-hour
// display both hours read the same, so only the am/pm field, object 9, needs drawing.
TEST_F(ClockSetting, TabSwitchesAmAndPm) {
  struct flip_case {
    int hour;
    int after;
    const char* shown;
  };
  // clang-format off
  const flip_case cases[] = {
    {15,  3, "am"},
    { 3, 15, "pm"},
    { 0, 12, "pm"},
    {12,  0, "am"},
    {23, 11, "am"},
  };
  // clang-format on
  for (const flip_case& c : cases) {
    now({2026, 3, 10, c.hour, 20, 0, 0});
    std::string hour_before = buf(0);
    EXPECT_EQ(clk_input(9), 0);
    EXPECT_EQ(os_now().hour, c.after) << c.hour;
    EXPECT_EQ(buf(2), c.shown) << c.hour;
    EXPECT_EQ(buf(0), hour_before) << c.hour;
    EXPECT_EQ(machine_draws(), std::vector<int>{9}) << c.hour;  // the hour is not redrawn
  }
}

// The direction of the flip follows the text shown, not the OS's hour. The panel still says am, so
// 12 is added to 14 and the OS is asked for 26:20, which it refuses. Unlike a refused digit entry,
// this rings no bell, but the field is still refreshed.
TEST_F(ClockSetting, AStaleAmPmFieldLetsTheOsRefuseTheFlipSilently) {
  now({2026, 3, 10, 9, 20, 0, 0});      // shows am
  os_set({2026, 3, 10, 14, 20, 0, 0});  // the afternoon came without a refresh
  clk_input(9);
  EXPECT_EQ(machine_entries("set "), std::vector<std::string>{"set time 26:20 refused"});
  EXPECT_EQ(os_now().hour, 14);
  EXPECT_EQ(dos_bells, 0);
  EXPECT_EQ(buf(2), "pm");  // and the field is current again
}

// Switching mode redraws the mode object and the three time fields (3, 5, 7, 9) and leaves the
// date alone. The stored alarm of 19:05 reads " 705pm", and switching back reads the OS's 15:20
// again.
TEST_F(ClockSetting, ModeSwitchShowsTheAlarmTimeAndBack) {
  clk_alarm_hour = 19;
  clk_alarm_minute = 5;
  clk_input(clk_obj_mode);
  EXPECT_TRUE(alarm_mode());
  EXPECT_EQ(machine_draws(), (std::vector<int>{3, 5, 7, 9}));
  EXPECT_EQ(buf(0) + buf(1) + buf(2), " 705pm");
  machine_log.clear();
  clk_input(clk_obj_mode);
  EXPECT_EQ(clock_tree[clk_obj_mode].spec, clk_time_look);
  EXPECT_EQ(machine_draws(), (std::vector<int>{3, 5, 7, 9}));
  EXPECT_EQ(buf(0) + buf(1) + buf(2), " 320pm");
}

// An alarm of 0:00 shows as "1200am". Typing "07" therefore gives 7 in the morning, and the am/pm
// flip moves it to 19 without calling the OS.
TEST_F(ClockSetting, AlarmModeSetsTheAlarmWithPmAndTheRealDate) {
  clk_input(clk_obj_mode);
  EXPECT_EQ(buf(0) + buf(1) + buf(2), "1200am");
  click(clk_obj_hour);
  type("07");
  click(clk_obj_minute);
  type("30");
  clk_input(9);
  EXPECT_EQ(clk_alarm_hour, 19);
  EXPECT_EQ(clk_alarm_minute, 30);
  EXPECT_EQ(buf(0) + buf(1) + buf(2), " 730pm");
  // The time is left alone; the date fields set the real date.
  EXPECT_TRUE(machine_entries("set ").empty());
  // The month again, by its object number: the date fields have no alarm counterpart, so they act
  // on the OS's date in this mode too.
  clk_input(13);
  type("06");
  EXPECT_EQ(machine_entries("set "), std::vector<std::string>{"set date 2026-06-10 ok"});
  EXPECT_EQ(os_now().hour, 15);
  EXPECT_EQ(os_now().minute, 20);
  EXPECT_EQ(dos_bells, 0);
}

TEST_F(ClockSetting, AlarmHourKeepsTheAlarmsHalfOfTheDay) {
  clk_input(clk_obj_mode);
  // Stored without a refresh, so the panel still reads am. The typed "12" nevertheless becomes
  // noon rather than 0, which shows that the half of the day is taken from the stored hour and not
  // from the text.
  clk_alarm_hour = 19;
  click(clk_obj_hour);
  type("12");
  EXPECT_EQ(clk_alarm_hour, 12);
  clk_input(9);
  EXPECT_EQ(clk_alarm_hour, 0);
  click(clk_obj_hour);
  // Alarm values pass the same range checks as the time: 13 and, further down, 60 each ring once
  // and leave the stored alarm as it was.
  type("13");
  EXPECT_EQ(clk_alarm_hour, 0);
  EXPECT_EQ(dos_bells, 1);
  click(clk_obj_minute);
  type("60");
  EXPECT_EQ(clk_alarm_minute, 0);
  EXPECT_EQ(dos_bells, 2);
}

// With three planes or more the switch shows its setting by colour, 0x1270 for on and 0x1170 for
// off, and its state stays 0. With fewer planes the look word is fixed and off is shown by
// state_disabled instead.
TEST_F(ClockSetting, TheAlarmSwitchInEachColourVariant) {
  for (int planes : {1, 2, 3, 4}) {
    SCOPED_TRACE("planes " + std::to_string(planes));
    start(planes);
    bool colour = planes >= 3;
    xol_object& sw = clock_tree[clk_obj_alarm];
    // On, off and on again, from the off that start leaves. The object's state is 0 before every
    // click, so the outcome has to follow clk_alarm_on and not the state found there.
    for (int on : {1, 0, 1}) {
      machine_log.clear();
      clock_tree[clk_obj_alarm].state = 0;  // as the shell leaves a clicked object
      EXPECT_EQ(clk_input(clk_obj_alarm), 0);
      EXPECT_EQ(clk_alarm_on, on);
      if (colour) {
        EXPECT_EQ(sw.spec, look_word(11, 0, on ? 0x1270 : 0x1170));
        EXPECT_EQ(sw.state, 0);
      } else {
        EXPECT_EQ(sw.spec, look_word(11, 0, 0x1100));
        EXPECT_EQ(sw.state, on ? 0 : state_disabled);
      }
      EXPECT_EQ(machine_draws(), std::vector<int>{11});
    }
  }
}

// The list holds the object numbers that are neither fields nor switches, 19 just past the last
// object, and 47 and 58, the codes on either side of '0' to '9'. Negative and large codes must be
// ignored as well.
TEST_F(ClockSetting, OtherCodesDoNothing) {
  for (int code : {0,  1,  2,  4,  6,        8,        10,  12,  14, 16,  17,
                   19, 32, 47, 58, int{'a'}, int{'P'}, 127, 255, -1, 1000}) {
    EXPECT_EQ(clk_input(static_cast<int16_t>(code)), 0);
    // The log is not emptied between codes, so an entry made by one code also fails those after
    // it.
    EXPECT_TRUE(machine_log.empty()) << code;
  }
  EXPECT_EQ(clk_field, 0);
  EXPECT_EQ(clk_alarm_on, 0);
  EXPECT_EQ(clock_tree[clk_obj_mode].spec, clk_time_look);
}

// Two fields are marked selected directly, more than clicking would leave. clk_select clears both
// in index order before selecting the year, makes no call for objects that were not selected, and
// drops the pending digit.
TEST_F(ClockSetting, SelectDeselectsWhateverIsSelected) {
  clk_set_state(7, state_selected);
  clk_set_state(13, state_selected);
  clk_digit_phase = 1;
  machine_log.clear();
  clk_select(clk_obj_year);
  EXPECT_EQ(machine_log, (std::vector<std::string>{"state 7 0", "state 13 0", "state 18 1"}));
  EXPECT_EQ(clk_digit_phase, 0);
}

TEST_F(ClockSetting, SetStateClipsToTheWholePanel) {
  // Object 15 lies at (56, 20) in the panel of 128 x 39 at (40, 60).
  clk_set_state(15, 1);
  EXPECT_EQ(clock_tree[15].state, 1);
  EXPECT_EQ(machine_log, std::vector<std::string>{"state 15 1"});
  // The clip starts at the object, 40 + 56 = 96 and 60 + 20 = 80, but has the panel's size of 128
  // x 39 and not the object's 24 x 19.
  EXPECT_EQ(std::vector<int>(state_clip, state_clip + 4), (std::vector<int>{96, 80, 128, 39}));
}

// Sets 7:30, flips it to pm, turns the alarm on and returns to time mode, so the stored alarm of
// 19:30 must work while the panel shows the time. A tick at 19:29:58 stays silent, and one at
// 19:30:00 rings five bells.
TEST_F(ClockSetting, AnAlarmSetOnThePanelRingsInItsMinute) {
  clk_input(clk_obj_mode);
  click(clk_obj_hour);
  type("07");
  click(clk_obj_minute);
  type("30");
  clk_input(9);
  click(clk_obj_alarm);
  clk_input(clk_obj_mode);
  EXPECT_EQ(clk_alarm_on, 1);
  now({2026, 3, 10, 19, 29, 58, 0});
  // Clears the count so that the totals below come from the ticks alone.
  dos_bells = 0;
  clk_tick();
  EXPECT_EQ(dos_bells, 0);
  EXPECT_EQ(buf(0) + buf(1) + buf(2), " 729pm");
  now({2026, 3, 10, 19, 30, 0, 0});
  clk_tick();
  EXPECT_EQ(dos_bells, 5);
  EXPECT_EQ(buf(0) + buf(1) + buf(2), " 730pm");
}

}  // namespace
