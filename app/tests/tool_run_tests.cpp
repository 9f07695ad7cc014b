// The calculator and the clock worked as a person would: desktrio run headless on scripts
// that open them from the desk menu, type and click their keys and fields, and let virtual
// time pass; what they show is read back with `show` and compared as snapshots.
#include <string>

#include "app/tests/desktrio_run.h"

namespace {

// Builds the exact line that `show calc` prints, newline included, so an expected output is these
// lines joined in the order of the script's `show` commands. For example, display 50 with memory
// on gives calc display="50" memory=on. The display goes in as it stands, so a caller passes a
// leading point or minus sign just as it is shown.
std::string calc_line(const std::string& display, bool memory) {
  return "calc display=\"" + display + "\" memory=" + (memory ? "on" : "off") + "\n";
}

// One run carries the calculator's state from each step to the next: a step put in the middle can
// change what all later lines must show. Each `show calc` in the script needs its own calc_line
// below, in the same order.
TEST_F(Desktrio, CalculatorByKeysAndClicks) {
  run_result r =
      run("menu Calculator\n"
          "show calc\n"
          "# chained from left to right\n"
          "type 5+3*2=\n"
          "show calc\n"
          "# C 1 / 3 = by the mouse: thirteen digits, cut\n"
          "click calc 3\n"
          "click calc 17\n"
          "click calc 10\n"
          "click calc 19\n"
          "click calc 27\n"
          "show calc\n"
          "# a digit after equals starts anew; the sign-change key by the mouse changes the\n"
          "# result, which goes on as the first operand\n"
          "type 2/3=\n"
          "show calc\n"
          "click calc 4\n"
          "show calc\n"
          "type *3=\n"
          "show calc\n"
          "type 1/0=\n"
          "show calc\n"
          "type 3+1=\n"
          "show calc\n"
          "# E then C is clear entry\n"
          "type 5+3ec4=\n"
          "show calc\n"
          "# the memory: M then + is M+, a click on M- takes the number away\n"
          "type 7m+\n"
          "show calc\n"
          "type c12.5*4=\n"
          "show calc\n"
          "type mr\n"
          "show calc\n"
          "type 3\n"
          "click calc 21\n"
          "type mr\n"
          "show calc\n"
          "type mc\n"
          "show calc\n"
          "type mr\n"
          "show calc\n"
          "# closing the window resets the calculator, memory and all\n"
          "type 9m+\n"
          "close calc\n"
          "menu Calculator\n"
          "show calc\n"
          "type mr\n"
          "show calc\n");
  EXPECT_EQ(r.code, 0) << r.err;
  // Worked through: 5+3 is 8, times 2 is 16, where precedence would give 11. Three times the
  // thirteen digits shown for -2/3 would be -1.9999999999998, yet -2 must appear. After the error
  // a digit alone starts a new sum. In 5+3ec4= the 3 is dropped and the 5 kept, giving 9. Memory
  // holds 7 through the c and the 50, then 7-3 leaves 4; mc turns the indicator off but leaves 4
  // on the display, and the next mr brings 0. After reopening, the 9 put in memory must be gone.
  EXPECT_EQ(r.out, calc_line("0", false) + calc_line("16", false) +
                       calc_line(".3333333333333", false) + calc_line(".6666666666666", false) +
                       calc_line("-.6666666666666", false) + calc_line("-2", false) +
                       calc_line("error", false) + calc_line("4", false) + calc_line("9", false) +
                       calc_line("7", true) + calc_line("50", true) + calc_line("7", true) +
                       calc_line("4", true) + calc_line("4", false) + calc_line("0", false) +
                       calc_line("0", false) + calc_line("0", false));
}

// The c clears the 7 from the display but not from memory, so the picture has both the result 50
// and the indicator.
TEST_F(Desktrio, SnapshotOfTheCalculatorWithAResultAndTheMemoryIndicator) {
  const std::string script =
      "menu Calculator\n"
      "type 7\n"
      "click calc 16\n"
      "type c12.5*4=\n"
      "show calc\n"
      "snapshot calc.png calc\n";
  // Each variant is a run of its own from a fresh start. Both write the same snapshot name, so the
  // image is compared before the next run. The variant is made a std::string because == on two
  // char pointers would compare addresses, not text.
  for (const char* variant : {"colour", "mono"}) {
    run_result r = run(script, std::string(variant) == "mono" ? "--mono" : "");
    // A failed run may leave no picture to compare, so this ends the test instead of going on.
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, calc_line("50", true)) << variant;
    expect_image("calc.png", std::string("calc-memory-") + variant + ".png");
  }
}

// The clock set by clicks and keys to 9:45 am on 7/4/99, an alarm at 9:47 am switched on,
// then time let pass into the alarm minute and beyond.
const char* const clock_setting =
    "menu Clock\n"
    "# the hour in the afternoon stays in the afternoon; Tab makes it morning\n"
    "click clock 5\n"
    "type 09\n"
    "show clock\n"
    "key Tab\n"
    "click clock 7\n"
    "type 45\n"
    "# Return chooses the month\n"
    "key Return\n"
    "type 07\n"
    "click clock 15\n"
    "type 04\n"
    "click clock 18\n"
    "type 99\n"
    "show clock\n"
    "# the alarm: the mode switch, its hour and minute, back to the time, the switch on\n"
    "click clock 3\n"
    "click clock 5\n"
    "type 09\n"
    "click clock 7\n"
    "type 47\n"
    "show clock\n"
    "click clock 3\n"
    "click clock 11\n"
    "show clock\n";

// Builds the line `show clock` prints. Values go in just as displayed: hour, month and day below
// ten have a leading blank, while the minute is "00" with zeros. In alarm mode the hour and minute
// are the alarm's, and the date stays that of the clock.
std::string clock_line(const char* hour, const char* minute, const char* ampm, const char* month,
                       const char* day, const char* year, const char* mode, const char* alarm) {
  return std::string("clock hour=\"") + hour + "\" minute=\"" + minute + "\" ampm=\"" + ampm +
         "\" month=\"" + month + "\" day=\"" + day + "\" year=\"" + year + "\" mode=" + mode +
         " alarm=" + alarm + "\n";
}

// The front end hears once a minute that the alarm rang, with its time: not for the second
// ringing in the same minute, again the next day, never for a bell of a refused value.
TEST_F(Desktrio, TheFrontEndIsToldOnceWhenTheAlarmRings) {
  // The waits count from 9:45: 61 seconds lead to 9:46:01 and 60 more to 9:47:01, where the alarm
  // has rung. The key typed then rings five more bells but adds no alarm. The refused minute 99
  // adds one bell, and a full day later the second alarm is listed.
  run_result r = run(std::string(clock_setting) +
                     "wait 61000\n"
                     "show alarms\n"
                     "wait 60000\n"
                     "show bells\n"
                     "show alarms\n"
                     "menu Calculator\n"
                     "type 1\n"
                     "show bells\n"
                     "show alarms\n"
                     "menu Clock\n"
                     "click clock 7\n"
                     "type 99\n"
                     "show bells\n"
                     "wait 86400000\n"
                     "show alarms\n");
  EXPECT_EQ(r.code, 0) << r.err;
  // Drops the clock lines that the shared setting script prints first. Were "alarms 0" not in the
  // output, substr would throw and the test would fail here.
  std::string out = r.out.substr(r.out.find("alarms 0"));
  EXPECT_EQ(out,
            "alarms 0\n"
            "bells 5\n"
            "alarms 1 \"Alarm 9:47 am\"\n"
            "bells 10\n"
            "alarms 1 \"Alarm 9:47 am\"\n"
            "bells 11\n"
            "alarms 2 \"Alarm 9:47 am\" \"Alarm 9:47 am\"\n");
}

// The waits add up to 183 seconds by 9:48:03; 86340000 ms is a day less one minute, so the next
// stop is 9:47:03 the day after, past the whole minute that rings.
TEST_F(Desktrio, ClockSetByKeysAndClicksRingsItsAlarm) {
  run_result r = run(std::string(clock_setting) +
                     "# 9:46: no bell yet\n"
                     "wait 61000\n"
                     "show bells\n"
                     "# 9:47: the tick at the whole minute rings five bells\n"
                     "wait 60000\n"
                     "show clock\n"
                     "show bells\n"
                     "# a calculator key in the first two seconds of the minute ticks the clock\n"
                     "# again, and that tick rings five more; later in the minute none does\n"
                     "menu Calculator\n"
                     "type 1\n"
                     "show bells\n"
                     "wait 2000\n"
                     "type 2\n"
                     "show bells\n"
                     "show calc\n"
                     "# 9:48: out of the alarm minute\n"
                     "wait 60000\n"
                     "show clock\n"
                     "show bells\n"
                     "# the next day at 9:47 it rings again\n"
                     "wait 86340000\n"
                     "show clock\n"
                     "show bells\n"
                     "# switched off, it rings no more\n"
                     "menu Clock\n"
                     "click clock 11\n"
                     "wait 86400000\n"
                     "show clock\n"
                     "show bells\n");
  EXPECT_EQ(r.code, 0) << r.err;
  // Typing 09 while the clock stands in the afternoon gives 9 pm, and only Tab makes it am. The
  // display 12 shows that both calculator keys arrived, though only the first rang bells. With the
  // alarm off, the last day passes 9:47 and the count stays at 15.
  EXPECT_EQ(r.out, clock_line(" 9", "00", "pm", " 1", " 1", "26", "time", "off") +
                       clock_line(" 9", "45", "am", " 7", " 4", "99", "time", "off") +
                       clock_line(" 9", "47", "am", " 7", " 4", "99", "alarm", "off") +
                       clock_line(" 9", "45", "am", " 7", " 4", "99", "time", "on") + "bells 0\n" +
                       clock_line(" 9", "47", "am", " 7", " 4", "99", "time", "on") +
                       "bells 5\n"
                       "bells 10\n"
                       "bells 10\n" +
                       calc_line("12", false) +
                       clock_line(" 9", "48", "am", " 7", " 4", "99", "time", "on") + "bells 10\n" +
                       clock_line(" 9", "47", "am", " 7", " 5", "99", "time", "on") + "bells 15\n" +
                       clock_line(" 9", "47", "am", " 7", " 6", "99", "time", "off") +
                       "bells 15\n");
}

TEST_F(Desktrio, SnapshotOfTheClockWithItsAlarmOn) {
  // 121 seconds from 9:45 end at 9:47:01, so the picture is taken within the alarm minute, just
  // after the ringing.
  const std::string script = std::string(clock_setting) +
                             "wait 121000\n"
                             "show bells\n"
                             "snapshot clock.png clock\n";
  for (const char* variant : {"colour", "mono"}) {
    run_result r = run(script, std::string(variant) == "mono" ? "--mono" : "");
    ASSERT_EQ(r.code, 0) << r.err;
    // Searched for, not compared whole, because the output also holds the clock lines of the
    // setting script. The newline keeps a count such as 50 from matching.
    EXPECT_NE(r.out.find("bells 5\n"), std::string::npos) << variant << ": " << r.out;
    expect_image("clock.png", std::string("clock-alarm-") + variant + ".png");
  }
}

}  // namespace
