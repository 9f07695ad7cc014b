// The calculator as the user reaches it: in a window on top, each typed character and each
// click a pass of the shell's own event loop, between the shared recording environment and
// the real shell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The environment's answers for the calculator: an 8x16 cell, objects' screen origins,
// every window shown whole (one visible rectangle, the 640x400 screen), the calculator's
// window (calc_wh 3) on top, and the events queued by type() and click(). The first
// build_panel_once() installs it and builds the panel once in this process (one plane, the
// root at 100, 50), so that the looks and origins are those of a built tree; a test that
// changes calc_wh or the environment installs it again when it is done.
void calc_env_install();
void build_panel_once();

// The shell's start-up of the calculator: calc_reset, then the keys 0 * 0 =.
void calc_start();
// calc_reset alone, as opening the calculator's window leaves it.
void calc_open();

// Types the characters in turn, each a key event of one pass of the event loop. A blank is
// a key that presses nothing; the tables use it to keep keys apart, never between a prefix
// and its key ("M+", "EC").
void type(const std::string& keys);
// A press of the left button over the object and its release there, one pass of the loop.
void click(int16_t obj);

// The display's text up to its zero byte, without the leading blanks.
std::string shown();

// The line's text: its 15 places up to a zero byte, without the trailing blanks.
std::string line_text();

struct keys_case {
  std::string keys;
  std::string shown;
};

// Each case from a fresh start-up: the keys typed, then what the display shows.
void expect_cases(const std::vector<keys_case>& cases);
// The same from a freshly opened window.
void expect_cases_opened(const std::vector<keys_case>& cases);
