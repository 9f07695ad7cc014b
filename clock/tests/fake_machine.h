// A small machine for the clock's tests: the host's OS on a virtual clock, set to any date and
// time, with the bells and the settings asked of it noted; and a window environment of the
// tests' own that fixes objects, answers origins and one visible rectangle, and records what
// the clock asks of it. Its half-second wait moves the virtual clock on, so nothing sleeps.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clock/clock.h"
#include "platform/abi/registers.h"

struct date_time {
  int year, month, day, hour, minute, second, hundredths;
};

// The OS's date and time, and setting them (which must be a date and time it takes).
date_time os_now();
void os_set(const date_time& t);
// The bells rung since the machine was installed; a test may set it back to 0.
extern int dos_bells;

// What happened, in order: "wait 500", "draw 5 depth 0 clip 64 60 24 19", "state 5 1",
// "fix 3", "bell",
// "set time 12:30 ok", "set date 2005-03-07 refused".
extern std::vector<std::string> machine_log;
// The clip rectangle of the last state change.
extern int state_clip[4];

// 8 x 16 character cells; the window's one visible rectangle is the whole screen.
constexpr int fake_cell_w = 8;
constexpr int fake_cell_h = 16;

void machine_install();
void machine_remove();
void machine_advance_ms(int ms);

// The OS the machine runs: the host's own on a virtual clock, started at 2026-01-01 12:00:00.
// Only the program's folder knows both halves, so these are app/tests/clock_machine.cpp's.
void machine_os_start();
void machine_os_stop();
void machine_os_call(cpu_regs& r);

// The log entries that start with prefix, e.g. "draw ".
std::vector<std::string> machine_entries(const std::string& prefix);
// The objects drawn, in order.
std::vector<int> machine_draws();

// The text shown by a buffer, its two characters.
std::string buf(int k);

// The clock built on a screen of the given planes, its window open at (40, 60) as handle 4,
// the OS at 2026-01-01 12:00:00, the log empty.
class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override { start(1); }
  void TearDown() override { machine_remove(); }
  void start(int planes);
  // Sets the OS clock and empties the log.
  void at(int hour, int minute, int second = 0);
  // A click as the shell hands it over: tracked and released over obj, left deselected.
  void click(int obj);
  // Each character typed in turn.
  void type(const char* keys);
};
