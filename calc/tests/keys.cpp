#include "calc/tests/keys.h"

#include <gtest/gtest.h>

#include "calc/calc.h"
#include "calc/calc_state.h"
#include "calc/tests/fake_xol.h"
#include "shell/shell.h"

void build_panel_once() {
  static bool built = false;
  if (built) return;
  built = true;
  screen_planes = 1;
  fake_xol_install();
  calc_build_tree();
  fake_xol_remove();
  calc_tree[0].x = 100;
  calc_tree[0].y = 50;
}

void calc_start() {
  calc_reset();
  const int16_t presses[] = {22, 5, 22, 27};
  for (int16_t obj : presses) calc_press(obj);
}

void calc_open() { calc_reset(); }

void type(const std::string& keys) {
  for (char ch : keys) {
    int16_t code = calc_key_to_button(static_cast<uint8_t>(ch));
    calc_last_key = code;
    if (code != 0 && code != 30 && code != 31) calc_press(code);
  }
}

std::string shown() {
  std::string s(calc_display);
  size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

std::string line_text() {
  std::string line(calc_line, calc_line + 15);
  line = line.substr(0, line.find('\0'));
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

void expect_cases(const std::vector<keys_case>& cases) {
  for (const auto& k : cases) {
    calc_start();
    type(k.keys);
    EXPECT_EQ(shown(), k.shown) << "keys: " << k.keys;
  }
}

void expect_cases_opened(const std::vector<keys_case>& cases) {
  for (const auto& k : cases) {
    calc_open();
    type(k.keys);
    EXPECT_EQ(shown(), k.shown) << "keys, from an opened window: " << k.keys;
  }
}
