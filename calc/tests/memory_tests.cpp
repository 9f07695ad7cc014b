// The memory keys and the "m" indicator.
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

TEST(Memory, StoreRecallAndClear) {
  expect_cases({
      {"7 M+", "7"},
      {"7 M+ MR", "7"},
      {"4 M- MR", "-4"},
      {"3 M+ M+ MR", "6"},
      {"7 M+ MC MR", "0"},
      {"7 M+ 4 M+ MR", "11"},
      {"7 M+ 4 M- MR", "3"},
      {"7 \\ M+ MR", "-7"},
      {"7 M+ MR \\ M+ MR", "0"},
      {"5 + 3 = M+ MR", "8"},
      {"5 + 3 = M+ M+ MR", "16"},
      {"5 + 3 = \\ M+ MR", "-8"},
      {"1 . 2 5 M+ 2 M+ MR", "3.25"},
  });
}

TEST(Memory, RecalledNumberIsTheNextOperand) {
  expect_cases({
      {"7 M+ 5 + MR *", "12"},
      {"5 + MR 2 =", "2"},  // a digit after MR starts anew
      {"0 . 0 5 M+ MR", ".05"},
      {"5 M+ 5 - MR =", "0"},
      {"7 M+ MR + 1 =", "8"},
      {"7 M+ 5 * MR =", "35"},
      {"7 M+ MR =", "7"},
      {"2 M+ MR + MR =", "4"},
      {"7 M+ 5 + 3 = MR * 2 =", "14"},
      {"7 M+ MR . 5 + 1 =", "1.5"},
  });
}

TEST(Memory, MPlusAndMMinusLeaveTheEntryToGoOn) {
  expect_cases({
      {"5 + 3 M+ * 2 =", "16"},
      {"5 + 3 M+ =", "8"},
      {"5 + 3 M+ * 2 = MR", "3"},
      {"9 M+ 5 + M+ MR", "9"},  // the second operand is still empty: nothing is added
      {"5 + 3 M+ 4", "4"},      // a digit starts a new calculation
      // An entry with a point, or fraction zeros, finishes to the same number after M+.
      {"1 2 . 5 M+ + 1 =", "13.5"},
      {"5 + 1 2 . 5 M+ =", "17.5"},
      {". 0 5 M+ * 2 =", ".1"},
      {"5 + 1 2 . 5 M+ M+ MR", "25"},
      {"1 2 . 5 \\ M+ + 1 =", "-11.5"},
      {"7 M+ C MR \\ M+ + 1 =", "-6"},
      // So does a recalled number that M+ took.
      {"7 M+ C MR M+ + 1 =", "8"},
      {"7 M+ C MR M+ * 1 0 =", "70"},
      {"7 \\ M+ C MR M+ + 1 =", "-6"},
      {"7 M+ 5 + MR M+ =", "12"},
      {"7 M+ 5 + MR M- =", "12"},
  });
}

TEST(Memory, APrefixOutlivesAClick) {
  calc_start();
  type("5 M");
  click(calc_key_of_digit(5));  // the keyboard's prefix is not touched
  type("+ MR");
  EXPECT_EQ(shown(), "55");
}

// MR drops the entry under way whole: no fraction zeros, digits or counts outlive it.
TEST(Recall, DropsTheEntryUnderWayWhole) {
  expect_cases({
      {". 0 0 MR + 5 =", "5"},
      {"7 M+ . 0 0 MR + 1 =", "8"},
      {"7 M+ 5 + . 0 0 MR = ", "12"},
  });
  calc_start();
  type("5 + . 0 0 MR");
  EXPECT_EQ(calc_bias, 64);
  EXPECT_EQ(calc_nonzero_seen, 0);
  EXPECT_EQ(calc_point_typed, 0);
  EXPECT_EQ(calc_lead_exp2, calc_lead_unset);
  EXPECT_TRUE(calc_is_zero(calc_op2));
}

// With an operator pending, M+, M- and the sign-change key take the number shown, the
// second operand, also right after M+, M- or a sign change.
TEST(NumberShown, MemoryAndSignKeysTakeIt) {
  expect_cases({
      {"5 + 3 M+ \\", "-3"},
      {"5 + 3 M+ \\ =", "2"},
      {"5 + 3 M+ \\ = MR", "3"},
      {"5 + 3 M+ M+ MR", "6"},
      {"5 + 3 M+ M- MR", "0"},
      {"5 + 3 \\ M+ MR", "-3"},
      {"5 + 3 \\ M+ =", "2"},
      {"5 + 3 M+ \\ M+ MR", "0"},
      {"7 M+ 5 + 3 = MR \\ * 2 =", "-14"},
      // After equals and EC, or a sign change of a "0" result, the display shows 0.
      {"5 - 5 = \\ M+ MR", "0"},
      {"5 + 3 = EC M+ MR", "0"},
  });
}

// M+ or M- finishes the operand shown; a sign change of a shown 0 then waits, and a digit or
// point begins a new calculation, as after equals, instead of going on with that operand.
TEST(AfterMPlus, ASignChangeOfZeroThenADigitBeginsANewCalculation) {
  const std::vector<keys_case> cases = {
      {"M+ \\ 1 + =", "1"},
      {"M+ \\ 4 / 6 =", ".6666666666666"},
      {"MR M+ \\ 4 + 1 =", "5"},
      {"M- \\ 5 \\ M+ MR", "-5"},
      {"M+ \\ . 5 + 1 =", "1.5"},
      {"M- \\ 1 2 . 5 * 2 =", "25"},
      {"5 + 0 M+ \\ 4 =", "4"},  // the pending 5 + goes with the rest
      {"5 + 0 M+ \\ . 5 =", ".5"},
      {"0 + M+ \\ 5 =", "5"},
      {"5 + 0 M+ \\ MC 4 =", "4"},  // MC changes no state
      // Keys other than a digit or point act as in any wait.
      {"5 + 0 M+ \\ =", "5"},
      {"5 + 0 M+ \\ + 2 =", "2"},  // the operator is ignored
      {"5 + 0 M+ \\ EC 4 =", "9"},
      {"5 + 0 M+ \\ C 4 =", "4"},
      {"7 M+ 5 + 0 M+ \\ MR =", "12"},
  };
  expect_cases_opened(cases);
  expect_cases(cases);

  // The new entry is an entry of its own: the lead exponent M+ fixed is gone.
  calc_open();
  type("M- \\ 5 \\ M+");
  const bcd_num minus_five = {{0xC0, 0, 0, 0, 0, 0, 0, 0, 0, 0x50}};
  EXPECT_EQ(std::memcmp(&calc_memory, &minus_five, sizeof minus_five), 0);
  calc_open();
  type("M+ \\ 1");
  EXPECT_EQ(calc_lead_exp1, calc_lead_unset);
  EXPECT_EQ(calc_op1.b[0], 0);
  EXPECT_EQ(calc_pending, calc_pending_none);
}

class Indicator : public ::testing::Test {
 protected:
  void SetUp() override {
    calc_start();
    xol_fake_calls.clear();
  }
  void TearDown() override { calc_env_install(); }
  // The draws of the indicator: object 25, depth 0, clipped to its own box on the screen.
  static size_t indicator_draws() {
    size_t n = 0;
    for (const auto& c : xol_fake_calls_of(xol_op_draw)) {
      if (c.in[0] != calc_obj_indicator) continue;
      EXPECT_EQ(c.tree(), calc_tree);
      EXPECT_EQ(c.in, (std::vector<int16_t>{25, 0, 108, 66, 16, 16}));
      n++;
    }
    return n;
  }
};

TEST_F(Indicator, ShowsMFromTheFirstStoreUntilMC) {
  EXPECT_EQ(calc_tree[calc_obj_indicator].spec, calc_blank_look);
  ASSERT_NE(calc_m_look, calc_blank_look);
  type("7 M+");
  EXPECT_EQ(calc_tree[calc_obj_indicator].spec, calc_m_look);
  EXPECT_EQ(indicator_draws(), 1u);
  type("7 M-");  // back to zero, and still "m"
  EXPECT_EQ(calc_tree[calc_obj_indicator].spec, calc_m_look);
  EXPECT_EQ(indicator_draws(), 2u);
  type("MC");
  EXPECT_EQ(calc_tree[calc_obj_indicator].spec, calc_blank_look);
  EXPECT_EQ(indicator_draws(), 3u);
  const bcd_num cleared = {{0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
  EXPECT_EQ(std::memcmp(&calc_memory, &cleared, sizeof cleared), 0);
  type("MR");
  EXPECT_EQ(shown(), "0");
}

// A reset clears the memory, so it blanks the indicator too; it draws nothing itself.
TEST_F(Indicator, AResetBlanksIt) {
  type("7 M+");
  xol_fake_calls.clear();
  calc_reset();
  EXPECT_EQ(calc_tree[calc_obj_indicator].spec, calc_blank_look);
  const bcd_num zero = {};
  EXPECT_EQ(std::memcmp(&calc_memory, &zero, sizeof zero), 0);
  EXPECT_TRUE(xol_fake_calls.empty());
  EXPECT_EQ(shown(), "0");
}

TEST_F(Indicator, NotDrawnWithoutAWindow) {
  calc_wh = 0;  // no key reaches the calculator then: the presses are made directly
  calc_press(calc_key_of_digit(7));
  calc_press(calc_key_mem_add);
  EXPECT_EQ(calc_tree[calc_obj_indicator].spec, calc_m_look);
  EXPECT_EQ(indicator_draws(), 0u);
}

}  // namespace
