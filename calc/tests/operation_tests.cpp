// Operations: chained evaluation, equals, percent, sign change, clear, clear entry, the
// start-up presses and the state the keys leave.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "calc/calc_state.h"
#include "calc/tests/keys.h"
#include "platform/tests/xol_fake.h"
#include "platform/xol.h"
#include "shell/shell.h"

namespace {

TEST(StartUp, TheFourPressesLeaveZeroAfterEquals) {
  calc_last_key = calc_code_prefix_e;
  calc_start();
  EXPECT_EQ(shown(), "0");
  EXPECT_EQ(calc_state, calc_st_done);
  EXPECT_EQ(calc_pending, calc_key_equals);
  EXPECT_EQ(calc_target, 1);
  EXPECT_EQ(calc_last_key, calc_key_clear);  // no prefix in force: "C" is C, "+" is add
  EXPECT_EQ(calc_key_to_button('C'), calc_key_clear);
  EXPECT_EQ(calc_key_to_button('+'), calc_key_add);
}

TEST(Operations, ChainedFromLeftToRight) {
  expect_cases({
      {"5 + 3 =", "8"},
      {"5 + 3 * 2 =", "16"},
      {"5 + 3 *", "8"},  // the intermediate result
      {"5 + 3 = * 2 =", "16"},
      {"5 - 8 =", "-3"},
      {"5 + 3 = =", "8"},
      {"3 + * 4 =", "7"},
      {"5 * =", "0"},
      {"2 =", "2"},
      {"5 + 3 C 4 =", "4"},
      {"5 + 3 EC 4 =", "9"},
      {"5 + 3 = 2 + 1 =", "3"},
      {"1 . 5 * 4 =", "6"},
      {"1 0 / 4 * 2 =", "5"},
      {"2 - 5 - 1 =", "-4"},
  });
}

TEST(Operations, Percent) {
  expect_cases({
      {"2 0 0 + 5 %", "10"},
      {"2 0 0 + 5 % =", "210"},
      {"2 0 0 - 5 % =", "190"},
      {"2 0 0 * 5 % =", "2000"},
      {"2 0 0 / 5 % =", "20"},
      {"2 0 0 * 5 % *", "2000"},
      {"2 0 0 * . 0 5 %", ".1"},
      {"5 %", "0"},
      {"2 0 0 / 0 % =", "error"},
  });
}

TEST(Operations, DivisionByZeroIsRefused) {
  expect_cases({
      {"1 / 0 =", "error"},
      {"1 / 0 = 3 + 1 =", "4"},
      {"5 / 0 + 3 =", "3"},
      {"5 / 0 +", "error"},
      {"5 / . 0 0 =", "error"},
  });
  calc_start();
  type("1 / 0 =");
  EXPECT_EQ(calc_refused, 0);
  EXPECT_EQ(line_text(), "0") << "the line is cleared once error is shown";
}

TEST(Operations, SignChange) {
  expect_cases({
      {"1 2 \\", "-12"},
      {"1 2 \\ + 3 =", "-9"},
      {"5 + 3 \\ =", "2"},
      {"1 2 \\ 3", "-12"},  // digits are ignored once the sign is changed
      {"5 * \\", "5"},      // nothing to change while waiting
      {"0 \\", "0"},
      {"5 + 3 = \\ * 2 =", "-16"},
      {"1 2 \\ \\", "12"},
      {"1 2 \\ \\ + 1 =", "13"},
      {"1 2 \\ .", "."},  // a point starts afresh
      {"1 2 \\ . 5 + 1 =", "1.5"},
      {"5 + 3 = \\ =", "-8"},  // equals does not repeat
  });
}

// After equals the number shown is the result, the first operand: changing its sign twice
// gives it back, as the display says.
TEST(Operations, SignChangedTwiceAfterEquals) {
  expect_cases({
      {"5 + 3 = \\ \\", "8"},
      {"5 + 3 = \\ \\ * 2 =", "16"},
  });
}

TEST(Operations, ObjectsWithoutAKeyOnlyRedrawTheDisplay) {
  const int16_t objects[] = {0, 1, 25, 26, 28, -1, 100};
  for (int16_t obj : objects) {
    calc_start();
    type("5 + 3");
    char line[15];
    std::memcpy(line, calc_line, sizeof line);
    int16_t state = calc_state, pending = calc_pending;
    bcd_num op1 = calc_op1, op2 = calc_op2;
    calc_press(obj);
    EXPECT_EQ(std::memcmp(line, calc_line, sizeof line), 0) << obj;
    EXPECT_EQ(calc_state, state) << obj;
    EXPECT_EQ(calc_pending, pending) << obj;
    EXPECT_EQ(std::memcmp(&op1, &calc_op1, sizeof op1), 0) << obj;
    EXPECT_EQ(std::memcmp(&op2, &calc_op2, sizeof op2), 0) << obj;
    EXPECT_EQ(shown(), "3");
    type("=");
    EXPECT_EQ(shown(), "8") << obj;
  }
}

TEST(Operations, EveryKeyRedrawsTheDisplayThroughTheWindow) {
  calc_start();
  xol_fake_calls.clear();
  type("7");
  auto draws = xol_fake_calls_of(xol_op_draw);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].tree(), calc_tree);
  // Object 1 at depth 0, clipped to the display: root + (3, 1) cells, 15 x 1 cells.
  EXPECT_EQ(draws[0].in, (std::vector<int16_t>{1, 0, 124, 66, 120, 16}));

  // Without a window nothing is drawn, as during the start-up presses. (No key reaches the
  // calculator then; the press is made directly.)
  calc_wh = 0;
  xol_fake_calls.clear();
  calc_start();
  calc_press(calc_key_of_digit(7));
  EXPECT_TRUE(xol_fake_calls_of(xol_op_draw).empty());
  calc_reset();
  EXPECT_TRUE(xol_fake_calls_of(xol_op_draw).empty());
  calc_env_install();
}

// A typed key flashes before it is pressed; a click is tracked. Either way the key's own
// object is pressed, and only a typed key is remembered as the previous key.
TEST(Operations, TypedAndClickedKeysReachTheCalculatorThroughTheShell) {
  calc_start();
  xol_fake_calls.clear();
  type("5");
  auto flashes = xol_fake_calls_of(xol_op_set_state);
  ASSERT_EQ(flashes.size(), 2u);
  EXPECT_EQ(flashes[0].in[0], calc_key_of_digit(5));
  EXPECT_EQ(flashes[0].in[6], state_selected);
  EXPECT_EQ(flashes[1].in[6], 0);
  EXPECT_EQ(calc_last_key, calc_key_of_digit(5));
  click(calc_key_add);
  EXPECT_EQ(calc_last_key, calc_key_of_digit(5));
  ASSERT_EQ(xol_fake_calls_of(xol_op_track_press).size(), 1u);
  EXPECT_EQ(xol_fake_calls_of(xol_op_track_press)[0].in[1], calc_key_add);
  click(calc_key_of_digit(3));
  click(calc_key_equals);
  EXPECT_EQ(shown(), "8");
  // The prefixes and a key that presses nothing flash nothing.
  xol_fake_calls.clear();
  type("E M x");
  EXPECT_TRUE(xol_fake_calls_of(xol_op_set_state).empty());
  EXPECT_EQ(shown(), "8");
}

// What each key does to the state, by the state it meets.
TEST(Operations, StateTransitions) {
  struct state_case {
    std::string keys;
    int16_t state, pending;
  };
  const int16_t wait = calc_st_wait, entry = calc_st_entry, negated = calc_st_negated,
                recalled = calc_st_recalled, point = calc_st_point, percent = calc_st_percent,
                done = calc_st_done, wait_new = calc_st_wait_new;
  // clang-format off
  const std::vector<state_case> cases = {
    // waiting after an operator
    {"5 + 3",          entry,    15}, {"5 + .",          point,    15},
    {"5 + *",          wait,     15}, {"5 + =",          done,     27},
    {"5 + \\",         wait,     15}, {"5 + %",          wait,     15},
    {"5 + C",          entry,     0}, {"5 + EC",         wait,     15},
    {"5 + MC",         wait,     15}, {"5 + MR",         recalled, 15},
    {"5 + M+",         done,     15},
    // entering digits
    {"5 + 3 4",        entry,    15}, {"5 + 3 .",        point,    15},
    {"5 + 3 *",        wait,      5}, {"5 + 3 =",        done,     27},
    {"5 + 3 \\",       negated,  15}, {"5 + 3 %",        percent,  15},
    {"5 + 3 MR",       recalled, 15}, {"5 + 3 M+",       done,     15},
    {"5 + 3 EC",       wait,     15}, {"5 + 3 C",        entry,     0},
    // after a sign change
    {"5 + 3 \\ 4",     negated,  15}, {"5 + 3 \\ .",     point,     0},
    {"5 + 3 \\ %",     negated,  15}, {"5 + 3 \\ +",     wait,     15},
    {"5 + 3 \\ =",     done,     27}, {"5 + 3 \\ \\",    negated,  15},
    {"5 + 3 \\ M+",    done,     15}, {"5 + 3 \\ MR",    recalled, 15},
    // after MR
    {"5 + MR 4",       entry,     0}, {"5 + MR .",       point,     0},
    {"5 + MR %",       recalled, 15}, {"5 + MR *",       wait,      5},
    {"5 + MR =",       done,     27}, {"7 M+ 5 + MR \\", negated,  15},
    // after the point
    {"5 + 3 . .",      point,    15}, {"5 + 3 . 4",      entry,    15},
    {"5 + 3 . %",      point,    15}, {"5 + 3 . \\",     negated,  15},
    // after percent
    {"2 0 0 + 5 % 7",  entry,    15}, {"2 0 0 + 5 % .",  point,    15},
    {"2 0 0 + 5 % \\", percent,  15}, {"2 0 0 + 5 % %",  percent,  15},
    {"2 0 0 + 5 % M+", percent,  15}, {"2 0 0 + 5 % MC", percent,  15},
    {"2 0 0 + 5 % +",  wait,     15}, {"2 0 0 + 5 % =",  done,     27},
    {"2 0 0 + 5 % C",  entry,     0}, {"2 0 0 + 5 % EC", wait,     15},
    {"2 0 0 + 5 % MR", recalled, 15},
    // after equals
    {"5 + 3 = 4",      entry,     0}, {"5 + 3 = .",      point,     0},
    {"5 + 3 = %",      done,     27}, {"5 + 3 = \\",     negated,  27},
    {"5 + 3 = =",      done,     27}, {"5 + 3 = EC",     wait,     27},
    {"5 + 3 = M+",     done,     27}, {"5 + 3 = +",      wait,     15},
    {"5 + 3 = MR",     recalled, 27},
    // a sign change of "0" waits; so does a fourteenth digit
    {"0 \\",           wait,      0}, {"5 - 5 = \\",     wait,     27},
    {"1 2 3 4 5 6 7 8 9 0 1 2 3 4", wait, 0},
    // after M+ and a sign change of the "0" it left, a digit or point begins anew
    {"5 + 0 M+ \\",    wait_new, 15}, {"0 M+ \\",        wait_new,  0},
    {"5 + 0 M+ \\ 4",  entry,     0}, {"5 + 0 M+ \\ .",  point,     0},
    {"5 + 0 M+ \\ *",  wait_new, 15}, {"5 + 0 M+ \\ \\", wait_new, 15},
    {"5 + 0 M+ \\ %",  wait_new, 15}, {"5 + 0 M+ \\ MC", wait_new, 15},
    {"5 + 0 M+ \\ =",  done,     27}, {"5 + 0 M+ \\ EC", wait,     15},
    {"5 + 0 M+ \\ C",  entry,     0}, {"5 + 0 M+ \\ MR", recalled, 15},
    {"5 + 0 M+ \\ M+", done,     15}, {"5 - 5 = M+ \\",  wait,     27},
  };
  // clang-format on
  for (const auto& k : cases) {
    calc_start();
    type(k.keys);
    EXPECT_EQ(calc_state, k.state) << k.keys;
    EXPECT_EQ(calc_pending, k.pending) << k.keys;
  }
}

// After equals, EC or a sign change of a "0" result, a digit or point starts a new
// calculation, exactly as right after equals.
TEST(AfterEquals, ADigitOrPointAfterClearEntryStartsAfresh) {
  expect_cases({
      {"5 + 3 = EC 9 * 9 =", "81"},
      {"5 - 5 = \\ 3 + 1 =", "4"},
      {"5 + 3 = EC . 5 * 2 =", "1"},
      {"5 - 5 = \\ . 5 + 1 =", "1.5"},
      {"5 + 3 = EC 9", "9"},
  });
}

// Right after percent with nothing pending, an operator or equals goes on from the percent
// value shown (0), not from the old entry or its lead exponent.
TEST(AfterPercent, WithNothingPendingGoesOnFromZero) {
  expect_cases({
      {"5 % = * 2 =", "0"},
      {"5 5 % + 2 =", "2"},
      {"5 % =", "0"},
      {"5 . 5 % + 2 =", "2"},
      {"5 5 % * 3 + 2 =", "2"},
  });
  calc_start();
  type("5 5 % +");
  EXPECT_EQ(calc_lead_exp2, calc_lead_unset);
  EXPECT_TRUE(calc_is_zero(calc_op1));
}

// With nothing pending, percent fixes the second operand's lead exponent from an entry that
// went into the first. A later entry of the second operand makes its own: the keys that go
// on from the percent value (a digit, a point, EC, MR, M+) leave none behind.
TEST(AfterPercent, WithNothingPendingLeavesNoLeadExponentBehind) {
  expect_cases({
      {"5 5 % 3 + 4 =", "7"},
      {"1 2 3 % 7 + 1 =", "8"},
      {"0 % 0 + 5 =", "5"},
      {"5 5 % . 5 + 1 =", "1.5"},
      {"5 . 5 % 3 + 4 =", "7"},
      {"5 5 % 3 * 2 =", "6"},
      {"5 5 % EC 3 + 4 =", "7"},
      {"5 5 % MR + 4 =", "4"},
      {"7 M+ 5 5 % MR + 4 =", "11"},
      {"5 5 % M+ 3 + 4 =", "7"},
      {"5 5 % \\ 3 + 4 =", "7"},
      {"5 5 % MC 3 + 4 =", "7"},
  });
  calc_open();
  type("5 5 %");
  EXPECT_EQ(calc_lead_exp2, calc_lead_unset);
}

// With the decimal package taking an all-zero-digit operand as zero and normalising an
// operand first, the start-up's zero and a leading-zero entry do not change a result.
TEST(ZeroOperands, NeitherTheStartUpZeroNorLeadingZerosChangeAResult) {
  expect_cases({
      {"+ . 5 =", ".5"},
      {"+ 5 =", "5"},
      {"9 / 5 EC . 0 5 =", "180"},
      {"5 C . 0 5 * 1 0 0 =", "5"},
      {"* 3 =", "0"},
  });
  calc_start();
  type("3 + . 5 = + . 5 =");
  EXPECT_EQ(shown(), "4");
}

// Right after percent the percent value stands as an operand. A digit or point begins a
// fresh entry of that operand (the pending operation stays); the sign-change key changes the
// percent value; M+ and M- take it; the display keeps showing it until it is replaced.
TEST(AfterPercent, DigitsSignAndMemoryKeys) {
  expect_cases({
      {"2 0 0 + 5 % 7", "7"},
      {"2 0 0 + 5 % 7 =", "207"},
      {"2 0 0 + 5 % 7 5 =", "275"},
      {"2 0 0 + 5 % . 5 =", "200.5"},
      {"2 0 0 * 5 % 3 =", "600"},
      {"5 % 3 + 4 =", "7"},
      {"2 0 0 + 5 % 7 %", "14"},
      {"2 0 0 + 5 % \\", "-10"},
      {"2 0 0 + 5 % \\ =", "190"},
      {"2 0 0 + 5 % \\ \\ =", "210"},
      {"5 % \\", "0"},
      {"2 0 0 + 5 % %", "10"},
      {"2 0 0 + 5 % % =", "210"},
      {"2 0 0 + 5 % MC", "10"},
      {"2 0 0 + 5 % M+", "10"},
      {"2 0 0 + 5 % M+ =", "210"},
      {"2 0 0 + 5 % M+ MR", "10"},
      {"2 0 0 + 5 % M- MR", "-10"},
      {"2 0 0 + 5 % M+ M+ MR", "20"},
      {"2 0 0 + 5 % M+ 7 =", "207"},
      {"2 0 0 + 5 % EC 7 =", "207"},
  });
}

}  // namespace
