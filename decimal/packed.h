// Packed decimal held in one 128-bit word, and the conversions to and from binary.
//
// Internal to the decimal package. A digit string lives in the word one digit a nibble, the
// least significant digit in bits 0 to 3, so the whole string is added, subtracted and
// shifted at once instead of a byte at a time.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "decimal/decimal.h"

using dec_u128 = unsigned __int128;

// Where x86-64 instructions (SSE2, and a few steps in assembly) shorten a chain, the package
// uses them; other processors take the plain C++ ways beside them. DECIMAL_PORTABLE selects
// the plain ways on x86-64 too, so that they are built and tested there.
#if defined(__x86_64__) && !defined(DECIMAL_PORTABLE)
#define DEC_X86_64 1
#else
#define DEC_X86_64 0
#endif

// x as it is, but the compiler no longer knows how it was found, and so keeps a choice made
// from it as arithmetic instead of turning it into a branch. Where the choice follows the
// digits, a branch goes the wrong way half the time, which costs more than both ways.
template <class T>
inline T dec_unpredictable(T x) {
#if defined(__GNUC__)
  __asm__("" : "+r"(x));
#endif
  return x;
}

// The digit strings handled here have at most 22 digits (a working mantissa of 20 places and
// the overflow pair above it), so a sum never reaches the top of the word.
constexpr dec_u128 dec_nibbles(uint64_t hi, uint64_t lo) { return (dec_u128)hi << 64 | lo; }
constexpr dec_u128 dec_sixes = dec_nibbles(0x666666, 0x6666666666666666);        // 22 nibbles
constexpr dec_u128 dec_carry_bits = dec_nibbles(0x1111111, 0x1111111111111110);  // bits 4..88

constexpr dec_u128 dec_nines = dec_nibbles(0x999999, 0x9999999999999999);       // 22 nibbles
constexpr dec_u128 dec_digit_bits = dec_nibbles(0xFFFFFF, 0xFFFFFFFFFFFFFFFF);  // 22 nibbles

// a + b + carry_in in decimal; both hold valid digits. A carry out of the 22nd digit is
// left in bit 88.
inline dec_u128 dec_packed_add(dec_u128 a, dec_u128 b, unsigned carry_in = 0) {
  dec_u128 t1 = a + dec_sixes;
  dec_u128 sum = t1 + b + carry_in;
  dec_u128 carries = sum ^ t1 ^ b;
  // Digits that did not carry out got 6 too many.
  dec_u128 no_carry = ~carries & dec_carry_bits;
  return sum - ((no_carry >> 2) | (no_carry >> 3));
}

// a - b in decimal, for a >= b.
inline dec_u128 dec_packed_sub(dec_u128 a, dec_u128 b) {
  dec_u128 diff = a - b;
  // A digit that borrowed from the next one up holds 6 too many.
  dec_u128 borrows = (a ^ b ^ diff) & dec_carry_bits;
  return diff - ((borrows >> 2) | (borrows >> 3));
}

// An operand's bytes in the two words they are stored in (see dec_put_mantissa), bytes 0 to
// 7 and bytes 8 and 9, each with its first byte lowest, so that a result stored just before
// is read again at once.
struct dec_words {
  uint64_t lo;
  unsigned hi;
};

inline dec_words dec_words_of(const bcd_num& n) {
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t lo;
    uint16_t hi;
    std::memcpy(&lo, n.b, 8);
    std::memcpy(&hi, n.b + 8, 2);
    return {lo, hi};
  } else {
    uint64_t lo = 0;
    for (int j = 7; j >= 0; --j) lo = lo << 8 | n.b[j];
    return {lo, (unsigned)n.b[9] << 8 | n.b[8]};
  }
}

// The 18 digits of a bcd_num as a working mantissa (see work.h): d1 in bits 76 to 79, d18 in
// bits 8 to 11, the guard digits below them 0: the number's two words with byte 0 cleared.
inline dec_u128 dec_mantissa_of(const bcd_num& n) {
  dec_words w = dec_words_of(n);
  return dec_nibbles(w.hi, w.lo & ~(uint64_t)0xFF);
}

// Writes byte 0 and a working mantissa whose guard digits and overflow pair are 0.
inline void dec_put_mantissa(bcd_num& n, uint8_t byte0, dec_u128 mantissa) {
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t lo = (uint64_t)mantissa | byte0;
    uint16_t hi = (uint16_t)(mantissa >> 64);
    std::memcpy(n.b, &lo, 8);
    std::memcpy(n.b + 8, &hi, 2);
  } else {
    n.b[0] = byte0;
    for (int j = 1; j <= 9; ++j) n.b[j] = (uint8_t)(mantissa >> (8 * j));
  }
}

// 16 packed digits to their binary value: digit pairs, then groups of four, eight and
// sixteen, each step a whole word at once. Each nibble counts its value, 0 to 15, in its
// place; the value stays below 2^64.
inline uint64_t dec_binary_of16(uint64_t x) {
  x -= 6 * ((x >> 4) & 0x0F0F0F0F0F0F0F0F);       // 16h + l becomes 10h + l
  x -= 156 * ((x >> 8) & 0x00FF00FF00FF00FF);     // 256h + l becomes 100h + l
  x -= 55536 * ((x >> 16) & 0x0000FFFF0000FFFF);  // 65536h + l becomes 10000h + l
  return x - 4194967296 * (x >> 32);              // 2^32 h + l becomes 10^8 h + l
}

// The 18 digits from places 3 to 18 and the byte of places 1 and 2.
inline uint64_t dec_binary_of(uint64_t places3to18, unsigned places1and2) {
  uint64_t top = places1and2 - 6 * (places1and2 >> 4);
  return top * 10000000000000000 + dec_binary_of16(places3to18);
}

// The 18 digits of a working mantissa.
inline uint64_t dec_binary_of(dec_u128 mantissa) {
  return dec_binary_of((uint64_t)(mantissa >> 8), (unsigned)(mantissa >> 72));
}

// Two strings of 8 packed digits, one in each half of x, to their binary values in the same
// halves: digit pairs, then groups of four, then of eight. Each nibble counts its value.
inline uint64_t dec_binary_of_halves(uint64_t x) {
  x -= 6 * ((x >> 4) & 0x0F0F0F0F0F0F0F0F);       // 16h + l becomes 10h + l
  x -= 156 * ((x >> 8) & 0x00FF00FF00FF00FF);     // 256h + l becomes 100h + l
  x -= 55536 * ((x >> 16) & 0x0000FFFF0000FFFF);  // 65536h + l becomes 10000h + l
  return x;
}

// The packed digits of every number below 10^4 (packed.cpp).
struct dec_packed4_table {
  uint16_t v[10000];
};
extern const dec_packed4_table dec_packed4;

// A binary value below 10^18 as the 18 digits of a working mantissa, in the same way.
inline dec_u128 dec_mantissa_from(uint64_t v) {
  uint64_t q1 = v / 10000, q2 = v / 100000000, q3 = v / 1000000000000, q4 = v / 10000000000000000;
  uint64_t lo = (uint64_t)dec_packed4.v[q3 - q4 * 10000] << 48 |
                (uint64_t)dec_packed4.v[q2 - q3 * 10000] << 32 |
                (uint64_t)dec_packed4.v[q1 - q2 * 10000] << 16 | dec_packed4.v[v - q1 * 10000];
  return dec_nibbles((uint64_t)dec_packed4.v[q4] << 8 | lo >> 56, lo << 8);
}
