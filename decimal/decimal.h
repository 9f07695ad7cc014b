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
// operand. A zero result writes byte 0 = 0x00 only.
void dec_add(bcd_num& result, const bcd_num& right, const bcd_num& left);
void dec_sub(bcd_num& result, const bcd_num& right, const bcd_num& left);
void dec_mul(bcd_num& result, const bcd_num& right, const bcd_num& left);
void dec_div(bcd_num& result, const bcd_num& right, const bcd_num& left);
