// Multiplication.
#include "decimal/binary.h"
#include "decimal/work.h"

#if DEC_X86_64
#include <emmintrin.h>
#endif

// The short way in the wide vector units where the processor has them, chosen as the
// program starts; DECIMAL_NO_WIDE keeps to SSE2, so that the tests try that way too.
#if DEC_X86_64 && !defined(DECIMAL_NO_WIDE)
#define DEC_WIDE 1
#include <immintrin.h>
#else
#define DEC_WIDE 0
#endif

namespace {

constexpr uint64_t ten17 = 100000000000000000, ten18 = 10 * ten17;
#if DEC_X86_64
constinit const uint64_t ten4 = 10000;  // a multiplier from memory keeps a register free
constinit const uint64_t ten15 = 1000000000000000, tenfold = 6338253001141147010;

// The multiplier of the short product v that makes v / 10^12 and the rest of v as a fraction
// of 10^12 (see put_short_product): 2^99 / 10^12 rounded up, or ten times that for 15
// digits, which also takes the one from byte0 (less 64) that the lower exponent asks. A cmov
// and the borrow of its comparison rather than a branch, as the choice follows the digits.
[[gnu::always_inline]] inline uint64_t short_scale(uint64_t product, uint64_t& byte0) {
  uint64_t scale = 633825300114114701;  // 2^99 / 10^12, rounded up
  __asm__(
      "cmp %[ten15], %[product]\n\t"
      "cmovb %[tenfold], %[scale]\n\t"
      "sbb $64, %[byte0]"
      : [scale] "+r"(scale), [byte0] "+r"(byte0)
      : [product] "r"(product), [ten15] "m"(ten15), [tenfold] "m"(tenfold)
      : "cc");
  return scale;
}
#endif

// Places 1 to 8 of both operands (bytes 6 to 9) in binary, and their product. Each nibble
// counts its value in its place, so a nibble above 9 carries as it should. The product is
// taken only when both values are 10^7 to 10^8 - 1, and so it is 10^14 to 10^16 - 1: places
// 1 to 8 are then the operand's first digits whatever its nibbles, as a first digit 0
// leaves a value below 10^7 (unless a nibble above 9 carries into place 1) and a carry out
// of place 1 one of 10^8 or more. False otherwise.
#if DEC_X86_64
// Both operands side by side in a vector register, whose units have their own queue: the
// scalar units are kept for the conversion of the product. Each 16-bit lane holds a 4-digit
// group x = 4096a + 256b + 16c + d, which becomes 1000a + 100b + 10c + d as
// x - 6 (x >> 4) - 60 (x >> 8) - 600 (x >> 12), the three terms found at once (modulo 2^16,
// as the result is below it); then each operand's two groups make 10^4 hi + lo.
//
// Bytes 6 to 9 are read in one load each, which a result stored just before (bytes 0 to 7,
// then 8 and 9) cannot be forwarded to: such an operand waits until both stores are done.
// Reading the four words one at a time costs every short product more than that wait.

// A multiplier the compiler cannot see, so that it multiplies rather than shifting and
// adding one step after another.
inline __m128i opaque16(short m) {
  __m128i v = _mm_set1_epi16(m);
  __asm__("" : "+x"(v));
  return v;
}

inline bool short_product(const bcd_num& left, const bcd_num& right, uint64_t& product) {
  __m128i x = _mm_unpacklo_epi32(_mm_loadu_si32(left.b + 6), _mm_loadu_si32(right.b + 6));
  __m128i tens = _mm_mullo_epi16(_mm_srli_epi16(x, 4), opaque16(6));
  __m128i hundreds = _mm_mullo_epi16(_mm_srli_epi16(x, 8), opaque16(60));
  __m128i thousands = _mm_mullo_epi16(_mm_srli_epi16(x, 12), opaque16(600));
  __m128i groups = _mm_sub_epi16(_mm_sub_epi16(x, tens), _mm_add_epi16(hundreds, thousands));
  __m128i values = _mm_madd_epi16(groups, _mm_set1_epi32(10000 << 16 | 1));
  product = (uint64_t)_mm_cvtsi128_si64(_mm_mul_epu32(values, _mm_srli_epi64(values, 32)));
  // Both v - 10^7 below 9 x 10^7 as unsigned numbers: a signed comparison of both sides
  // less 2^31 (the same as plus 2^31).
  __m128i biased = _mm_add_epi32(values, _mm_set1_epi32(INT32_MAX - 9999999));
  __m128i in_range = _mm_cmplt_epi32(biased, _mm_set1_epi32(INT32_MIN + 90000000));
  return _mm_movemask_epi8(in_range) == 0xFF;
}
#else
inline uint32_t places1to8(const bcd_num& n) {
  dec_words w = dec_words_of(n);
  return (uint32_t)(w.lo >> 48 | (uint64_t)w.hi << 16);
}

inline bool short_product(const bcd_num& left, const bcd_num& right, uint64_t& product) {
  uint64_t both = dec_binary_of_halves((uint64_t)places1to8(left) << 32 | places1to8(right));
  uint64_t a = both >> 32, b = (uint32_t)both;
  product = a * b;
  return a - 10000000 < 90000000 && b - 10000000 < 90000000;
}
#endif

// The first 18 digits of the product of a and b (10^17 to 10^18 - 1 each), rounded half up
// on place 19 after normalising: z / 10^18 for z the product plus half a unit of place 18,
// or ten times the product plus that half when the product's first digit is 0 (lower).
// Of the 36 digits only places 1 to 20 matter so, as the product area of the packed method
// keeps them. estimate + short_by is the result; 10^18 means the rounding carried out of the
// top. estimate comes first, so that its digits can be converted while short_by (0 to 2) is
// found. Which way the normalising goes is not branched on.
struct rounded_product {
  uint64_t estimate;
  unsigned short_by;
  int lower;
};

inline rounded_product multiply(uint64_t a, uint64_t b) {
  constexpr dec_u128 ten35 = (dec_u128)ten17 * ten18;
  constexpr uint64_t half = 5 * ten17;
  dec_u128 product = (dec_u128)a * b;
  dec_u128 y = product + half, x = (dec_u128)a * (10 * b) + half;
  uint64_t lower = product < ten35;
  uint64_t zlo = (uint64_t)y, zhi = (uint64_t)(y >> 64);
#if DEC_X86_64
  // The choice straight from the comparison's borrow: a step or four fewer before the
  // estimate than building a mask from it.
  uint64_t scratch;
  __asm__(
      "cmp %[ten35_lo], %[product_lo]\n\t"
      "mov %[product_hi], %[scratch]\n\t"
      "sbb %[ten35_hi], %[scratch]\n\t"
      "cmovb %[x_lo], %[zlo]\n\t"
      "cmovb %[x_hi], %[zhi]"
      : [zlo] "+r"(zlo), [zhi] "+r"(zhi), [scratch] "=&r"(scratch)
      : [product_lo] "r"((uint64_t)product), [product_hi] "r"((uint64_t)(product >> 64)),
        [ten35_lo] "r"((uint64_t)ten35), [ten35_hi] "r"((uint64_t)(ten35 >> 64)),
        [x_lo] "r"((uint64_t)x), [x_hi] "r"((uint64_t)(x >> 64))
      : "cc");
#else
  uint64_t mask = dec_unpredictable(0 - lower);
  zlo ^= (zlo ^ (uint64_t)x) & mask;
  zhi ^= (zhi ^ (uint64_t)(x >> 64)) & mask;
#endif
  // z below 10^36 + 10^18: its top 64 bits times 2^120 / 10^18 fall at most 2 short.
  constexpr uint64_t inverse = 1329227995784915872;  // 2^120 / 10^18, rounded down
  uint64_t estimate = (uint64_t)(((dec_u128)(zhi << 8 | zlo >> 56) * inverse) >> 64);
  uint64_t rest = zlo - estimate * ten18;  // below 3 x 10^18, so exact mod 2^64
  return {estimate, (unsigned)(rest >= ten18) + (unsigned)(rest >= 2 * ten18), (int)lower};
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
  rounded_product p = multiply(dec_binary_of(l.mantissa), dec_binary_of(r.mantissa));
  dec_finish(result, l.sign ^ r.sign, p.estimate + p.short_by, false, e - p.lower);
}

// Operands of more than 8 significant digits, not normalised or with a nibble above 9: both
// are normalised in binary, and the product's digits are converted from its estimate.
[[gnu::noinline]] void mul_long(bcd_num& result, const bcd_num& right, const bcd_num& left) {
  dec_stored ls = dec_stored_of(left), rs = dec_stored_of(right);
  uint64_t a, b;
  int el, er;
  if (!dec_normalised_binary(ls, a, el) || !dec_normalised_binary(rs, b, er)) {
    return mul_general(result, right, left);
  }
  // A normalised operand below exponent 1 acts as zero, or (on the right, exponent bits 0
  // and sign 1) as a number of exponent 0: both the general way's.
  int e = el + er - 64;
  if (el < 1 || er < 1 || e < 0 || e > 127 || a >= ten18 || b >= ten18) {
    return mul_general(result, right, left);
  }
  rounded_product p = multiply(a, b);
  e -= p.lower;
  uint8_t sign = (uint8_t)((ls.byte0and1 ^ rs.byte0and1) & 0x80);
  dec_put_binary(result, sign, p.estimate, p.short_by, e);
}

// Places 9 to 18 (bytes 1 to 5) all 0, both exponents above 0, and e = el + er - 64 from
// 2 to 127. Bytes 0 to 5 of both, less the sign bits, summed: el + er in byte 0 (at most
// 254) and nothing above it exactly when places 9 to 18 are 0 in both.
[[gnu::always_inline]] inline bool short_exponents(dec_words l, dec_words r) {
  constexpr uint64_t exponent_and_places9to18 = 0x0000FFFFFFFFFF7F;
  uint64_t sum = (l.lo & exponent_and_places9to18) + (r.lo & exponent_and_places9to18);
  return !(sum - 66 > 125 || (l.lo & 0x7F) == 0 || (r.lo & 0x7F) == 0);
}

// Stores the short product (10^14 to 10^16 - 1) with byte0, the two bytes 0 summed.
[[gnu::always_inline]] inline void put_short_product(bcd_num& result, uint64_t byte0,
                                                     uint64_t product) {
  // The product of 15 or 16 digits, exact; with 15, ten times it puts its first digit in
  // place 1, and the exponent is one lower. The two bytes 0 summed, less 64 and that one:
  // the exponent bits give e (1 to 127 here, as e was at least 2), and the sign bits give
  // their exclusive or in bit 7, two of them carrying out of the byte.
  const uint16_t* packed = dec_packed4.v;
#if DEC_X86_64
  // v / 10^12 and the rest of v as a fraction of 10^12 in 64 bits, from one multiplication
  // of the product by 2^99 / 10^12 rounded up (ten times that for 15 digits). The rounding
  // puts the fraction above its value by 4 x 10^-16 to 4 x 10^-15, never below, so each
  // 4-digit group after the first is the top half of the fraction times 10^4, exactly, and
  // the low half is the next fraction: one multiplication for each group and nothing else,
  // as the steps after the product are what this path's time goes on. Written out, as the
  // compiler widens a multiplication by a constant above 2^63 with a correction and saves
  // registers on the stack for it, each slower than the steps saved.
  uint64_t scale = short_scale(product, byte0);
  uint64_t fraction = product, top, group2, group1, group0;
  __asm__(
      "mulq %[scale]\n\t"
      "mov %%rdx, %[top]\n\t"
      "shrd $35, %%rdx, %%rax\n\t"
      "mulq %[ten4]\n\t"
      "mov %%rdx, %[group2]\n\t"
      "mulq %[ten4]\n\t"
      "mov %%rdx, %[group1]\n\t"
      "mulq %[ten4]"
      : "+a"(fraction),
        "=&d"(group0), [top] "=&r"(top), [group2] "=&r"(group2), [group1] "=&r"(group1)
      : [scale] "r"(scale), [ten4] "m"(ten4)
      : "cc");
  // Bytes 0 to 7 are put together in a vector register, each group inserted from the table
  // as it is found, and stored as one word, as they are read again.
  __m128i low = _mm_cvtsi32_si128((int)(uint8_t)byte0);
  low = _mm_insert_epi16(low, packed[group2], 3);
  low = _mm_insert_epi16(low, packed[group1], 2);
  low = _mm_insert_epi16(low, packed[group0], 1);
  _mm_storeu_si64(result.b, low);
  uint16_t high = packed[top >> 35];
  std::memcpy(result.b + 8, &high, 2);
#else
  uint64_t v = product;
  uint64_t lower = product < 1000000000000000;
  uint64_t mask = dec_unpredictable(0 - lower);
  v ^= (v ^ product * 10) & mask;
  byte0 -= 64 + lower;
  // Its 4-digit groups, found from v and from v / 10^8 (below 10^8, where the short
  // reciprocal is exact), and looked up.
  uint64_t q4 = (uint64_t)(((dec_u128)v * 7378697629483821) >> 64) >> 2;   // v / 10^4
  uint64_t q8 = (uint64_t)(((dec_u128)v * 3022314549036573) >> 64) >> 14;  // v / 10^8
  uint64_t q12 = (q8 * 109951163) >> 40;                                   // q8 / 10^4
  uint64_t places5to16 = (uint64_t)packed[q8 - q12 * 10000] << 48 |
                         (uint64_t)packed[q4 - q8 * 10000] << 32 |
                         (uint64_t)packed[v - q4 * 10000] << 16;
  dec_put_mantissa(result, (uint8_t)byte0, dec_nibbles(packed[q12], places5to16));
#endif
}

#if DEC_WIDE
// The constants of the wide way, read from memory by the steps that use them: 6h for each
// nibble h, the multipliers of digit pairs and of groups, and the range of the values.
struct alignas(16) wide_constants_table {
  uint8_t six_times[16];
  uint8_t hundred[16];
  uint16_t ten4[8];
  int32_t less[4];
  uint32_t limit;
};
constinit const wide_constants_table wide_constants = {
    {0, 6, 12, 18, 24, 30, 36, 42, 48, 54, 60, 66, 72, 78, 84, 90},
    {1, 100, 1, 100, 1, 100, 1, 100, 1, 100, 1, 100, 1, 100, 1, 100},
    {1, 10000, 1, 10000, 1, 10000, 1, 10000},
    {-10000000, -10000000, 0, 0},
    90000000};

// The short product's digits: v / 10^12 and the rest as a fraction of 10^12, as above, the
// fraction kept to 52 bits (still above its value, by less than 4 x 10^-15). Each lane of
// a 512-bit register takes the fraction times 100^j (its bits below 2^52: what is left after
// j pairs), and the pair p after it as the top of that times 100 and its tens t as the top
// of that times 10, packed as p + 6t. Lane 0 carries byte 0 through, lane 1 the 0s of
// places 17 and 18; one narrowing store writes the eight bytes.
[[gnu::target("avx512f,avx512ifma")]] [[gnu::always_inline]] inline void put_short_wide(
    bcd_num& result, uint64_t byte0, uint64_t product) {
  uint64_t scale = short_scale(product, byte0);
  uint64_t fraction = product, top;
  __asm__(
      "mulq %[scale]\n\t"
      "shrd $47, %%rdx, %%rax"
      : "+a"(fraction), "=&d"(top)
      : [scale] "r"(scale)
      : "cc");
  const __m512i less_one = _mm512_set_epi64(0, 99, 9999, 999999, 99999999, 9999999999, 0, 0);
  const __m512i hundred = _mm512_set_epi64(100, 100, 100, 100, 100, 100, 0, 0);
  const __m512i ten = _mm512_set_epi64(10, 10, 10, 10, 10, 10, 0, 0);
  const __m512i six = _mm512_set_epi64(6, 6, 6, 6, 6, 6, 0, 0);
  __m512i f = _mm512_set1_epi64((long long)fraction);
  f = _mm512_madd52lo_epu64(f, f, less_one);
  __m512i pairs = _mm512_madd52hi_epu64(_mm512_castsi128_si512(_mm_cvtsi64_si128((long long)byte0)),
                                        f, hundred);
  __m512i tens = _mm512_madd52hi_epu64(_mm512_setzero_si512(), f, ten);
  pairs = _mm512_madd52lo_epu64(pairs, tens, six);
  __asm__("vpmovqb %[pairs], %[low]" : [low] "=m"(*(uint8_t(*)[8])result.b) : [pairs] "v"(pairs));
  uint16_t high = dec_packed4.v[top >> 35];
  std::memcpy(result.b + 8, &high, 2);
}

// The short way on processors with the wide vector units (512-bit registers, 52-bit
// multiplies and byte permutes): the same checks and results in fewer steps. Bytes 6 to 9
// of both operands in one register, as the SSE2 way has them; a byte lookup makes digit
// pairs and two multiply-adds the groups and values. Each nibble counts its value in its
// place, as before.
[[gnu::target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512ifma")]] void mul_short_wide(
    bcd_num& result, const bcd_num& right, const bcd_num& left) {
  dec_words l = dec_words_of(left), r = dec_words_of(right);
  if (!short_exponents(l, r)) return mul_long(result, right, left);
  uint32_t right_places;
  std::memcpy(&right_places, right.b + 6, 4);
  __m128i x = _mm_insert_epi32(_mm_loadu_si32(left.b + 6), (int)right_places, 1);
  // Each byte 16h + l becomes 10h + l less 6h, 6h looked up by the low four bits of the
  // byte shifted right by 4 (the bits shifted in from the next byte are not looked at).
  // Then 100 hi + lo of each two bytes and 10^4 hi + lo of each two groups. Both values
  // 10^7 to 10^8 - 1: v - 10^7 below 9 x 10^7 (as the other two lanes, 0, always are).
  // Written out, as the compiler loads each constant into a register of its own first.
  __m128i values, scratch;
  bool outside;
  __asm__(
      "vpsrlw $4, %[x], %[scratch]\n\t"
      "vpermb %[six_times], %[scratch], %[scratch]\n\t"
      "vpsubb %[scratch], %[x], %[values]\n\t"
      "vpmaddubsw %[hundred], %[values], %[values]\n\t"
      "vpmaddwd %[ten4], %[values], %[values]\n\t"
      "vpaddd %[less], %[values], %[scratch]\n\t"
      "vpcmpnltud %[limit]%{1to4%}, %[scratch], %%k1\n\t"
      "kortestb %%k1, %%k1"
      : [values] "=&v"(values), [scratch] "=&v"(scratch), "=@ccnz"(outside)
      : [x] "v"(x), [six_times] "m"(wide_constants.six_times),
        [hundred] "m"(wide_constants.hundred), [ten4] "m"(wide_constants.ten4),
        [less] "m"(wide_constants.less), [limit] "m"(wide_constants.limit)
      : "k1", "cc");
  if (outside) return mul_long(result, right, left);
  uint64_t product = (uint64_t)_mm_cvtsi128_si64(_mm_mul_epu32(values, _mm_srli_epi64(values, 32)));
  put_short_wide(result, l.lo + r.lo, product);
}

#endif

// The short way in SSE2, which every x86-64 processor has (and the plain C++ way elsewhere).
inline void mul_short(bcd_num& result, const bcd_num& right, const bcd_num& left) {
  dec_words l = dec_words_of(left), r = dec_words_of(right);
  if (!short_exponents(l, r)) return mul_long(result, right, left);
  uint64_t product;
  if (!short_product(left, right, product)) return mul_long(result, right, left);
  put_short_product(result, l.lo + r.lo, product);
}

#if DEC_WIDE
// The way dec_mul takes, chosen once before main runs (until then, the SSE2 way). A jump
// through it costs less than testing a flag on every call.
using mul_way = void(bcd_num&, const bcd_num&, const bcd_num&);
constinit mul_way* short_way = mul_short;

[[gnu::constructor]] void choose_short_way() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
      __builtin_cpu_supports("avx512ifma")) {
    short_way = mul_short_wide;
  }
}
#endif

}  // namespace

// result = left x right, the exact product rounded half up to 18 digits.
//
// The two mantissas are multiplied in binary. Normalised operands of at most 8 significant
// digits each, as typed, convert only those and multiply exactly, with nothing to round;
// longer ones take mul_long, and everything else mul_general.
void dec_mul(bcd_num& result, const bcd_num& right, const bcd_num& left) {
#if DEC_WIDE
  short_way(result, right, left);
#else
  mul_short(result, right, left);
#endif
}
