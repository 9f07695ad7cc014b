// Multiplication.
#include "decimal/work.h"

// result = left x right, the exact product rounded half up to 18 digits.
//
// The two 18-digit mantissas are multiplied in binary; of the 36-digit product only places
// 1 to 20 count before normalising, as the product area of the packed method keeps them.
void dec_mul(bcd_num& result, const bcd_num& right, const bcd_num& left) {
  constexpr uint64_t ten16 = 10000000000000000, ten17 = 10 * ten16, ten18 = 10 * ten17;
  dec_operand l = dec_read(left, false);
  dec_operand r = dec_read(right, true);  // only a whole byte 0 of 0x00 is zero here
  // The exponent range is tested before normalising: e of 128 is an overflow even where the
  // normalised product would have exponent 127.
  int e = l.exponent + r.exponent - 64;
  if (l.zero || r.zero || e >= 128 || e < 0) {
    dec_set_zero();
    dec_store(result);
    return;
  }
  dec_work.sign = l.sign ^ r.sign;

  // The product, below 10^36, split into its first and last 18 digits: high is estimated
  // from the product's top 64 bits times 2^120 / 10^18, at most 2 short, and corrected.
  dec_u128 product = (dec_u128)dec_binary_of(l.mantissa) * dec_binary_of(r.mantissa);
  constexpr uint64_t inverse = 1329227995784915872;  // 2^120 / 10^18, rounded down
  uint64_t high = (uint64_t)(((dec_u128)(uint64_t)(product >> 56) * inverse) >> 64);
  uint64_t low = (uint64_t)product - high * ten18;  // below 3 x 10^18, so exact mod 2^64
  for (int i = 0; i < 2; ++i) {
    uint64_t over = low >= ten18;
    high += over;
    low -= over * ten18;
  }

  if (high >= ten17) {
    dec_finish(high, low >= 5 * ten17, e);
  } else {  // first digit 0: one place up, and a 0 enters place 20
    dec_finish(high * 10 + low / ten17, low % ten17 >= 5 * ten16, e - 1);
  }
  dec_store(result);
}
