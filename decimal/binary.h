// The digits of an operand of multiplication or division in binary, normalised on the way.
//
// Internal to the decimal package (mul.cpp, div.cpp). A product or quotient waits on its
// operands' conversion, so this one is built for a short chain of steps rather than for few
// of them: two steps of packed arithmetic leave 4-digit groups, which are weighed by their
// places in parallel.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "decimal/decimal.h"
#include "decimal/packed.h"
#include "decimal/work.h"

// 10^0 to 10^19.
struct dec_pow10_table {
  uint64_t v[20];
};
constexpr dec_pow10_table dec_make_pow10() {
  dec_pow10_table t{};
  uint64_t p = 1;
  for (uint64_t& v : t.v) {
    v = p;
    p *= 10;
  }
  return t;
}
inline constexpr dec_pow10_table dec_pow10 = dec_make_pow10();

// The same bytes as places 1 to 16 with place 1 on top, and byte 0 with the byte of places
// 17 and 18 above it.
struct dec_stored {
  uint64_t places1to16;
  unsigned byte0and1;
};

inline dec_stored dec_stored_of(const bcd_num& n) {
  dec_words w = dec_words_of(n);
  return {w.lo >> 16 | (uint64_t)w.hi << 48, (unsigned)w.lo & 0xFFFF};
}

// The weights of the 4-digit groups and the last pair of an operand whose first k digits are
// 0, once normalised: 10^(14 + k), 10^(10 + k), 10^(6 + k), 10^(2 + k) and 10^k. (A weight
// beyond 64 bits wraps, but meets only a group of zeros.)
struct dec_weight_table {
  uint64_t w[16][5];
};
constexpr dec_weight_table dec_make_weights() {
  dec_weight_table t{};
  for (int k = 0; k < 16; ++k) {
    for (int j = 0; j < 4; ++j) t.w[k][j] = dec_pow10.v[k] * dec_pow10.v[14 - 4 * j];
    t.w[k][4] = dec_pow10.v[k];
  }
  return t;
}
inline constexpr dec_weight_table dec_weights = dec_make_weights();

// The 18 digits (places 1 to 16 in w, 17 and 18 in the byte t), each nibble counting its
// value in its place, weighed as the first k digits 0 ask.
inline uint64_t dec_binary18(uint64_t w, unsigned t, int k) {
  const uint64_t* weight = dec_weights.w[k];
  uint64_t x = w - 6 * ((w >> 4) & 0x0F0F0F0F0F0F0F0F);  // digit pairs
  x -= 156 * ((x >> 8) & 0x00FF00FF00FF00FF);            // groups of four
  uint64_t last = t - 6 * (t >> 4);
  return ((x >> 48) * weight[0] + ((x >> 32) & 0xFFFF) * weight[1]) +
         (((x >> 16) & 0xFFFF) * weight[2] + ((x & 0xFFFF) * weight[3] + last * weight[4]));
}

// The operand's 18 digits moved up to place 1, in binary, and its exponent lowered to match.
// False when places 1 to 16 are all 0 (the general way handles those), else the value is at
// least 10^17. A nibble above 9 keeps its value; should that need a 19th digit, the value is
// 10^18 or more, which the caller tests.
inline bool dec_normalised_binary(const dec_stored& s, uint64_t& value, int& exponent) {
  exponent = (int)(s.byte0and1 & 0x7F);
  if (s.places1to16 == 0) return false;
  if ((s.places1to16 >> 60) != 0) {
    value = dec_binary18(s.places1to16, s.byte0and1 >> 8, 0);
  } else {
    int k = std::countl_zero(s.places1to16) / 4;
    value = dec_binary18(s.places1to16, s.byte0and1 >> 8, k);
    exponent -= k;
  }
  return true;
}

// Writes digits + carry_in, 18 digits found in binary and at most 3 short (10^18 meaning the
// rounding carried out of the top), as the result of the given sign and exponent. The
// digits are converted from digits alone, so that the conversion need not wait for
// carry_in, and the last pair takes carry_in; when that pair carries (rarely), or the
// exponent leaves 1 to 127, dec_finish writes the result instead.
inline void dec_put_binary(bcd_num& result, uint8_t sign, uint64_t digits, unsigned carry_in,
                           int exponent) {
  uint64_t q2 = digits / 100, q6 = digits / 1000000, q10 = digits / 10000000000,
           q14 = digits / 100000000000000;
  uint64_t last = digits - q2 * 100 + carry_in;
  if (last >= 100 || exponent <= 0 || exponent > 127) [[unlikely]] {
    return dec_finish(result, sign, digits + carry_in, false, exponent);
  }
  const uint16_t* packed = dec_packed4.v;
  uint64_t lo = (uint64_t)packed[q10 - q14 * 10000] << 48 |
                (uint64_t)packed[q6 - q10 * 10000] << 32 | (uint64_t)packed[q2 - q6 * 10000] << 16 |
                (uint64_t)packed[last] << 8;
  dec_put_mantissa(result, (uint8_t)(sign | exponent), dec_nibbles(packed[q14], lo));
}
