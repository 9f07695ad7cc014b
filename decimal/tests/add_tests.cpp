// Addition and subtraction: tables of left, right and the expected bytes ("00": a zero
// result, byte 0 written alone), each run into a separate destination and into either
// operand.
#include <gtest/gtest.h>

#include "decimal/tests/helpers.h"

namespace {

// clang-format off
const dec_case add_cases[] = {
    // Sums
    {"41 00 00 00 00 00 00 00 00 20", "41 00 00 00 00 00 00 00 00 30", "41 00 00 00 00 00 00 00 00 50", "2 + 3"},
    {"52 99 99 99 99 99 99 99 99 99", "41 00 00 00 00 00 00 00 00 10", "53 00 00 00 00 00 00 00 00 10", "a carry out of place 1"},
    {"52 99 99 99 99 99 99 99 99 99", "40 00 00 00 00 00 00 00 00 50", "53 00 00 00 00 00 00 00 00 10", "rounding carries out of the top"},
    {"52 99 99 99 99 99 99 99 99 99", "40 00 00 00 00 00 00 00 00 40", "52 99 99 99 99 99 99 99 99 99", "place 19 below 5 rounds down"},
    {"40 99 99 99 99 99 99 99 99 99", "40 99 99 99 99 99 99 99 99 99", "41 00 00 00 00 00 00 00 00 20", "a carry, then rounding"},
    {"41 00 00 00 00 00 00 00 00 10", "2F 00 00 00 00 00 00 00 00 50", "41 01 00 00 00 00 00 00 00 10", "place 19 rounds up"},
    {"41 00 00 00 00 00 00 00 00 10", "2E 00 00 00 00 00 00 00 00 50", "41 00 00 00 00 00 00 00 00 10", "place 20 never matters"},
    {"40 00 00 00 00 00 00 00 00 10", "3D 00 05 00 00 00 00 00 00 10", "40 01 00 00 00 00 00 00 01 10", "an exact half of like signs rounds up (d = 3)"},
    {"C1 00 00 00 00 00 00 00 00 30", "41 00 00 00 00 00 00 00 00 10", "C1 00 00 00 00 00 00 00 00 20", "-3 + 1"},
    {"41 00 00 00 00 00 00 00 00 10", "C1 00 00 00 00 00 00 00 00 30", "C1 00 00 00 00 00 00 00 00 20", "1 + -3: the larger digits give the sign"},
    {"7F 00 00 00 00 00 00 00 00 90", "7F 00 00 00 00 00 00 00 00 90", "00", "a carry at exponent 127 overflows"},
    {"7F 99 99 99 99 99 99 99 99 99", "6D 00 00 00 00 00 00 00 00 50", "00", "a rounding carry at exponent 127 overflows"},
    {"7F 99 99 99 99 99 99 99 99 99", "6D 00 00 00 00 00 00 00 00 40", "7F 99 99 99 99 99 99 99 99 99", "the largest number"},
    {"41 00 00 00 00 00 00 00 00 70", "00 00 00 00 00 00 00 00 00 00", "41 00 00 00 00 00 00 00 00 70", "7 + 0"},
    {"00 00 00 00 00 00 00 00 00 00", "41 00 00 00 00 00 00 00 00 70", "41 00 00 00 00 00 00 00 00 70", "0 + 7"},
    {"00 00 00 00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00 00 00", "00", "0 + 0"},
    {"3F 00 00 00 00 00 00 00 00 00", "43 00 00 00 00 00 00 00 30 12", "43 00 00 00 00 00 00 00 30 12", "digits all 0 act as zero"},
    {"43 00 00 00 00 00 00 00 30 12", "3F 00 00 00 00 00 00 00 00 00", "43 00 00 00 00 00 00 00 30 12", "digits all 0 act as zero, right"},
    {"41 00 00 00 00 00 00 00 00 10", "80 00 00 00 00 00 00 00 00 10", "41 00 00 00 00 00 00 00 00 10", "exponent bits 0 act as zero"},
    // Numbers as typed, whose sums are exact
    {"41 00 00 00 00 00 00 00 00 50", "41 00 00 00 00 00 00 00 00 50", "42 00 00 00 00 00 00 00 00 10", "5 + 5 carries out of place 1"},
    {"4F 00 90 78 56 34 12 90 78 56", "4F 00 90 78 56 34 12 90 78 56", "50 00 78 35 91 46 02 78 35 11", "15 digits that carry: 16 digits"},
    {"4F 00 90 78 56 34 12 90 78 56", "41 00 00 00 00 00 00 00 00 10", "4F 00 00 79 56 34 12 90 78 56", "15 digits and 1 in place 15"},
    {"4F 00 90 78 56 34 12 90 78 56", "40 00 00 00 00 00 00 00 00 10", "4F 00 91 78 56 34 12 90 78 56", "15 digits and 0.1 in place 16"},
    {"40 00 00 00 00 00 00 00 00 05", "40 00 00 00 00 00 00 00 00 05", "40 00 00 00 00 00 00 00 00 10", "0.05 + 0.05 as typed: first digits 0"},
    {"C2 00 00 00 00 00 00 00 00 25", "41 00 00 00 00 00 00 00 00 75", "C2 00 00 00 00 00 00 00 50 17", "-25 + 7.5"},
    {"7F 00 00 00 00 00 00 00 00 50", "7F 00 00 00 00 00 00 00 00 50", "00", "5 + 5 at exponent 127 overflows"},
};

// The rounding rows turn on d, the distance between the two exponents. 41 less 2E is 19, so 1 -
// 0.0000000000000000005 is 0.999999999999999999 with an exact 5 after it, and since the shift lost
// digits the half goes down, leaving eighteen nines. 41 less 3F is 2, where the working mantissa's
// 20 places still hold the whole right operand: 1 - 0.0100000000000000005 is 0.989999999999999999
// with a 5 after it, and here the half goes up to 0.99. Changing the number of guard places or the
// rounding step has to keep both outcomes.
const dec_case sub_cases[] = {
    {"41 00 00 00 00 00 00 00 00 10", "2E 00 00 00 00 00 00 00 00 50", "40 99 99 99 99 99 99 99 99 99", "an exact half rounds down when digits were lost (d = 19)"},
    {"40 00 00 00 00 00 00 00 00 10", "3D 50 00 00 00 00 00 00 00 10", "3F 99 99 99 99 99 99 99 89 99", "an exact half rounds down when digits were lost (d = 3)"},
    {"40 00 00 00 00 00 00 00 00 10", "3D 51 00 00 00 00 00 00 00 10", "3F 99 99 99 99 99 99 99 89 99", "below the half (d = 3)"},
    {"41 00 00 00 00 00 00 00 00 10", "3F 05 00 00 00 00 00 00 00 10", "40 00 00 00 00 00 00 00 00 99", "an exact half rounds up when no digit was lost (d = 2)"},
    {"41 00 00 00 00 00 00 00 00 10", "2E 00 00 00 00 00 00 00 00 10", "41 00 00 00 00 00 00 00 00 10", "rounds back up to 1 (d = 19)"},
    {"41 00 00 00 00 00 00 00 00 10", "2D 00 00 00 00 00 00 00 00 99", "41 00 00 00 00 00 00 00 00 10", "d = 20 gives the larger operand unchanged"},
    {"40 00 00 00 00 00 00 00 00 10", "3F 99 99 99 99 99 99 99 99 99", "2E 00 00 00 00 00 00 00 00 10", "a borrow through every place (d = 1)"},
    {"41 00 00 00 00 00 00 00 00 10", "3F 99 99 99 99 99 99 99 99 99", "40 00 00 00 00 00 00 00 00 90", "a borrow from the guard digits (d = 1)"},
    {"40 00 00 00 00 00 00 00 30 12", "40 00 00 00 00 00 00 00 60 45", "C0 00 00 00 00 00 00 00 30 33", "equal exponents, the right digits larger"},
    {"41 00 00 00 00 00 00 00 00 50", "41 00 00 00 00 00 00 00 00 50", "00", "5 - 5"},
    {"00 00 00 00 00 00 00 00 00 00", "41 00 00 00 00 00 00 00 00 70", "C1 00 00 00 00 00 00 00 00 70", "0 - 7"},
    {"41 00 00 00 00 00 00 00 00 70", "00 00 00 00 00 00 00 00 00 00", "41 00 00 00 00 00 00 00 00 70", "7 - 0"},
    {"C1 00 00 00 00 00 00 00 00 30", "C1 00 00 00 00 00 00 00 00 10", "C1 00 00 00 00 00 00 00 00 20", "-3 - -1"},
    {"01 00 00 00 00 00 00 00 00 11", "01 00 00 00 00 00 00 00 00 10", "00", "the difference would need exponent 0"},
    {"3F 00 00 00 00 00 00 00 00 00", "43 00 00 00 00 00 00 00 30 12", "C3 00 00 00 00 00 00 00 30 12", "digits all 0 act as zero"},
    // Numbers as typed, whose differences are exact
    {"41 00 00 00 00 00 00 00 00 15", "41 00 00 00 00 00 00 00 00 14", "40 00 00 00 00 00 00 00 00 10", "1.5 - 1.4 cancels place 1"},
    {"41 00 00 00 00 00 00 00 00 14", "41 00 00 00 00 00 00 00 00 15", "C0 00 00 00 00 00 00 00 00 10", "1.4 - 1.5: the right digits larger"},
    {"4F 00 90 78 56 34 12 90 78 56", "4F 00 80 78 56 34 12 90 78 56", "41 00 00 00 00 00 00 00 00 10", "15 digits, 14 of them cancel"},
    {"01 00 00 00 00 00 00 00 00 15", "01 00 00 00 00 00 00 00 00 14", "00", "a typed difference that would need exponent 0"},
    {"41 00 00 00 00 00 00 00 00 10", "3F 00 00 00 00 00 00 00 00 05", "40 00 00 00 00 00 00 00 50 99", "1 - 0.005 as typed: first digit 0"},
    {"C2 00 00 00 00 00 00 00 00 25", "C2 00 00 00 00 00 00 00 00 25", "00", "-25 - -25"},
};

// Operands that act as zero take no part, and one whose first digit is 0 is normalised
// before it is aligned.
const dec_case add_odd_operand_cases[] = {
    {"40 00 00 00 00 00 00 00 00 00", "2E 00 00 00 00 00 00 00 00 50", "2E 00 00 00 00 00 00 00 00 50", "digits all 0 with the larger exponent do not move the other onto their scale"},
    {"2E 00 00 00 00 00 00 00 00 50", "40 00 00 00 00 00 00 00 00 00", "2E 00 00 00 00 00 00 00 00 50", "the same, right"},
    {"3F 00 00 00 00 00 00 00 00 05", "2C 00 00 00 00 00 00 00 00 10", "3E 00 00 00 00 00 00 00 00 50", "a first digit 0 with the larger exponent is normalised first"},
    {"41 00 00 00 00 00 00 00 00 10", "3F 00 00 00 00 00 00 00 00 05", "41 00 00 00 00 00 00 00 05 10", "a first digit 0 with the smaller exponent"},
    {"01 00 00 00 00 00 00 00 00 05", "01 00 00 00 00 00 00 00 00 10", "01 00 00 00 00 00 00 00 00 10", "too small to hold once normalised: acts as zero"},
    {"41 00 00 00 00 00 00 00 00 10", "41 23 01 00 00 00 00 00 00 00", "41 23 01 00 00 00 00 00 00 10", "15 first digits 0 move up 15 places"},
    {"41 23 01 00 00 00 00 00 00 00", "41 00 00 00 00 00 00 00 00 10", "41 23 01 00 00 00 00 00 00 10", "15 first digits 0 move up 15 places, left"},
    {"45 00 00 00 00 00 00 00 00 01", "44 00 00 00 00 00 00 00 00 50", "44 00 00 00 00 00 00 00 00 60", "the larger exponent, once normalised, is the other's"},
    {"45 01 00 00 00 00 00 00 00 01", "44 00 00 00 00 00 00 00 00 50", "44 10 00 00 00 00 00 00 00 60", "the same with 18 digits"},
};

// Sign and zero have to be decided after normalising, not from the bytes as given. 45 with digits
// 01 is 1000 and 44 with digits 50 is 5000, so the difference is -4000, or C4 with 40, although
// the left exponent byte is the larger. With a 1 in place 18 as well, 5000 - 1000.0000000000001
// leaves 3999.9999999999999, a borrow through sixteen places. A left zero makes the result the
// right operand with its sign turned, but only if that operand is not zero too: 3F with digits all
// 0 must give 00, not BF.
const dec_case sub_odd_operand_cases[] = {
    {"00 00 00 00 00 00 00 00 00 00", "3F 00 00 00 00 00 00 00 00 00", "00", "0 minus digits all 0 is zero, not a negative copy"},
    {"3F 00 00 00 00 00 00 00 00 00", "3F 00 00 00 00 00 00 00 00 00", "00", "digits all 0 minus digits all 0"},
    {"40 00 00 00 00 00 00 00 00 00", "2E 00 00 00 00 00 00 00 00 50", "AE 00 00 00 00 00 00 00 00 50", "digits all 0 minus a small number"},
    {"3F 00 00 00 00 00 00 00 00 05", "3E 00 00 00 00 00 00 00 00 50", "00", "a first digit 0 minus the same value"},
    {"45 00 00 00 00 00 00 00 00 01", "44 00 00 00 00 00 00 00 00 50", "C4 00 00 00 00 00 00 00 00 40", "the larger exponent, once normalised, is the other's: its sign"},
    {"45 01 00 00 00 00 00 00 00 01", "44 00 00 00 00 00 00 00 00 50", "C4 90 99 99 99 99 99 99 99 39", "the same with 18 digits"},
    {"44 00 00 00 00 00 00 00 00 50", "45 01 00 00 00 00 00 00 00 01", "44 90 99 99 99 99 99 99 99 39", "the same, right"},
};
// clang-format on

TEST(DecAdd, Table) {
  // EXPECT_TRUE does not stop the loop, so one run reports each failing row, told apart by the
  // row's text in the message. The rows with 18 nines show how rounding feeds the exponent: at 52,
  // adding 0.5 puts a 5 in place 19, the carry runs through the nines and leaves a 1 at exponent
  // 53, while adding 0.4 changes nothing. The same sum at 7F would need exponent 128, which seven
  // bits cannot hold, so it gives zero. A right operand of byte 0 0x80 is zero here, though
  // multiplication and division read it as a number.
  for (const dec_case& c : add_cases) EXPECT_TRUE(gives(dec_add, c));
}

TEST(DecSub, Table) {
  // Rows that expect "00" also pin down what is not written. For 5 - 5 into the left operand, byte
  // 0 goes from 41 to 00 and byte 9 must still hold 50. The same holds at the bottom of the range:
  // 01 with digits 11 less 01 with digits 10 leaves a 1 in place 2, which would need exponent 0
  // once normalised and so counts as zero.
  for (const dec_case& c : sub_cases) EXPECT_TRUE(gives(dec_sub, c));
}

// An operand with digits all 0 must be dropped before the exponents are compared. If 40 with
// digits all 0 set the scale, the 5 of the 2E operand would move down 18 places to place 19,
// beyond the stored digits, and the sum would no longer be that operand unchanged.
TEST(DecAdd, OddOperands) {
  // Normalising can itself turn an operand into zero: 01 with digits 05 would need exponent 0, so
  // adding it to 01 with digits 10 gives 10 and not 15. It can also move digits a long way and
  // back: 41 with 123 in places 16 to 18 becomes exponent 32, 15 lower, and aligning it with the 1
  // at exponent 41 returns the digits to where they were.
  for (const dec_case& c : add_odd_operand_cases) EXPECT_TRUE(gives(dec_add, c));
}

// The last two rows are one pair of operands in both orders. Their digits must agree to the last
// place and their first bytes, C4 and 44, may differ in the sign bit alone, so normalising has to
// treat the left and the right operand alike.
TEST(DecSub, OddOperands) {
  for (const dec_case& c : sub_odd_operand_cases) EXPECT_TRUE(gives(dec_sub, c));
}

}  // namespace
