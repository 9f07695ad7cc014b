// Multiplication: tables of left, right and the expected bytes ("00": a zero result, byte
// 0 written alone), each run into a separate destination and into either operand.
#include <gtest/gtest.h>

#include "decimal/tests/helpers.h"

namespace {

// clang-format off
const dec_case mul_cases[] = {
    {"42 00 00 00 00 00 00 00 50 12", "40 00 00 00 00 00 00 00 00 40", "41 00 00 00 00 00 00 00 00 50", "12.5 x 0.4"},
    {"40 00 00 00 00 00 00 00 00 50", "40 00 00 00 00 00 00 00 00 50", "40 00 00 00 00 00 00 00 00 25", "0.5 x 0.5"},
    {"52 99 99 99 99 99 99 99 99 99", "52 99 99 99 99 99 99 99 99 99", "64 98 99 99 99 99 99 99 99 99", "eighteen nines squared"},
    {"41 00 00 00 00 00 00 00 00 15", "40 33 33 33 33 33 33 33 33 33", "40 00 00 00 00 00 00 00 00 50", "place 19 is 5 and rounds up"},
    {"41 00 00 00 00 00 00 00 00 30", "40 33 33 33 33 33 33 33 33 33", "40 99 99 99 99 99 99 99 99 99", "3 x 0.333333333333333333"},
    {"C1 00 00 00 00 00 00 00 00 20", "41 00 00 00 00 00 00 00 00 30", "C1 00 00 00 00 00 00 00 00 60", "-2 x 3"},
    {"C1 00 00 00 00 00 00 00 00 20", "C1 00 00 00 00 00 00 00 00 30", "41 00 00 00 00 00 00 00 00 60", "-2 x -3"},
    {"00 00 00 00 00 00 00 00 00 00", "41 00 00 00 00 00 00 00 00 70", "00", "0 x 7"},
    {"41 00 00 00 00 00 00 00 00 70", "00 00 00 00 00 00 00 00 00 00", "00", "7 x 0"},
    {"01 00 00 00 00 00 00 00 00 90", "40 00 00 00 00 00 00 00 00 90", "01 00 00 00 00 00 00 00 00 81", "exponent byte 1"},
    {"01 00 00 00 00 00 00 00 00 90", "3F 00 00 00 00 00 00 00 00 90", "00", "e of 0 is zero"},
    {"7F 00 00 00 00 00 00 00 00 90", "41 00 00 00 00 00 00 00 00 10", "00", "e of 128 overflows though the product could be held"},
    {"7F 00 00 00 00 00 00 00 00 10", "80 00 00 00 00 00 00 00 00 10", "BE 00 00 00 00 00 00 00 00 10", "a multiplier of byte 0 0x80 is a number"},
    {"80 00 00 00 00 00 00 00 00 10", "41 00 00 00 00 00 00 00 00 70", "00", "a left operand of exponent bits 0 is zero"},
    {"3F 00 00 00 00 00 00 00 00 00", "41 00 00 00 00 00 00 00 00 70", "00", "digits all 0 act as zero"},
    {"41 00 00 00 00 00 00 00 00 70", "3F 00 00 00 00 00 00 00 00 00", "00", "digits all 0 act as zero, right"},
};

// Operands that act as zero or are not normalised, and products at the bottom of the range.
// The last two: 0.100000000000012345 x 0.99999999999987655 is
// 0.099999999999999999999999998476..., whose first 18 digits after normalising are nines
// with a 9 after them.
const dec_case mul_odd_cases[] = {
    {"7F 00 00 00 00 00 00 00 00 05", "41 00 00 00 00 00 00 00 00 20", "7F 00 00 00 00 00 00 00 00 10", "normalised before the exponent test"},
    {"41 00 00 00 00 00 00 00 00 20", "3F 00 00 00 00 00 00 00 00 05", "3F 00 00 00 00 00 00 00 00 10", "a multiplier with first digit 0"},
    {"01 45 23 01 00 00 00 00 00 10", "40 50 65 87 99 99 99 99 99 99", "01 00 00 00 00 00 00 00 00 10", "rounding carries a product of exponent 0 up to exponent 1"},
    {"01 45 23 01 00 00 00 00 00 10", "3F 50 65 87 99 99 99 99 99 99", "00", "a product below exponent 0 stays zero when rounding carries"},
};
// Operands of at most 8 significant digits, whose product is exact, and those just beyond:
// products of 15 and 16 digits, at the bottom of the exponent range, a first digit 0 in
// places 1 to 8 against the smallest 8-digit multiplier, and products whose 4-digit groups
// are all 0 or all 9 where one group's quotient is found from the next, or where the last
// groups' fraction of 10^12 is exactly 0 or just below 1.
const dec_case mul_short_cases[] = {
    {"48 00 00 00 00 00 99 99 99 99", "48 00 00 00 00 00 99 99 99 99", "50 00 01 00 00 00 98 99 99 99", "eight nines squared: 16 digits"},
    {"48 00 00 00 00 00 78 56 34 12", "C8 00 00 00 00 00 21 43 65 87", "D0 00 38 46 37 22 20 15 82 10", "eight digits each"},
    {"41 00 00 00 00 00 00 00 00 30", "41 00 00 00 00 00 00 00 00 30", "41 00 00 00 00 00 00 00 00 90", "the product moves a place"},
    {"48 00 00 00 00 00 77 27 62 31", "48 00 00 00 00 00 77 27 62 31", "50 00 29 17 19 25 00 00 00 10", "16 digits: just above 10^15"},
    {"48 00 00 00 00 00 76 27 62 31", "48 00 00 00 00 00 76 27 62 31", "4F 00 60 17 46 19 96 99 99 99", "15 digits: just below 10^15"},
    {"49 00 00 00 00 90 78 56 34 12", "41 00 00 00 00 00 00 00 00 20", "49 00 00 00 00 80 57 13 69 24", "nine digits: just beyond short"},
    {"48 00 00 00 00 00 99 99 99 99", "49 00 00 00 00 90 99 99 99 99", "51 10 00 00 00 90 98 99 99 99", "eight and nine digits"},
    {"01 00 00 00 00 00 00 00 00 30", "41 00 00 00 00 00 00 00 00 30", "01 00 00 00 00 00 00 00 00 90", "the product moves a place to exponent 1"},
    {"01 00 00 00 00 00 00 00 00 30", "40 00 00 00 00 00 00 00 00 30", "00", "the product moves a place to exponent 0"},
    {"41 00 00 00 00 00 00 00 00 05", "41 00 00 00 00 00 00 00 00 10", "40 00 00 00 00 00 00 00 00 50", "a first digit 0 times 10^7 in places 1 to 8"},
    {"41 00 00 00 00 00 00 00 00 20", "41 00 00 00 00 00 00 00 00 50", "42 00 00 00 00 00 00 00 00 10", "16 digits: 10^15 exactly"},
    {"48 00 00 00 00 00 62 03 76 31", "48 00 00 00 00 00 74 10 04 43", "50 00 88 87 10 91 00 00 67 13", "places 5 to 8 all 0"},
    {"48 00 00 00 00 00 71 72 23 17", "48 00 00 00 00 00 79 39 06 67", "50 00 09 13 36 80 99 99 55 11", "places 5 to 8 all 9"},
    {"48 00 00 00 00 00 73 58 39 11", "48 00 00 00 00 00 47 80 17 53", "4F 00 10 03 00 00 27 10 60 60", "places 9 to 12 all 0"},
    {"48 00 00 00 00 00 94 51 10 28", "48 00 00 00 00 00 11 75 57 35", "4F 00 40 13 92 86 84 12 99 99", "places 1 to 4 all 9"},
    {"48 00 00 00 00 00 00 00 00 75", "48 00 00 00 00 00 00 00 00 80", "50 00 00 00 00 00 00 00 00 60", "places 2 to 16 all 0"},
    {"48 00 00 00 00 00 92 49 60 31", "48 00 00 00 00 00 75 68 04 48", "50 00 00 00 00 00 11 52 18 15", "places 9 to 16 all 0"},
    {"48 00 00 00 00 00 51 18 76 16", "48 00 00 00 00 00 00 30 31 34", "4F 00 00 00 63 33 39 49 51 57", "15 digits: places 13 to 16 all 0 once moved"},
    {"48 00 00 00 00 00 11 49 87 51", "48 00 00 00 00 00 09 78 62 24", "50 00 99 99 99 99 53 56 77 12", "places 9 to 16 all 9"},
    {"48 00 00 00 00 00 63 46 61 43", "48 00 00 00 00 00 73 92 21 14", "4F 00 90 99 99 99 79 68 01 62", "15 digits: places 9 to 15 all 9"},
    {"48 00 00 00 00 00 61 05 96 83", "48 00 00 00 00 00 59 29 11 59", "50 00 99 99 00 00 72 15 63 49", "places 9 to 12 all 0, 13 to 16 all 9"},
};
// The edges of the short way: a product of exactly 10^14, the top of the exponent range with
// 15 and 16 digits, nibbles above 9 in places 1 to 8 (read as the number they make), a first
// digit 0 or seven of them where normalising does or does not take the exponent below 1, two
// signs, and multipliers of byte 0 0x80.
const dec_case mul_short_edge_cases[] = {
    {"41 00 00 00 00 00 00 00 00 10", "41 00 00 00 00 00 00 00 00 10", "41 00 00 00 00 00 00 00 00 10", "1 x 1: a product of 10^14, 15 digits"},
    {"7F 00 00 00 00 00 00 00 00 20", "40 00 00 00 00 00 00 00 00 50", "7F 00 00 00 00 00 00 00 00 10", "16 digits at exponent 127"},
    {"7F 00 00 00 00 00 00 00 00 20", "40 00 00 00 00 00 00 00 00 30", "7E 00 00 00 00 00 00 00 00 60", "15 digits from e of 127"},
    {"01 00 00 00 00 00 00 00 00 20", "41 00 00 00 00 00 00 00 00 50", "02 00 00 00 00 00 00 00 00 10", "16 digits at e of 2"},
    {"41 00 00 00 00 00 00 00 0A 12", "41 00 00 00 00 00 00 00 00 30", "41 00 00 00 00 00 00 00 30 36", "a nibble above 9 in place 4"},
    {"41 00 00 00 00 00 0F 00 00 10", "41 00 00 00 00 00 00 00 00 20", "41 00 00 00 00 00 30 00 00 20", "a nibble above 9 in place 8"},
    {"41 00 00 00 00 00 00 00 00 A0", "41 00 00 00 00 00 00 00 00 20", "42 00 00 00 00 00 00 00 00 20", "a nibble above 9 in place 1 carries above it"},
    {"01 00 00 00 00 00 00 00 00 05", "41 00 00 00 00 00 00 00 00 20", "00", "a first digit 0 at exponent 1 acts as zero"},
    {"02 00 00 00 00 00 00 00 00 05", "41 00 00 00 00 00 00 00 00 20", "02 00 00 00 00 00 00 00 00 10", "a first digit 0 at exponent 2"},
    {"09 00 00 00 00 00 01 00 00 00", "41 00 00 00 00 00 00 00 00 20", "02 00 00 00 00 00 00 00 00 20", "seven 0s first at exponent 9"},
    {"08 00 00 00 00 00 01 00 00 00", "41 00 00 00 00 00 00 00 00 20", "01 00 00 00 00 00 00 00 00 20", "seven 0s first at exponent 8"},
    {"07 00 00 00 00 00 01 00 00 00", "41 00 00 00 00 00 00 00 00 20", "00", "seven 0s first at exponent 7 act as zero"},
    {"C8 00 00 00 00 00 78 56 34 12", "C8 00 00 00 00 00 21 43 65 87", "50 00 38 46 37 22 20 15 82 10", "eight digits each, both negative"},
    {"48 00 00 00 00 00 78 56 34 12", "80 00 00 00 00 00 00 00 00 50", "87 00 00 00 00 00 90 83 72 61", "a short multiplier of byte 0 0x80"},
    {"48 00 00 00 00 00 99 99 99 99", "80 00 00 00 00 00 99 99 99 99", "88 00 01 00 00 00 98 99 99 99", "eight nines times eight of byte 0 0x80"},
};
// Short operands whose nibbles are not all digits or whose first digit is 0, which the short
// way takes or leaves by their value alone, at the ends of the exponent range and of the
// short products.
const dec_case mul_short_odd_cases[] = {
    {"41 00 00 00 00 00 00 00 00 1A", "41 00 00 00 00 00 00 00 00 30", "41 00 00 00 00 00 00 00 00 60", "1A carries into place 1: 2 x 3"},
    {"41 00 00 00 00 00 00 00 00 1A", "C1 00 00 00 00 00 00 00 00 1A", "C1 00 00 00 00 00 00 00 00 40", "1A on both sides"},
    {"41 00 00 00 00 00 00 00 00 F0", "41 00 00 00 00 00 00 00 00 20", "42 00 00 00 00 00 00 00 00 30", "F0 carries out of place 1"},
    {"41 00 00 00 00 00 9A 99 99 99", "41 00 00 00 00 00 00 00 00 20", "42 00 00 00 00 00 00 00 00 20", "a carry from place 8 out of place 1"},
    {"42 00 00 00 00 00 0A 00 00 9A", "42 00 00 00 00 00 00 00 00 0A", "44 00 00 00 00 00 01 00 00 10", "9A carries out of place 1, against 0A"},
    {"48 00 00 00 00 00 99 99 99 FF", "48 00 00 00 00 00 99 99 99 99", "51 10 00 00 40 73 99 99 59 16", "FF in places 1 and 2"},
    {"48 00 00 00 00 00 FF FF FF FF", "48 00 00 00 00 00 FF FF FF 0F", "50 00 25 22 22 72 74 77 77 27", "every nibble F, and a first digit 0"},
    {"41 00 00 00 00 00 00 00 00 0F", "41 00 00 00 00 00 00 00 00 20", "41 00 00 00 00 00 00 00 00 30", "a first digit 0 before F: 1.5 x 2"},
    {"41 00 00 00 00 00 00 00 00 20", "C1 00 00 00 00 00 00 00 00 0F", "C1 00 00 00 00 00 00 00 00 30", "a first digit 0 before F on the right"},
    {"41 00 00 00 00 00 00 00 00 0A", "41 00 00 00 00 00 00 00 00 30", "41 00 00 00 00 00 00 00 00 30", "0A is exactly 1"},
    {"01 00 00 00 00 00 00 00 00 0F", "7F 00 00 00 00 00 00 00 00 10", "3F 00 00 00 00 00 00 00 00 15", "0F at exponent 1 keeps it"},
    {"01 00 00 00 00 00 00 00 00 0A", "41 00 00 00 00 00 00 00 00 90", "01 00 00 00 00 00 00 00 00 90", "0A at exponent 1 keeps it"},
    {"02 00 00 00 00 00 00 00 00 05", "7F 00 00 00 00 00 00 00 00 20", "40 00 00 00 00 00 00 00 00 10", "a first digit 0 at exponent 2"},
    {"03 00 00 00 00 00 00 00 00 05", "41 00 00 00 00 00 00 00 00 1F", "03 00 00 00 00 00 00 00 50 12", "a first digit 0 against a nibble above 9"},
    {"41 00 00 00 00 00 00 00 00 30", "80 00 00 00 00 00 00 00 00 1A", "00", "a multiplier of byte 0 0x80 and 1A, below exponent 1"},
    {"80 00 00 00 00 00 00 00 00 20", "7F 00 00 00 00 00 00 00 00 30", "00", "a left operand of exponent bits 0 acts as zero, e 63"},
    {"7F 00 00 00 00 00 00 00 00 20", "00 00 00 00 00 00 00 00 00 30", "00", "a multiplier of byte 0 0x00 acts as zero, e 63"},
    {"7F 00 00 00 00 00 00 00 00 20", "80 00 00 00 00 00 00 00 00 30", "BE 00 00 00 00 00 00 00 00 60", "a multiplier of byte 0 0x80 is a number, e 63"},
    {"01 00 00 00 00 00 00 00 00 20", "40 00 00 00 00 00 00 00 00 30", "00", "e of 1: 15 digits fall to exponent 0"},
    {"7F 00 00 00 00 00 00 00 00 30", "40 00 00 00 00 00 00 00 00 30", "7E 00 00 00 00 00 00 00 00 90", "e of 127 and 15 digits"},
    {"7F 00 00 00 00 00 00 00 00 50", "40 00 00 00 00 00 00 00 00 50", "7F 00 00 00 00 00 00 00 00 25", "e of 127 and 16 digits"},
    {"7F 00 00 00 00 00 00 00 00 1A", "40 00 00 00 00 00 00 00 00 90", "7F 00 00 00 00 00 00 00 00 18", "e of 127 and 1A"},
    {"7F 00 00 00 00 00 00 00 00 50", "41 00 00 00 00 00 00 00 00 20", "00", "e of 128"},
    {"7F 00 00 00 00 00 00 00 00 0A", "41 00 00 00 00 00 00 00 00 90", "00", "e of 128 and 0A"},
    {"7E 00 00 00 00 00 00 00 00 F0", "41 00 00 00 00 00 00 00 00 90", "00", "a carry out of place 1 takes e to 128"},
};
// clang-format on

TEST(DecMul, Table) {
  // In these rows e is the sum of the exponents less 64, and is tested before a leading 0 in the
  // product is removed. 01 by 3F gives 0, so the product is zero; 7F by 41 gives 128 and
  // overflows, although 0.9 x 0.1 = 0.09 would bring it back to 127. Rounding looks at place 19:
  // 1.5 x 0.333333333333333333 is 0.4999999999999999995, which goes up to 0.5. The operands are
  // not interchangeable: byte 0 0x80 is zero on the left but a number on the right.
  for (const dec_case& c : mul_cases) EXPECT_TRUE(gives(dec_mul, c));
}

// Two operands of 8 digits multiply to at most 16, which fit in the 18 places, so nothing here may
// be rounded. 99999999 squared is 9999999800000001: places 1 to 8 hold 99999998, places 9 to 16
// hold 00000001, and places 17 and 18 stay 0. The rows with a nine-digit operand lie just outside
// that limit and must give equally exact digits, such as 123456789 x 2 = 246913578, so moving the
// limit must not change a result.
TEST(DecMul, ShortOperandsAndJustBeyond) {
  // The length of the product decides the exponent. 31622777 squared is 1000000025191729, 16
  // digits, and keeps e at 50. 31622776 squared is 999999961946176, 15 digits, so the digits move
  // up one place and the exponent falls to 4F. The rows with groups of 0000 or 9999 matter because
  // a quotient that is off by one there spills into the neighbouring group: 31760362 x 43041074
  // must come out as 1367 0000 9110 8788.
  for (const dec_case& c : mul_short_cases) EXPECT_TRUE(gives(dec_mul, c));
}

// Read as whole numbers of 8 digits, normalised operands start at 10^7, so the smallest product is
// 10^14, from 1 x 1: 15 digits, which take e from 42 down to 41. At the top, 7F with 2 times 40
// with 5 is 10^15, 16 digits, and stays at 127, while 2 times 3 has 15 digits and falls to 7E.
// Both pass because e itself is 127 and not above it.
TEST(DecMul, EdgesOfTheShortWay) {
  // Leading zeros cost one exponent step each. With a lone 1 in place 8, exponent 8 less seven
  // steps is 1 and the number still counts, while exponent 7 would end at 0 and acts as zero. A
  // nibble above 9 adds its value at its own place: 12 followed by 0A is 1200 + 10 = 1210, so the
  // operand is 1.21 and three times it is 3.63, stored as 36 30.
  for (const dec_case& c : mul_short_edge_cases) EXPECT_TRUE(gives(dec_mul, c));
}

// What counts is the value the nibbles add up to, not how they look. 1A is 10 + 10 = 20, so it
// stands for 2, and 2 x 3 gives 6. F0 is 150, a carry out of place 1, so the operand is 15 and 15
// x 2 = 30 needs exponent 42. The carry can also start far below: 99 99 99 9A is 99999990 + 10 =
// 100000000, one digit more than the eight places hold.
TEST(DecMul, ShortOperandsTakenByTheirValue) {
  // The value also settles whether an operand needs normalising and whether e overflows. 0A at
  // exponent 1 is exactly 10 in places 1 and 2, so its first digit is really 1 and it keeps
  // exponent 1, where 05 would drop to 0 and act as zero. In the other direction, F0 at 7E carries
  // up to 7F with digits 15, and against 41 that makes e 127 + 65 - 64 = 128, so the result is
  // zero. A test made on the raw exponent byte would see only 127.
  for (const dec_case& c : mul_short_odd_cases) EXPECT_TRUE(gives(dec_mul, c));
}

// Normalising has to come before the range test. 7F with digits 05 becomes 7E with digits 50, and
// e is then 126 + 65 - 64 = 127, which gives 7F with digits 10. Using the exponent as given would
// make 128 and turn a product that can be held into zero.
TEST(DecMul, OddOperandsAndRangeEdges) {
  // The lower limit, by contrast, is tested after rounding. In the row with 40, e is 1, the
  // product's first digit 0 takes it to 0, and rounding the nines up to a single 1 brings it back
  // to 1, so the result is 01 with digits 10. In the row with 3F everything is one lower: 0, then
  // -1, then 0 after the carry, which is still zero. Testing between the two steps would lose the
  // first result.
  for (const dec_case& c : mul_odd_cases) EXPECT_TRUE(gives(dec_mul, c));
}

}  // namespace
