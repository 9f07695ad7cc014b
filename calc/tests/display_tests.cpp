// Number entry and the display: what typed keys and formatted results show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/calc.h"
#include "calc/calc_state.h"
#include "calc/tests/keys.h"
#include "platform/tests/xol_fake.h"
#include "shell/shell.h"

namespace {

TEST(Entry, DigitsAndPointAsTyped) {
  expect_cases({
      {"0", "0"},
      {"0 0 7", "7"},
      {"0 . 5", ".5"},
      {". 5", ".5"},
      {"0 .", "."},
      {"1 . 2 . 3", "1.23"},  // a second point is ignored
      {"1 2 .", "12."},
      {". 0 5", ".05"},
      {"5 C . 0 5", ".05"},
      {"1 0 0", "100"},
      {"1 . 0 0", "1.00"},
  });
}

TEST(Entry, FractionZerosAheadOfTheFirstDigitCountInTheBias) {
  calc_start();
  type(". 0 5");
  EXPECT_EQ(calc_bias, 63);
  EXPECT_EQ(calc_digits, 1);
  type("=");
  EXPECT_EQ(calc_op1.b[0], 62);
  EXPECT_EQ(calc_op1.b[9], 0x50);

  // With a nonzero digit seen before, the zero after the point is packed and counted instead.
  calc_start();
  type("5 C . 0 5");
  EXPECT_EQ(calc_bias, 64);
  EXPECT_EQ(calc_digits, 2);
  type("=");
  EXPECT_EQ(calc_op1.b[0], 63);
  EXPECT_EQ(calc_op1.b[9], 0x05);
  // Either way the value is 0.05.
  expect_cases({{". 0 5 + 1 =", "1.05"}, {"5 C . 0 5 + 1 =", "1.05"}, {"5 C . 0 5 * 2 =", ".1"}});
}

TEST(Entry, ExponentByteOfAFinishedEntry) {
  struct exp_case {
    std::string keys;
    uint8_t byte0;
  };
  const std::vector<exp_case> cases = {
      {"1 2 5 =", 66}, {"1 2 . 5 =", 65}, {". 5 =", 63},    {". 0 5 =", 62},
      {"0 =", 63},     {"C =", 63},       {"7 \\ =", 0xC0},
  };
  for (const auto& k : cases) {
    calc_start();
    type(k.keys);
    EXPECT_EQ(calc_op1.b[0], k.byte0) << k.keys;
  }
}

TEST(Entry, ThirteenDigitsAndNoMore) {
  expect_cases({
      {"1 2 3 4 5 6 7 8 9 0 1 2 3", "1234567890123"},
      {". 1 2 3 4 5 6 7 8 9 0 1 2 3", ".1234567890123"},
      {"1 2 3 4 5 6 . 7 8 9 0 1 2 3", "123456.7890123"},
      {"0 . 0 1 2 3 4 5 6 7 8 9 0 1 2 3", ".01234567890123"},
      {"1 2 3 4 5 6 7 8 9 0 1 2 3 4", "error"},
      {"1 2 3 4 5 6 7 . 8 9 0 1 2 3 4", "error"},
      {". 1 2 3 4 5 6 7 8 9 0 1 2 3 4", "error"},
      {"1 2 3 4 5 6 7 8 9 0 1 2 3 4 5", "5"},          // the next digit starts a fresh line
      {"7 + 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 =", "12"},   // the pending operation stays
      {"9 * 1 2 3 4 5 6 7 8 9 0 1 2 3 4 + 1 =", "9"},  // + in wait is ignored
  });
  calc_start();
  type("1 2 3 4 5 6 7 8 9 0 1 2 3 4");
  EXPECT_EQ(calc_state, calc_st_wait);
  EXPECT_EQ(line_text(), "0") << "the line is cleared once error is shown";
}

// Fraction zeros ahead of the first digit count as no digit, so they alone can fill the 15
// places. A key that finds the line full is ignored and the entry stays as typed.
TEST(Entry, AKeyBeyondTheFifteenthPlaceIsIgnored) {
  expect_cases({
      {". 0 0 0 0 0 0 0 0 0 0 0 0 0 0", ".00000000000000"},
      {". 0 0 0 0 0 0 0 0 0 0 0 0 0 0 5", ".00000000000000"},
      {". 0 0 0 0 0 0 0 0 0 0 0 0 0 0 5 0 0 + 1 =", "1"},
      {". 0 0 1 2 3 4 5 6 7 8 9 0 1 2 3", ".00123456789012"},
      {". 0 0 1 2 3 4 5 6 7 8 9 0 1 2 3 * 1 0 0 0 =", "1.23456789012"},
      {". 0 0 0 0 0 0 0 0 0 0 0 0 0 1", ".00000000000001"},
  });
  calc_start();
  type(". 0 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5");
  EXPECT_EQ(calc_line_pos, 15);
  EXPECT_EQ(calc_digits, 12);
}

// A number as its significant digits and the power of ten of the first; zero is ("", 0).
struct decimal_value {
  std::string digits;
  int power;
  bool operator==(const decimal_value&) const = default;
};

decimal_value normalised(std::string digits, int power_of_first) {
  size_t lead = digits.find_first_not_of('0');
  if (lead == std::string::npos) return {"", 0};
  digits = digits.substr(lead);
  power_of_first -= static_cast<int>(lead);
  return {digits.substr(0, digits.find_last_not_of('0') + 1), power_of_first};
}

// What the line shows while an entry goes on.
decimal_value line_value() {
  std::string line = line_text();
  size_t point = line.find('.');
  std::string whole = line.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : line.substr(point + 1);
  return normalised(whole + fraction, static_cast<int>(whole.size()) - 1);
}

// What the operand being entered finishes to, read from its digits and the entry's counters.
decimal_value entry_value() {
  bcd_num n = calc_target == 0 ? calc_op1 : calc_op2;
  uint8_t lead = calc_target == 0 ? calc_lead_exp1 : calc_lead_exp2;
  std::string digits;
  for (int place = calc_nibble_first; place >= 2; place--) {
    digits += static_cast<char>('0' + calc_digit_at(n, place));
  }
  return normalised(digits, (calc_entry_exponent(lead, 0) & calc_exp_bits) - calc_exp_one);
}

// Whatever came before, a digit or point goes into the number the line shows, never into an
// operand or a lead exponent that an earlier entry left: every row of five of these keys,
// from a start-up and from an opened window.
TEST(Entry, EveryDigitOrPointGoesIntoTheNumberTheLineShows) {
  struct key {
    const char* name;
    int16_t obj;
  };
  // M- and * act on an entry as M+ and + do.
  const key keys[] = {
      {"0", calc_key_zero},       {"5", calc_key_of_digit(5)}, {".", calc_key_point},
      {"+", calc_key_add},        {"=", calc_key_equals},      {"\\", calc_key_sign},
      {"%", calc_key_percent},    {"C", calc_key_clear},       {"EC", calc_key_clear_entry},
      {"MC", calc_key_mem_clear}, {"MR", calc_key_mem_recall}, {"M+", calc_key_mem_add},
  };
  constexpr int count = sizeof keys / sizeof keys[0];
  constexpr int length = 5;
  calc_start();
  xol_fake_remove();  // 2.5 million presses: nothing is recorded or drawn
  int faults = 0;
  for (bool opened : {false, true}) {
    int row[length] = {};
    for (;;) {
      if (opened) {
        calc_reset();
      } else {
        acc_start_calc();
      }
      for (int i = 0; i < length && faults < 10; i++) {
        int16_t obj = keys[row[i]].obj;
        calc_press(obj);
        bool entry = calc_state == calc_st_entry || calc_state == calc_st_point;
        bool typed = calc_digit_of_key(obj) >= 0 || obj == calc_key_point;
        if (typed && entry && line_value() != entry_value()) {
          std::string rowed;
          for (int k = 0; k <= i; k++) rowed += std::string(keys[row[k]].name) + " ";
          ADD_FAILURE() << (opened ? "opened: " : "started: ") << rowed << "shows " << line_text();
          faults++;
        }
      }
      int j = length - 1;
      while (j >= 0 && ++row[j] == count) row[j--] = 0;
      if (j < 0) break;
    }
  }
  calc_env_install();
}

TEST(Display, ResultsAreCutToThirteenDigits) {
  expect_cases({
      {"1 / 3 =", ".3333333333333"},
      {"2 / 3 =", ".6666666666666"},
      {"0 - 1 / 3 =", "-.3333333333333"},
      {"7 / 2 =", "3.5"},
      {"1 2 . 5 0 + 0 =", "12.5"},
      {". 1 * . 1 =", ".01"},
      {"0 - . 0 1 2 3 4 5 6 7 8 9 0 1 2 3 =", "-.0123456789012"},
      {"9 9 9 9 9 9 9 9 9 9 9 9 9 + 1 =", "error"},
      {"9 9 9 9 9 9 9 9 9 9 9 9 9 * 1 0 =", "error"},
      {"9 9 9 9 9 9 9 9 9 9 9 9 9 / 1 =", "9999999999999"},
      {"9 9 9 9 9 9 9 9 9 9 9 9 9 * 1 0 / 1 0 0 =", "999999999999.9"},
      {"2 0 / 8 =", "2.5"},
      {"1 0 0 * 1 0 0 =", "10000"},
      {"4 / 2 =", "2"},
      {"1 - . 5 =", ".5"},
      {"5 - 8 =", "-3"},
  });
}

TEST(Display, ValuesTooSmallToShowADigitShowZero) {
  expect_cases({
      {". 0 0 0 0 0 0 1 * . 0 0 0 0 0 0 1 =", ".00000000000001"},  // 14 places behind
      {". 0 0 0 0 0 0 1 * . 0 0 0 0 0 0 0 1 =", "0"},              // 15 places behind
      {". 0 0 0 0 0 0 1 * . 0 0 0 0 0 0 0 0 1 =", "0"},
      // The minus pushes the last place out; a lone minus shows as "0" too.
      {"0 - . 0 0 0 0 0 0 1 * . 0 0 0 0 0 0 1 =", "0"},
      {"0 - . 0 0 0 0 0 0 1 * . 0 0 0 0 0 0 0 1 =", "0"},
      {"0 - . 0 0 0 0 0 0 1 * . 0 0 0 0 0 1 =", "-.0000000000001"},
  });
  // The value itself goes on: multiplied back up it shows again.
  expect_cases({{"0 - . 0 0 0 0 0 0 1 * . 0 0 0 0 0 0 0 1 * 1 0 0 0 0 0 0 0 0 0 0 =", "-.00001"}});
}

TEST(Display, ShowNumberFormsTheLine) {
  struct show_case {
    bcd_num value;
    int16_t correction;
    std::string line;  // up to place 14 or the zero byte
  };
  // clang-format off
  const std::vector<show_case> cases = {
    {{{0x41, 0, 0, 0, 0, 0, 0, 0, 0, 0x25}}, 0,  "25"},
    {{{0x41, 0, 0, 0, 0, 0, 0, 0, 0, 0x25}}, 1,  "250"},
    {{{0x41, 0, 0, 0, 0, 0, 0, 0, 0, 0x25}}, -1, "2.5"},
    {{{0xC3, 0, 0, 0, 0, 0, 0, 0x50, 0x32, 0x12}}, 0, "-1232.5"},
    {{{0x4C, 0, 0, 0, 0, 0, 0, 0, 0, 0x10}}, 0, "1000000000000"},  // 13 integer digits
    {{{0x4D, 0, 0, 0, 0, 0, 0, 0, 0, 0x10}}, 0, "error"},          // 14
    {{{0xCC, 0, 0, 0, 0, 0, 0, 0, 0, 0x10}}, 0, "-1000000000000"},
    {{{0x40, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99}}, 0, "9.999999999999"},
    {{{0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, 0, "0"},
    {{{0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x50}}, 0, "0"},
    {{{0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0x50}}, 0, ".5"},
  };
  // clang-format on
  for (const auto& k : cases) {
    calc_result = k.value;
    calc_show_number(k.correction);
    EXPECT_EQ(line_text(), k.line);
    EXPECT_EQ(calc_line_pos, 0);
  }
}

TEST(Display, CopyPutsTheTextAtTheRightEdge) {
  calc_clear_line();
  calc_copy_display();
  EXPECT_EQ(std::string(calc_display, 16), std::string(13, ' ') + "0" + '\0' + '\0');

  calc_show_error();
  calc_copy_display();
  EXPECT_EQ(std::string(calc_display), std::string(8, ' ') + "error");
  EXPECT_EQ(calc_display[13], '\0');
  EXPECT_EQ(calc_display[15], '\0');

  // A full line fills all 15 places.
  const char full[] = "-.0123456789012";
  for (int i = 0; i < 15; i++) calc_line[i] = full[i];
  calc_copy_display();
  EXPECT_EQ(std::string(calc_display), full);
}

TEST(Display, MinusInAndOut) {
  calc_result = {{0x41, 0, 0, 0, 0, 0, 0, 0, 0, 0x12}};
  calc_show_number(0);
  calc_insert_minus();
  EXPECT_EQ(std::string(calc_line, 3), "-12");
  calc_remove_minus();
  EXPECT_EQ(std::string(calc_line, 2), "12");
  EXPECT_EQ(calc_line[14], ' ');
}

}  // namespace
