// The decimal package's work area and the steps its four operations share.
//
// Internal to the package. Every operation loads its left operand into the accumulator,
// combines it with the right operand and stores the accumulator into the destination. The
// accumulator's working mantissa is one packed word (see packed.h):
//
//   bits 80..87  the overflow pair above place 1 (a carry out of the top lands here)
//   bits 76..79  place 1, the first digit
//   ...
//   bits  8..11  place 18, the last digit of a stored number
//   bits  0..7   places 19 and 20, the guard digits
//
// Between operations the guard digits and the overflow pair are 0; every operation leaves
// them so, whatever its result.
#pragma once

#include <cstdint>

#include "decimal/decimal.h"
#include "decimal/packed.h"

struct dec_work_area {
  uint8_t sign;  // 0x00 or 0x80
  int exponent;  // excess 64; 0 means the accumulator is zero
  dec_u128 mantissa;
};
extern dec_work_area dec_work;

constexpr dec_u128 dec_place1 = (dec_u128)1 << 76;
constexpr dec_u128 dec_guard_mask = 0xFF;
constexpr dec_u128 dec_stored_places = dec_nibbles(0xFFFF, 0xFFFFFFFFFFFFFF00);  // places 1-18

// An operand as the operations see it. Two kinds of operand act as zero: one whose exponent
// bits are 0, and one whose 18 digits are all 0 whatever its exponent (the calculator keeps
// its cleared entries so). An operand whose first digit is 0 while another is not (the
// calculator packs "0.05" as the digits 0 5) is normalised first, which keeps its value;
// if its exponent would fall below 1 on the way, it is too small to hold and acts as zero.
struct dec_operand {
  uint8_t sign;
  int exponent;
  dec_u128 mantissa;  // normalised, as a working mantissa with guard digits 0
  bool zero;
};

// The digits that are 0 ahead of the first that is not, from place 1 down, in a mantissa
// that is not 0 and has nothing above place 1.
inline int dec_leading_zero_digits(dec_u128 m) {
  uint64_t hi = (uint64_t)(m >> 64);
  return hi != 0 ? (std::countl_zero(hi) - 48) / 4 : 4 + std::countl_zero((uint64_t)m) / 4;
}

// Whether every nibble of a working mantissa is a digit: a nibble above 9 has its top bit set
// and one of the two below it.
inline bool dec_digits_valid(dec_u128 m) {
  constexpr dec_u128 top_bits = dec_nibbles(0x888888, 0x8888888888888888);
  return (m & (m << 1 | m << 2) & top_bits) == 0;
}

// An operand with a nibble above 9 is read as the number its nibbles make when each counts
// its value in its place, as decimal adjustment would carry it: the digits 0A read as 10, so
// 41 00 00 00 00 00 00 00 00 A0 is 1 x 10^1. When the carries reach above place 1 the number
// moves one place down, rounded half up on the digit that leaves, one exponent higher; a
// number that would so need exponent 128 is too large to hold and acts as zero. The
// calculator never builds such operands; this gives them one meaning in every operation.
// Returns op with its digits made valid; zero says whether it now acts as zero.
[[gnu::cold]] dec_operand dec_repaired(dec_operand op);

// zero_exponent_counts: whether an operand whose exponent bits are 0 but whose sign bit is 1
// is taken as a number of exponent 0. The right operand of a multiplication or division is:
// those test its whole byte 0 for zero.
inline dec_operand dec_read(const bcd_num& n, bool zero_exponent_counts) {
  dec_operand op;
  op.sign = n.b[0] & 0x80;
  op.exponent = n.b[0] & 0x7F;
  op.mantissa = dec_mantissa_of(n);
  op.zero = op.mantissa == 0 || (op.exponent == 0 && !(zero_exponent_counts && op.sign != 0));
  if (!op.zero && !dec_digits_valid(op.mantissa)) op = dec_repaired(op);
  if (!op.zero && (op.mantissa >> 76) == 0) {
    int k = dec_leading_zero_digits(op.mantissa);
    op.mantissa <<= 4 * k;
    op.exponent -= k;
    op.zero = op.exponent < 1;
  }
  return op;
}

// For the shorter way of addition: moves the digits of a working mantissa whose first digit
// is 0 up to place 1 and lowers exponent to match. False when places 1 to 16 are all 0 or the
// exponent would fall below 1, which the general way handles.
inline bool dec_normalise_operand(dec_u128& m, int& exponent) {
  uint64_t places1to16 = (uint64_t)(m >> 16);
  if (places1to16 == 0) return false;
  int k = std::countl_zero(places1to16) / 4;
  m <<= 4 * k;
  exponent -= k;
  return exponent >= 1;
}

// For the binary ways of multiplication and division: moves the digits of an operand whose
// first digit is 0 up to place 1 and lowers exponent to match. False when places 1 to 16 are
// all 0 or the exponent would fall below 1, which the general way handles. (Nibbles above 9
// keep their value so; should that need a 19th digit, the binary value shows it.)
inline bool dec_normalise_operand(uint64_t& places3to18, unsigned& places1and2, int& exponent) {
  dec_u128 m = (dec_u128)places1and2 << 64 | places3to18;  // place 18 in bits 0 to 3
  uint64_t places1to16 = (uint64_t)(m >> 8);
  if (places1to16 == 0) return false;
  int k = std::countl_zero(places1to16) / 4;
  m <<= 4 * k;
  exponent -= k;
  places3to18 = (uint64_t)m;
  places1and2 = (unsigned)(m >> 64) & 0xFF;
  return exponent >= 1;
}

inline void dec_load(const dec_operand& op) {
  dec_work.sign = op.sign;
  dec_work.exponent = op.exponent;
  dec_work.mantissa = op.mantissa;
}

// A zero result, or an overflow or underflow, which also give zero.
inline void dec_set_zero() {
  dec_work.exponent = 0;
  dec_work.mantissa = 0;
}

// Shifts the working mantissa left until place 1 is not 0, lowering the exponent by the
// places shifted. A mantissa of all zeros, or one whose exponent would go below 0, gives
// zero. (Shifting two places at a time, as the digit-by-digit method does, stops at the
// same point; where it stops early the result is zero either way.)
inline void dec_normalise() {
  dec_u128 m = dec_work.mantissa;
  if (m == 0) {
    dec_work.exponent = 0;
    return;
  }
  int k = dec_leading_zero_digits(m);
  if (dec_work.exponent < k) {
    dec_set_zero();
    return;
  }
  dec_work.mantissa = m << (4 * k);
  dec_work.exponent -= k;
}

// Rounds half up on place 19 and clears the guard digits. A carry out of place 1 makes the
// digits 1 followed by 17 zeros one exponent higher; above exponent 127 the result is zero.
inline void dec_round() {
  dec_u128 m = dec_packed_add(dec_work.mantissa, 0x50) & ~dec_guard_mask;
  if ((m >> 80) != 0) {
    m = dec_place1;
    if (++dec_work.exponent > 127) {
      dec_set_zero();
      return;
    }
  }
  dec_work.mantissa = m;
}

// Writes the accumulator into the destination: a zero result writes byte 0 only, and leaves
// bytes 1 to 9 as they were. The guard digits and the overflow pair are left at 0.
inline void dec_store(bcd_num& result) {
  dec_u128 m = dec_work.mantissa & dec_stored_places;
  dec_work.mantissa = m;
  if (dec_work.exponent == 0) {
    result.b[0] = 0x00;
  } else {
    dec_put_mantissa(result, (uint8_t)(dec_work.sign | dec_work.exponent), m);
  }
}

// Multiplication and division form their digits in binary (see mul.cpp, div.cpp) and end
// here, with the same normalisation and rounding as the packed steps above, writing the
// destination straight away: first18 holds the first 18 digits of the normalised result
// (10^17 <= first18 < 10^18), round_up whether its place 19 is 5 or more, exponent its
// exponent after normalisation. Normalisation that took the exponent below 0 leaves a value
// too small to hold: zero, even when rounding would carry out of the top (the carry cannot
// bring such a value back into range).
inline void dec_finish(bcd_num& result, uint8_t sign, uint64_t first18, bool round_up,
                       int exponent) {
  constexpr uint64_t ten17 = 100000000000000000;
  if (exponent < 0) {
    result.b[0] = 0x00;
    return;
  }
  first18 += round_up;
  if (first18 == 10 * ten17) {
    first18 = ten17;
    ++exponent;
  }
  if (exponent == 0 || exponent > 127) {
    result.b[0] = 0x00;
    return;
  }
  dec_put_mantissa(result, (uint8_t)(sign | exponent), dec_mantissa_from(first18));
}
