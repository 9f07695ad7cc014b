// Driving the calculator as the shell does, and reading what its display shows.
#pragma once

#include <string>
#include <vector>

// Builds the panel once in this process (one plane, the fake environment of fake_xol.h, the
// root at 100, 50), so that the looks and origins are those of a built tree.
void build_panel_once();

// calc_reset, then the four presses the shell makes at start-up: 0 * 0 =.
void calc_start();
// calc_reset alone, as opening the calculator's window leaves it.
void calc_open();

// Types the characters in turn through the key map: each code is stored as the previous key
// and, unless it is 0 or a prefix, pressed. A blank is a key that presses nothing; the tables
// use it to keep keys apart, never between a prefix and its key ("M+", "EC").
void type(const std::string& keys);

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
