// Division.
#include "decimal/work.h"

namespace {

// (hi x 2^64 + lo) / d for hi < d, which keeps the quotient within 64 bits.
inline uint64_t divide_wide(uint64_t hi, uint64_t lo, uint64_t d) {
#if defined(__x86_64__)
  uint64_t quotient, remainder;
  __asm__("divq %[d]" : "=a"(quotient), "=d"(remainder) : "a"(lo), "d"(hi), [d] "rm"(d));
  return quotient;
#else
  return (uint64_t)(((dec_u128)hi << 64 | lo) / d);
#endif
}

}  // namespace

// result = left / right, the exact quotient rounded half up to 18 digits.
//
// The mantissas' quotient is formed in binary to 19 significant digits, which are the
// quotient places the digit-by-digit method leaves after normalising (its 20 places lose the
// first when that is 0), and rounded on the last of them.
//
// What a division that has no result gives: zero, as every overflow of the other operations
// does. That covers a divisor whose byte 0 is 0x00, a divisor whose digits are all 0 (or too
// small to hold once normalised), and a quotient whose exponent would be 128 or more. Each
// writes byte 0 of the destination only, like any zero result.
void dec_div(bcd_num& result, const bcd_num& right, const bcd_num& left) {
  constexpr uint64_t ten18 = 1000000000000000000;
  dec_operand l = dec_read(left, false);
  dec_operand r = dec_read(right, true);  // only a whole byte 0 of 0x00 is zero here
  // A zero dividend gives zero whatever the divisor, so 0 / 0 is zero too. The exponent
  // range is tested before normalising, as in multiplication.
  int e = l.exponent - r.exponent + 65;
  if (l.zero || r.zero || e >= 128 || e < 0) {
    dec_set_zero();
    dec_store(result);
    return;
  }
  dec_work.sign = l.sign ^ r.sign;

  uint64_t a = dec_binary_of(l.mantissa), b = dec_binary_of(r.mantissa);
  // a / b lies between 0.1 and 10, so 19 digits of it fit in 64 bits either way.
  uint64_t scale = a >= b ? ten18 : 10 * ten18;
  dec_u128 scaled = (dec_u128)a * scale;
  uint64_t q = divide_wide((uint64_t)(scaled >> 64), (uint64_t)scaled, b);
  dec_finish(q / 10, q % 10 >= 5, a >= b ? e : e - 1);
  dec_store(result);
}
