// 18-digit decimal floating point.
//
// A bcd_num is 10 bytes: byte 0 holds the sign (bit 7) and an excess-64 exponent (bits 0 to
// 6, 0 meaning zero); bytes 1 to 9 hold 18 packed decimal digits, the first two in byte 9
// (the first digit in its high half). The value is 0.d1 d2 ... d18 x 10^(exponent - 64).
#pragma once

#include <cstdint>

struct bcd_num {
  uint8_t b[10];
};

// result = left op right, rounded half up to 18 digits. The destination may be either
// operand. A zero result writes byte 0 = 0x00 only, and is never negative. Results run from
// exponent 1 to 127; beyond either end they are zero.
//
// An operand whose exponent bits are 0 or whose 18 digits are all 0 counts as zero (except
// that a multiplier or divisor whose byte 0 is 0x80 is a number of exponent 0). An operand
// whose first digit is 0 is normalised first. A nibble above 9 counts its value in its
// place (the digits 0A read as 10); should the carries reach above place 1, the operand is
// rounded half up to 18 digits one exponent higher (above 127 it counts as zero). A division
// with no result (a divisor that counts as zero, or a quotient beyond exponent 127) gives
// zero.
void dec_add(bcd_num& result, const bcd_num& right, const bcd_num& left);
void dec_sub(bcd_num& result, const bcd_num& right, const bcd_num& left);
void dec_mul(bcd_num& result, const bcd_num& right, const bcd_num& left);
void dec_div(bcd_num& result, const bcd_num& right, const bcd_num& left);
