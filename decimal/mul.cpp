// Multiplication.
#include "decimal/work.h"

// result = left x right, the exact product rounded half up to 18 digits.
//
// The two 18-digit mantissas are multiplied in binary, in halves of 9 digits, and the
// product is split into its first and last 18 digits of 36; only places 1 to 20 of it are
// kept before normalising, as the product area of the packed method keeps them.
void dec_mul(bcd_num& result, const bcd_num& right, const bcd_num& left) {
  constexpr uint64_t ten9 = 1000000000, ten16 = 10000000000000000, ten17 = 10 * ten16,
                     ten18 = 10 * ten17;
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

  uint64_t a = dec_binary_of(l.mantissa), b = dec_binary_of(r.mantissa);
  uint64_t a1 = a / ten9, a0 = a % ten9, b1 = b / ten9, b0 = b % ten9;
  uint64_t middle = a1 * b0 + a0 * b1;  // below 2 x 10^18
  uint64_t low = a0 * b0 + (middle % ten9) * ten9;
  uint64_t carry = low >= ten18;
  low -= carry * ten18;
  uint64_t high = a1 * b1 + middle / ten9 + carry;  // product = high x 10^18 + low

  if (high >= ten17) {
    dec_finish(high, low >= 5 * ten17, e);
  } else {  // first digit 0: one place up, and a 0 enters place 20
    dec_finish(high * 10 + low / ten17, low % ten17 >= 5 * ten16, e - 1);
  }
  dec_store(result);
}
