// Multiplication.
#include "decimal/work.h"

namespace {

constexpr uint64_t ten7 = 10000000, ten8 = 10 * ten7;
constexpr uint64_t ten16 = 10000000000000000, ten17 = 10 * ten16, ten18 = 10 * ten17;

// The product's first 18 digits, whether its place 19 is 5 or more, and the exponent after
// normalising, for a and b of 18 digits each (10^17 to 10^18 - 1) and e the exponent before.
//
// The product, below 10^36, is split into its first and last 18 digits: high is estimated
// from the product's top 64 bits times 2^120 / 10^18, at most 2 short, and corrected. Of the
// 36 digits only places 1 to 20 count before normalising, as the product area of the
// packed method keeps them. Which way the normalising goes is not branched on.
inline void multiply(uint64_t a, uint64_t b, uint64_t& first18, bool& round_up, int& e) {
  dec_u128 product = (dec_u128)a * b;
  constexpr uint64_t inverse = 1329227995784915872;  // 2^120 / 10^18, rounded down
  uint64_t high = (uint64_t)(((dec_u128)(uint64_t)(product >> 56) * inverse) >> 64);
  uint64_t low = (uint64_t)product - high * ten18;  // below 3 x 10^18, so exact mod 2^64
  for (int i = 0; i < 2; ++i) {
    uint64_t over = low >= ten18;
    high += over;
    low -= over * ten18;
  }
  // First digit 0: one place up, place 19 of high's 18 digits moving in from low.
  bool lower = dec_unpredictable(high < ten17);
  uint64_t next = low / ten17;
  first18 = lower ? high * 10 + next : high;
  uint64_t rest = lower ? low - next * ten17 : low;  // the digits below the new place 18
  round_up = rest >= (lower ? 5 * ten16 : 5 * ten17);
  e = dec_unpredictable(e - (int)lower);
}

// Operands of every other kind, one step at a time: exponent bits 0, digits all 0 or too
// few to normalise in binary, nibbles above 9 that carry, products outside the exponent
// range.
[[gnu::noinline]] void mul_general(bcd_num& result, const bcd_num& right, const bcd_num& left) {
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
  uint64_t first18;
  bool round_up;
  multiply(dec_binary_of(l.mantissa), dec_binary_of(r.mantissa), first18, round_up, e);
  dec_finish(result, l.sign ^ r.sign, first18, round_up, e);
}

// Operands of more than 8 significant digits, or not normalised.
[[gnu::noinline]] void mul_long(bcd_num& result, const bcd_num& right, const bcd_num& left) {
  int el = left.b[0] & 0x7F, er = right.b[0] & 0x7F;
  dec_u128 lm = dec_mantissa_of(left), rm = dec_mantissa_of(right);
  uint64_t l3 = (uint64_t)(lm >> 8), r3 = (uint64_t)(rm >> 8);    // places 3 to 18
  unsigned l1 = (unsigned)(lm >> 72), r1 = (unsigned)(rm >> 72);  // places 1 and 2
  if (el == 0 || er == 0) return mul_general(result, right, left);
  if ((l1 >> 4) == 0 && !dec_normalise_operand(l3, l1, el)) {
    return mul_general(result, right, left);
  }
  if ((r1 >> 4) == 0 && !dec_normalise_operand(r3, r1, er)) {
    return mul_general(result, right, left);
  }
  int e = el + er - 64;
  uint64_t a = dec_binary_of(l3, l1), b = dec_binary_of(r3, r1);
  if (e < 0 || e > 127 || a >= ten18 || b >= ten18) return mul_general(result, right, left);
  uint64_t first18;
  bool round_up;
  multiply(a, b, first18, round_up, e);
  dec_finish(result, (left.b[0] ^ right.b[0]) & 0x80, first18, round_up, e);
}

}  // namespace

// result = left x right, the exact product rounded half up to 18 digits.
//
// The two mantissas are multiplied in binary. Normalised operands of at most 8 significant
// digits each, as typed, convert only those and multiply exactly, with nothing to round;
// longer ones take mul_long, and everything else mul_general.
void dec_mul(bcd_num& result, const bcd_num& right, const bcd_num& left) {
  uint8_t lb = left.b[0], rb = right.b[0];
  // The digits are read as they are stored (dec_put_mantissa), so that a result stored just
  // before can be read again at once.
  dec_u128 lm = dec_mantissa_of(left), rm = dec_mantissa_of(right);
  uint64_t places9to18 = (uint64_t)(lm | rm) & 0x0000FFFFFFFFFF00;
  int e = (lb & 0x7F) + (rb & 0x7F) - 64;
  if (places9to18 != 0 || (lb & 0x7F) == 0 || (rb & 0x7F) == 0 || e < 0 || e > 127) {
    return mul_long(result, right, left);
  }
  uint64_t both = dec_binary_of_halves((uint64_t)(lm >> 48) << 32 | (uint32_t)(rm >> 48));
  uint64_t a = both >> 32, b = (uint32_t)both;
  // 10^7 to 10^8 - 1: the first digit not 0, and no nibble above 9 carrying past place 1.
  if (a - ten7 >= ten8 - ten7 || b - ten7 >= ten8 - ten7) return mul_long(result, right, left);
  // The product of 15 or 16 digits, exact: first digit 0 moves it one place up.
  uint64_t digits = dec_packed_of16(a * b);
  int lower = (digits >> 60) == 0;
  digits <<= 4 * lower;
  e -= lower;
  if (e <= 0) {
    result.b[0] = 0x00;
  } else {
    dec_put_mantissa(result, (uint8_t)(((lb ^ rb) & 0x80) | e), (dec_u128)digits << 16);
  }
}
