// Division.
#include "decimal/binary.h"
#include "decimal/work.h"

namespace {

constexpr uint64_t ten7 = 10000000, ten8 = 10 * ten7, ten17 = 1000000000000000000 / 10,
                   ten18 = 10 * ten17;

// (hi x 2^64 + lo) / d for hi < d, which keeps the quotient within 64 bits; the remainder
// goes to remainder.
inline uint64_t divide_wide(uint64_t hi, uint64_t lo, uint64_t d, uint64_t& remainder) {
#if DEC_X86_64
  uint64_t quotient;
  __asm__("divq %[d]" : "=a"(quotient), "=d"(remainder) : "a"(lo), "d"(hi), [d] "rm"(d));
  return quotient;
#else
  dec_u128 n = (dec_u128)hi << 64 | lo;
  remainder = (uint64_t)(n % d);
  return (uint64_t)(n / d);
#endif
}

// a / b for a and b of the same number of digits, their first not 0: 18 digits of the
// quotient, the first not 0, rounded half up on place 19, which is 5 or more exactly when the
// remainder is at least half the divisor. a / b lies between 0.1 and 10: when a >= b the
// first quotient digit is a whole one and e stays, otherwise it is the first after the
// point and the normalised quotient is one exponent lower. quotient + round_up is the
// result; 10^18 means the rounding carried out of the top.
struct rounded_quotient {
  uint64_t quotient;
  unsigned round_up;
  int e;
};

inline rounded_quotient divide(uint64_t a, uint64_t b, int e) {
  uint64_t whole = a >= b;
  dec_u128 scaled = (dec_u128)a * (whole ? ten17 : ten18);
  uint64_t remainder;
  uint64_t q = divide_wide((uint64_t)(scaled >> 64), (uint64_t)scaled, b, remainder);
  return {q, (unsigned)(2 * remainder >= b), e - 1 + (int)whole};
}

// Operands of every other kind, one step at a time: exponent bits 0, digits all 0 or not
// normalised, nibbles above 9, and quotients outside the exponent range.
[[gnu::noinline]] void div_general(bcd_num& result, const bcd_num& right, const bcd_num& left) {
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
  rounded_quotient q = divide(dec_binary_of(l.mantissa), dec_binary_of(r.mantissa), e);
  dec_finish(result, l.sign ^ r.sign, q.quotient + q.round_up, false, q.e);
}

// Operands of more than 8 significant digits, or not normalised: both are normalised in
// binary, and the quotient's digits are converted while its rounding is decided.
[[gnu::noinline]] void div_long(bcd_num& result, const bcd_num& right, const bcd_num& left) {
  dec_stored ls = dec_stored_of(left), rs = dec_stored_of(right);
  uint64_t a, b;
  int el, er;
  if (!dec_normalised_binary(ls, a, el) || !dec_normalised_binary(rs, b, er)) {
    return div_general(result, right, left);
  }
  // A normalised operand below exponent 1 acts as zero, or (on the right, exponent bits 0
  // and sign 1) as a number of exponent 0: both the general way's.
  int e = el - er + 65;
  if (el < 1 || er < 1 || e < 0 || e > 127 || a >= ten18 || b >= ten18) {
    return div_general(result, right, left);
  }
  rounded_quotient q = divide(a, b, e);
  uint8_t sign = (uint8_t)((ls.byte0and1 ^ rs.byte0and1) & 0x80);
  dec_put_binary(result, sign, q.quotient, q.round_up, q.e);
}

}  // namespace

// result = left / right, the exact quotient rounded half up to 18 digits.
//
// The mantissas' quotient is formed in binary to 18 significant digits, which are the
// quotient places the digit-by-digit method leaves after normalising (its 20 places lose the
// first when that is 0), and rounded on the next. Normalised operands of at most 8
// significant digits each convert only those; longer ones take div_long, and everything else
// div_general.
//
// What a division that has no result gives: zero, as every overflow of the other operations
// does. That covers a divisor whose byte 0 is 0x00, a divisor whose digits are all 0 (or too
// small to hold once normalised), and a quotient whose exponent would be 128 or more. Each
// writes byte 0 of the destination only, like any zero result.
void dec_div(bcd_num& result, const bcd_num& right, const bcd_num& left) {
  uint8_t lb = left.b[0], rb = right.b[0];
  // The digits are read as they are stored (dec_put_mantissa), so that a result stored just
  // before can be read again at once.
  dec_u128 lm = dec_mantissa_of(left), rm = dec_mantissa_of(right);
  uint64_t places9to18 = (uint64_t)(lm | rm) & 0x0000FFFFFFFFFF00;
  int e = (lb & 0x7F) - (rb & 0x7F) + 65;
  if (places9to18 != 0 || (lb & 0x7F) == 0 || (rb & 0x7F) == 0 || e < 0 || e > 127) {
    return div_long(result, right, left);
  }
  uint64_t both = dec_binary_of_halves((uint64_t)(lm >> 48) << 32 | (uint32_t)(rm >> 48));
  uint64_t a = both >> 32, b = (uint32_t)both;
  // 10^7 to 10^8 - 1: the first digit not 0, and no nibble above 9 carrying past place 1.
  if (a - ten7 >= ten8 - ten7 || b - ten7 >= ten8 - ten7) return div_long(result, right, left);
  rounded_quotient q = divide(a, b, e);
  dec_finish(result, (lb ^ rb) & 0x80, q.quotient + q.round_up, false, q.e);
}
