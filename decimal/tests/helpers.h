// What the decimal tests share: numbers written as their ten bytes in hexadecimal, and one
// check that runs an operation as the calculator may call it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "decimal/decimal.h"

using dec_op = void (*)(bcd_num&, const bcd_num&, const bcd_num&);

// "41 00 00 00 00 00 00 00 00 10" is 1.
bcd_num bcd(const char* hex);
std::string hex(const bcd_num& n);

// One row of a table: left op right gives expected, where an expected "00" stands for a zero
// result, which writes byte 0 only.
struct dec_case {
  const char* left;
  const char* right;
  const char* expected;
  const char* what;
};

// Runs op into a fresh destination and into each operand in turn. Checks each time the
// result (and for a zero result that bytes 1 to 9 of the destination kept what they held),
// that an operand that is not the destination is unchanged, and that the work area's guard
// digits and overflow pair are back at 0.
testing::AssertionResult gives(dec_op op, const dec_case& c);
