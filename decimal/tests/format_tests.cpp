// The examples of the number format, each as the result of an operation on small numbers.
#include <gtest/gtest.h>

#include "decimal/tests/helpers.h"

namespace {

// Keeps the operation beside its row, so that one table can mix addition, subtraction,
// multiplication and division.
struct format_case {
  // Called with the destination, then the right operand, then the left.
  dec_op op;
  dec_case c;
};

// clang-format off
const format_case examples[] = {
    {dec_add, {"40 00 00 00 00 00 00 00 00 50", "40 00 00 00 00 00 00 00 00 50", "41 00 00 00 00 00 00 00 00 10", "1 = 0.5 + 0.5"}},
    {dec_add, {"41 00 00 00 00 00 00 00 00 20", "41 00 00 00 00 00 00 00 00 30", "41 00 00 00 00 00 00 00 00 50", "5 = 2 + 3"}},
    {dec_div, {"41 00 00 00 00 00 00 00 00 50", "41 00 00 00 00 00 00 00 00 20", "41 00 00 00 00 00 00 00 00 25", "2.5 = 5 / 2"}},
    {dec_div, {"41 00 00 00 00 00 00 00 00 10", "41 00 00 00 00 00 00 00 00 20", "40 00 00 00 00 00 00 00 00 50", "0.5 = 1 / 2"}},
    {dec_mul, {"C1 00 00 00 00 00 00 00 00 20", "41 00 00 00 00 00 00 00 00 30", "C1 00 00 00 00 00 00 00 00 60", "-6 = -2 x 3"}},
    {dec_add, {"45 00 00 00 00 00 00 00 30 12", "42 00 00 00 00 00 00 00 00 45", "45 00 00 00 00 00 00 50 34 12", "12345 = 12300 + 45"}},
    {dec_sub, {"C3 00 00 00 00 00 00 00 30 12", "40 00 00 00 00 00 00 00 00 25", "C3 00 00 00 00 00 00 50 32 12", "-123.25 = -123 - 0.25"}},
};
// clang-format on

TEST(DecFormat, Examples) {
  // Reading one result back: C3 is the sign bit with 43, an exponent of 3 above 40, and the digits
  // run from byte 9 downwards, 12 32 50, so the value is -0.12325 x 10^3 = -123.25.
  for (const format_case& e : examples) EXPECT_TRUE(gives(e.op, e.c));
}

}  // namespace
