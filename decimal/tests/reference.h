// Two references the decimal package is checked against, both independent of its code.
//
// lit_*: the digit-by-digit method, one decimal digit an int: alignment, addition and
// subtraction place by place, multiplication by repeated addition of the left mantissa and
// ten times it, division by repeated subtraction, then the normalising and rounding steps.
// It includes the package's handling of operands that act as zero or are not normalised,
// and its answers where a division has no result.
//
// val_*: the exact value in 128-bit integers, rounded half up to 18 digits, for normalised
// operands only.
#pragma once

#include "decimal/decimal.h"

void lit_add(bcd_num& result, const bcd_num& right, const bcd_num& left);
void lit_sub(bcd_num& result, const bcd_num& right, const bcd_num& left);
void lit_mul(bcd_num& result, const bcd_num& right, const bcd_num& left);
void lit_div(bcd_num& result, const bcd_num& right, const bcd_num& left);

// Each returns the expected bytes of a non-zero result, or byte 0 = 0x00 alone (bytes 1 to
// 9 then 0) for zero. The value of a sum or difference is X and Y cut after place 20 of X's
// scale, with the round-down of an exact half when Y lost digits.
bcd_num val_add(const bcd_num& right, const bcd_num& left);
bcd_num val_sub(const bcd_num& right, const bcd_num& left);
bcd_num val_mul(const bcd_num& right, const bcd_num& left);
bcd_num val_div(const bcd_num& right, const bcd_num& left);
