// Addition and subtraction.
#include "decimal/work.h"

namespace {

// The result is one of the operands whole, or zero, when either acts as zero.
void add_with_zero(bcd_num& result, const dec_operand& l, const dec_operand& r) {
  if (!l.zero) {
    dec_load(l);
  } else if (!r.zero) {
    dec_load(r);
  } else {
    dec_set_zero();  // never a negative zero, nor a copy of digits that act as zero
  }
  dec_store(result);
}

// result = left + right, with right's sign inverted by negate_right (0x80 for subtraction).
// This is the whole method; add_short and add_long below take shorter ways where they can.
//
// The operand with the larger exponent, x (the left one on equal exponents), gives the
// scale; the other, y, is shifted onto it and keeps at most 20 places, its 18 digits and two
// guard digits: from 20 places down nothing of it is left, and the result is x exactly.
// The sum is rounded half up on place 19, except that a difference that sits exactly on the
// half after digits of y were lost (a shift of 3 places or more) is rounded down.
//
// Like and unlike signs share one path: a difference is x plus the ten's complement of y.
// Only a y larger than x, which needs equal exponents, goes its own way.
[[gnu::noinline]] void add_general(bcd_num& result, const bcd_num& right, const bcd_num& left,
                                   uint8_t negate_right) {
  dec_operand l = dec_read(left, false);
  dec_operand r = dec_read(right, false);
  r.sign ^= negate_right;
  if (l.zero || r.zero) return add_with_zero(result, l, r);

  bool right_is_x = r.exponent > l.exponent;
  uint8_t x_sign = right_is_x ? r.sign : l.sign, y_sign = right_is_x ? l.sign : r.sign;
  int exponent = right_is_x ? r.exponent : l.exponent;
  int shift = exponent - (right_is_x ? l.exponent : r.exponent);
  dec_u128 xm = right_is_x ? r.mantissa : l.mantissa;
  dec_u128 ym = (right_is_x ? l.mantissa : r.mantissa) >> (4 * (shift < 20 ? shift : 20));
  bool unlike = x_sign != y_sign;

  dec_work.sign = x_sign;
  if (unlike && ym > xm) {
    // Equal exponents: the guard digits are 0 and the difference is exact.
    dec_work.sign = y_sign;
    dec_work.exponent = exponent;
    dec_work.mantissa = dec_packed_sub(ym, xm);
    dec_normalise();
    dec_store(result);
    return;
  }
  dec_u128 m = dec_packed_add(xm, unlike ? dec_nines - ym : ym, unlike) & dec_digit_bits;
  if (m == 0) {
    dec_set_zero();
    dec_store(result);
    return;
  }

  // A carry out of place 1 moves the digits one place down (place 20's digit is lost); a
  // difference moves up to its first digit that is not 0.
  uint64_t hi = (uint64_t)(m >> 64);
  int first = hi != 0 ? (std::countl_zero(hi) - 44) / 4 : 5 + std::countl_zero((uint64_t)m) / 4;
  m = first == 0 ? m >> 4 : m << (4 * (first - 1));
  exponent += 1 - first;
  if (exponent < 0 || exponent > 127) {
    dec_set_zero();
    dec_store(result);
    return;
  }

  dec_work.exponent = exponent;
  dec_work.mantissa = m;
  if (unlike && shift >= 3 && (m & dec_guard_mask) == 0x50) {
    dec_work.mantissa &= ~dec_guard_mask;
  } else {
    dec_round();
  }
  dec_store(result);
}

// All ones for true, else 0, kept as arithmetic: where a choice follows the digits, a mask
// picks without a branch (see dec_unpredictable).
inline uint64_t mask_of(bool b) { return dec_unpredictable(0 - (uint64_t)b); }

// a where mask is all ones, b where it is 0.
inline uint64_t pick(uint64_t mask, uint64_t a, uint64_t b) { return b ^ ((a ^ b) & mask); }

// Places 1 to 16 of a number, place 1 in the top nibble: its bytes 2 to 9.
inline uint64_t places1to16_of(const bcd_num& n) {
  uint64_t w = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&w, n.b + 2, 8);
  } else {
    for (int j = 9; j >= 2; --j) w = w << 8 | n.b[j];
  }
  return w;
}

// Writes a non-zero result whose places 17 and 18 are 0: byte 0, byte 1 (0) and places 1 to
// 16.
inline void put_short(bcd_num& n, unsigned byte0, uint64_t places1to16) {
  if constexpr (std::endian::native == std::endian::little) {
    uint16_t bytes01 = (uint16_t)byte0;
    std::memcpy(n.b, &bytes01, 2);
    std::memcpy(n.b + 2, &places1to16, 8);
  } else {
    n.b[0] = (uint8_t)byte0;
    n.b[1] = 0;
    for (int j = 2; j <= 9; ++j) n.b[j] = (uint8_t)(places1to16 >> (8 * (j - 2)));
  }
}

// Numbers as typed: two operands whose digits lie in places 1 to 15 once normalised, where y
// aligned on x keeps all its digits there too. Then the sum or difference is exact in one
// 64-bit word, places 1 to 15 in its low 60 bits and a carry out of place 1 in its top
// nibble, and nothing is rounded. False, with nothing written, for anything else.
[[gnu::always_inline]] inline bool add_short(bcd_num& result, const bcd_num& right,
                                             const bcd_num& left, unsigned negate_right) {
  if ((left.b[1] | right.b[1]) != 0) return false;  // places 17 and 18
  uint64_t lw = places1to16_of(left), rw = places1to16_of(right);
  uint64_t bad = (lw & (lw << 1 | lw << 2)) | (rw & (rw << 1 | rw << 2));
  if ((bad & 0x8888888888888888) != 0) return false;
  unsigned lb = left.b[0], rb = right.b[0] ^ negate_right;
  int64_t le = lb & 0x7F, re = rb & 0x7F;
  // A first digit 0 (0.05 is typed as the digits 0 5) moves up to place 1, k places, both
  // operands at once without a branch (k is 0 for one that is normalised). Digits all 0 act
  // as zero, and a number too small to hold once normalised too, which the general way
  // handles; so does one whose exponent bits are 0.
  if (((lw >> 60) == 0) | ((rw >> 60) == 0)) {
    if (lw == 0 || rw == 0) return false;
    int64_t lk = __builtin_clzll(lw) / 4, rk = __builtin_clzll(rw) / 4;
    lw <<= 4 * lk;
    rw <<= 4 * rk;
    le -= lk;
    re -= rk;
  }
  if (((le - 1) | (re - 1)) < 0) return false;
  // x is the operand of larger magnitude, which on equal exponents gives the same result as
  // the general way: the sum is the same, and a difference takes the sign of the larger.
  // Which one that is, and whether the signs differ, follow the digits: both are masks.
  uint64_t right_is_x =
      mask_of(((dec_u128)(uint64_t)re << 64 | rw) > ((dec_u128)(uint64_t)le << 64 | lw));
  uint64_t xw = pick(right_is_x, rw, lw), yw = xw ^ lw ^ rw;
  int64_t xe = (int64_t)pick(right_is_x, (uint64_t)re, (uint64_t)le), ye = le + re - xe;
  unsigned xsign = (unsigned)pick(right_is_x, rb, lb) & 0x80;
  unsigned shift_bits = 4 * (unsigned)(xe - ye) + 4;
  // y's digits must stay in places 1 to 15 once aligned, x's there already.
  if ((xw & 0xF) != 0 || shift_bits > (unsigned)__builtin_ctzll(yw)) return false;
  uint64_t yv = yw >> shift_bits;
  uint64_t unlike = mask_of(((lb ^ rb) & 0x80) != 0);
  // The ten's complement of y in 15 places, 0x0999999999999999 - yv + 1, is ~yv (that is,
  // -1 - yv) + 0x099999999999999B.
  uint64_t addend = (yv ^ unlike) + (unlike & 0x099999999999999B);
  uint64_t t1 = (xw >> 4) + 0x0666666666666666, sum = t1 + addend;
  uint64_t no_carry = ~(sum ^ t1 ^ addend) & 0x1111111111111110;
  // The top nibble holds the carry out of place 1; a difference (x being the larger) always
  // carries out, and that carry goes.
  uint64_t digits = (sum - ((no_carry >> 2) | (no_carry >> 3))) ^ (unlike & (uint64_t)1 << 60);
  if (digits == 0) {
    result.b[0] = 0x00;
    return true;
  }
  int64_t k = __builtin_clzll(digits) / 4;
  int64_t exponent = xe + 1 - k;
  if (exponent < 1 || exponent > 127) {
    result.b[0] = 0x00;
    return true;
  }
  put_short(result, xsign | (unsigned)exponent, digits << (4 * k));
  return true;
}

constexpr uint64_t guard_digits = 0xFF;  // in the low half of a working mantissa

// x + y + carry_in in decimal on the two halves of a working mantissa (see dec_packed_add): x
// holds valid digits, and a nibble of y may go above 9 where x's is 0. The carry out of the
// low half says whether its top digit carried.
inline void packed_add_halves(uint64_t& lo, uint64_t& hi, uint64_t y_lo, uint64_t y_hi) {
  uint64_t t_lo = lo + 0x6666666666666666, t_hi = hi + 0x666666;
  uint64_t sum_lo = t_lo + y_lo, carry = sum_lo < t_lo, sum_hi = t_hi + y_hi + carry;
  uint64_t no_carry_lo = ~(sum_lo ^ t_lo ^ y_lo) & 0x1111111111111110;
  uint64_t no_carry_hi = ~(sum_hi ^ t_hi ^ y_hi) & 0x1111110;
  lo = sum_lo - ((no_carry_lo >> 2) | (no_carry_lo >> 3)) - ((carry ^ 1) * 6 << 60);
  hi = sum_hi - ((no_carry_hi >> 2) | (no_carry_hi >> 3));
}

// Moves the digits of an operand up to place 1 and lowers its exponent to match, without a
// branch: where one operand is not normalised, the other (which mostly is) moves 0 places.
// lo and hi are the halves of its working mantissa, places1to16 not 0.
inline void normalise_halves(uint64_t& lo, uint64_t& hi, int& exponent, uint64_t places1to16) {
  int k = __builtin_clzll(places1to16) / 4;  // 0 to 15
  unsigned bits = 4 * (unsigned)k;
  hi = (hi << bits | lo >> 1 >> (63 - bits)) & 0xFFFF;
  lo <<= bits;
  exponent -= k;
}

// Longer numbers: two operands of valid digits, normalised here when their first digit is 0,
// x the one of larger magnitude (on equal exponents the larger digits, which gives the same
// result as the general way). Where the sum or difference keeps the scale of x, neither
// carrying out of place 1 nor cancelling place 1, nothing moves after the addition, and the
// rounding can ride in it: the guard digits of x are 0, so the 5 added to place 19 of y (or of
// its complement) cannot carry twice. An exact half that is rounded down shows before the
// addition: the difference's guard digits read 5 and 0 exactly when y's do. A sum that
// carries out of place 1 is rounded again one place higher, and a difference that cancels
// place 1 where y lost no digit (exponents 0 or 1 apart) is exact and moves up to its first
// digit. The rest takes add_general.
[[gnu::noinline]] void add_long(bcd_num& result, const bcd_num& right, const bcd_num& left,
                                uint8_t negate_right) {
  uint64_t l_lo, r_lo;
  uint16_t l_hi16, r_hi16;
  std::memcpy(&l_lo, left.b, 8);  // byte 0 where the guard digits go
  std::memcpy(&r_lo, right.b, 8);
  std::memcpy(&l_hi16, left.b + 8, 2);
  std::memcpy(&r_hi16, right.b + 8, 2);
  if constexpr (std::endian::native != std::endian::little) {
    dec_u128 l = dec_mantissa_of(left), r = dec_mantissa_of(right);
    l_lo = (uint64_t)l | left.b[0];
    r_lo = (uint64_t)r | right.b[0];
    l_hi16 = (uint16_t)(l >> 64);
    r_hi16 = (uint16_t)(r >> 64);
  }
  uint64_t l_hi = l_hi16, r_hi = r_hi16;
  unsigned lb = (uint8_t)l_lo, rb = (uint8_t)r_lo ^ negate_right;
  l_lo &= ~guard_digits;
  r_lo &= ~guard_digits;
  int le = (int)(lb & 0x7F), re = (int)(rb & 0x7F);
  uint64_t top = l_hi | r_hi << 16;
  uint64_t bad = (l_lo & (l_lo << 1 | l_lo << 2)) | (r_lo & (r_lo << 1 | r_lo << 2)) |
                 (top & (top << 1 | top << 2));
  if (le == 0 || re == 0 || (bad & 0x8888888888888888) != 0) {
    return add_general(result, right, left, negate_right);
  }
  if (((l_hi >> 12) == 0) | ((r_hi >> 12) == 0)) {
    uint64_t l_places = l_lo >> 16 | l_hi << 48, r_places = r_lo >> 16 | r_hi << 48;
    if (l_places == 0 || r_places == 0) return add_general(result, right, left, negate_right);
    normalise_halves(l_lo, l_hi, le, l_places);
    normalise_halves(r_lo, r_hi, re, r_places);
    if (((le - 1) | (re - 1)) < 0) return add_general(result, right, left, negate_right);
  }
  // Which operand is x, and whether the signs differ, follow the digits: both are masks.
  uint64_t right_is_x = mask_of(((dec_u128)((uint64_t)re << 16 | r_hi) << 64 | r_lo) >
                                ((dec_u128)((uint64_t)le << 16 | l_hi) << 64 | l_lo));
  unsigned xsign = (unsigned)pick(right_is_x, rb, lb) & 0x80;
  uint64_t x_lo = pick(right_is_x, r_lo, l_lo), x_hi = pick(right_is_x, r_hi, l_hi);
  uint64_t y_lo = x_lo ^ l_lo ^ r_lo, y_hi = x_hi ^ l_hi ^ r_hi;
  int exponent = (int)pick(right_is_x, (uint64_t)re, (uint64_t)le);
  int shift = 2 * exponent - le - re;
  dec_u128 ym = ((dec_u128)y_hi << 64 | y_lo) >> (4 * (shift < 20 ? shift : 20));
  uint64_t a_lo = (uint64_t)ym, a_hi = (uint64_t)(ym >> 64);
  uint64_t unlike = mask_of(((lb ^ rb) & 0x80) != 0);
  bool lost_half = (shift >= 3) & ((uint8_t)a_lo == 0x50);
  unsigned half = 0x50 & ~((unsigned)unlike & (unsigned)mask_of(lost_half));
  // The ten's complement of y, dec_nines - y + 1, is ~y (that is, -1 - y) + dec_nines + 2.
  uint64_t plus_lo = unlike & 0x999999999999999B;
  a_lo = (a_lo ^ unlike) + plus_lo;
  a_hi = (a_hi ^ unlike) + (unlike & 0x999999) + (a_lo < plus_lo);
  packed_add_halves(x_lo, x_hi, a_lo + half, a_hi);
  x_hi &= 0xFFFFFF;                         // a difference's carry out of the 22nd digit goes
  unsigned first = (unsigned)(x_hi >> 12);  // place 1 and the overflow pair above it
  uint64_t stored_lo = x_lo & ~guard_digits;
  if (first - 1 < 9 && (x_hi != 0x1000 || stored_lo != 0)) {
    // Digits of exactly 1 followed by zeros may be a difference just below 0.1 that the
    // rounding lifted: that one goes the general way.
    dec_put_mantissa(result, (uint8_t)(xsign | (unsigned)exponent),
                     (dec_u128)x_hi << 64 | stored_lo);
    return;
  }
  if (!unlike && first >= 10) {
    // Rounded on place 18 instead: 5 more there, less the 5 already in place 19. The sum is
    // below 2, so it carries out of place 1 but once.
    packed_add_halves(x_lo, x_hi, 0x450, 0);
    if (++exponent > 127) {
      result.b[0] = 0x00;
      return;
    }
    dec_u128 m = ((dec_u128)x_hi << 64 | x_lo) >> 4;
    dec_put_mantissa(result, (uint8_t)(xsign | (unsigned)exponent), m & ~dec_guard_mask);
    return;
  }
  if (unlike && shift <= 1 && first == 0) {
    // y lost no digit, and the difference without the 5 in place 19 is exact: places 19 and
    // 20 are 0 once it has moved up to its first digit.
    dec_u128 m = dec_packed_sub((dec_u128)x_hi << 64 | x_lo, 0x50);
    if (m == 0) {
      result.b[0] = 0x00;
      return;
    }
    int k = dec_leading_zero_digits(m);
    exponent -= k;
    if (exponent < 1) {
      result.b[0] = 0x00;
      return;
    }
    dec_put_mantissa(result, (uint8_t)(xsign | (unsigned)exponent), m << (4 * k));
    return;
  }
  add_general(result, right, left, negate_right);
}

}  // namespace

void dec_add(bcd_num& result, const bcd_num& right, const bcd_num& left) {
  if (!add_short(result, right, left, 0x00)) add_long(result, right, left, 0x00);
}

void dec_sub(bcd_num& result, const bcd_num& right, const bcd_num& left) {
  if (!add_short(result, right, left, 0x80)) add_long(result, right, left, 0x80);
}
