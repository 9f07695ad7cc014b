// Division: tables of left, right and the expected bytes ("00": a zero result, byte 0
// written alone), each run into a separate destination and into either operand.
#include <gtest/gtest.h>

#include "decimal/tests/helpers.h"

namespace {

// clang-format off
const dec_case div_cases[] = {
    {"41 00 00 00 00 00 00 00 00 10", "41 00 00 00 00 00 00 00 00 30", "40 33 33 33 33 33 33 33 33 33", "1 / 3"},
    {"41 00 00 00 00 00 00 00 00 20", "41 00 00 00 00 00 00 00 00 30", "40 67 66 66 66 66 66 66 66 66", "2 / 3"},
    {"41 00 00 00 00 00 00 00 00 10", "41 00 00 00 00 00 00 00 00 70", "40 57 28 14 57 28 14 57 28 14", "1 / 7"},
    {"41 00 00 00 00 00 00 00 00 20", "41 00 00 00 00 00 00 00 00 70", "40 14 57 28 14 57 28 14 57 28", "2 / 7"},
    {"41 00 00 00 00 00 00 00 00 10", "41 00 00 00 00 00 00 00 00 80", "40 00 00 00 00 00 00 00 50 12", "the first quotient digit is 0"},
    {"52 99 99 99 99 99 99 99 99 99", "41 00 00 00 00 00 00 00 00 30", "52 33 33 33 33 33 33 33 33 33", "eighteen nines / 3"},
    {"41 00 00 00 00 00 00 00 00 10", "52 99 99 99 99 99 99 99 99 99", "2F 00 00 00 00 00 00 00 00 10", "1 / eighteen nines"},
    {"C1 00 00 00 00 00 00 00 00 60", "41 00 00 00 00 00 00 00 00 30", "C1 00 00 00 00 00 00 00 00 20", "-6 / 3"},
    {"41 00 00 00 00 00 00 00 00 60", "C1 00 00 00 00 00 00 00 00 30", "C1 00 00 00 00 00 00 00 00 20", "6 / -3"},
    {"00 00 00 00 00 00 00 00 00 00", "41 00 00 00 00 00 00 00 00 70", "00", "0 / 7"},
    {"01 00 00 00 00 00 00 00 00 10", "40 00 00 00 00 00 00 00 00 90", "01 11 11 11 11 11 11 11 11 11", "down to exponent byte 1"},
    {"7E 00 00 00 00 00 00 00 00 90", "40 00 00 00 00 00 00 00 00 10", "7F 00 00 00 00 00 00 00 00 90", "up to exponent byte 127"},
    {"01 00 00 00 00 00 00 00 00 10", "42 00 00 00 00 00 00 00 00 10", "00", "e of 0 is zero"},
    {"3F 00 00 00 00 00 00 00 00 00", "43 00 00 00 00 00 00 00 30 12", "00", "a dividend with digits all 0"},
    {"00 00 00 00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00 00 50", "00", "0 / a divisor of byte 0 0x00"},
    {"00 00 00 00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00 00 00", "00", "0 / 0"},
    {"0B 00 00 00 00 00 00 00 00 10", "80 00 00 00 00 00 00 00 00 10", "CC 00 00 00 00 00 00 00 00 10", "a divisor of byte 0 0x80 is a number"},
};

// Operands that act as zero or are not normalised, and the divisions that have no result:
// each gives zero and writes byte 0 of the destination only.
const dec_case div_odd_cases[] = {
    {"40 00 00 00 00 00 00 00 00 90", "3F 00 00 00 00 00 00 00 00 05", "43 00 00 00 00 00 00 00 00 18", "a divisor with first digit 0: 9 / 0.05 = 180 in the calculator's reading"},
    {"3F 00 00 00 00 00 00 00 00 05", "40 00 00 00 00 00 00 00 00 50", "3F 00 00 00 00 00 00 00 00 10", "a dividend with first digit 0"},
    {"41 00 00 00 00 00 00 00 00 70", "00 00 00 00 00 00 00 00 00 50", "00", "a divisor of byte 0 0x00 gives zero"},
    {"41 00 00 00 00 00 00 00 00 70", "41 00 00 00 00 00 00 00 00 00", "00", "a divisor with digits all 0 gives zero"},
    {"41 00 00 00 00 00 00 00 00 70", "01 00 00 00 00 00 00 00 00 05", "00", "a divisor too small to hold once normalised gives zero"},
    {"7F 00 00 00 00 00 00 00 00 90", "01 00 00 00 00 00 00 00 00 10", "00", "a quotient overflow gives zero"},
    {"7F 00 00 00 00 00 00 00 00 10", "40 00 00 00 00 00 00 00 00 90", "00", "e of 128 overflows though the quotient could be held"},
};
// clang-format on

TEST(DecDiv, Table) {
  // These rows fix both the rounding and the exponent e, which in them equals the left exponent
  // less the right one plus 65, before a first quotient digit of 0 lowers it by one. 2 / 3 has a 6
  // in place 19, so byte 1 ends as 67, while 1 / 3 keeps 33. For 01 by 42, e is 1 - 66 + 65 = 0,
  // which gives zero. For 0B by 80 it is 11 - 0 + 65 = 76, or 4C, and the divisor's sign makes
  // that CC.
  for (const dec_case& c : div_cases) EXPECT_TRUE(gives(dec_div, c));
}

TEST(DecDiv, OddOperandsAndNoResult) {
  // A divisor has to be normalised before e is found. 3F with digits 05 becomes 3E with digits 50,
  // so for a dividend of 40 with digits 90, e is 64 - 62 + 65 = 67, or 43, and 0.9 / 0.5 supplies
  // the digits 18.
  for (const dec_case& c : div_odd_cases) EXPECT_TRUE(gives(dec_div, c));
}

}  // namespace
