// Many random operands: every result agrees byte for byte with the digit-by-digit method,
// and products, quotients, sums and differences of normalised operands with their value
// (the exact value rounded half up to 18 digits, within the exponent limits).
#include <gtest/gtest.h>

#include <random>

#include "decimal/tests/helpers.h"
#include "decimal/tests/reference.h"
#include "decimal/work.h"

namespace {

class operand_source {
 public:
  explicit operand_source(uint64_t seed) : rng_(seed) {}

  int below(int n) { return (int)(rng_() % (uint64_t)n); }

  // Digits that reach every path: random, runs of 9 and 0 for carries and borrows, 4, 5 and
  // 6 for halves, and short mantissas whose sums and products are often exact.
  void fill_digits(bcd_num& n) {
    int style = below(6), length = 1 + below(18);
    for (int i = 1; i <= 18; ++i) {
      int digit;
      switch (style) {
        case 0:
          digit = 9;
          break;
        case 1:
          digit = below(3) == 0 ? below(10) : 9;
          break;
        case 2:
          digit = below(3) == 0 ? below(10) : 0;
          break;
        case 3:
          digit = 4 + below(3);
          break;
        default:
          digit = below(10);
          break;
      }
      if (i > length && style >= 4) digit = 0;
      if (i == 1 && digit == 0) digit = 1 + below(9);
      put_digit(n, i, digit);
    }
  }

  // A normalised number, or now and then zero.
  bcd_num normal(int exponent) {
    bcd_num n{};
    if (below(40) == 0) return n;
    fill_digits(n);
    n.b[0] = (uint8_t)((below(2) ? 0x80 : 0) | exponent);
    return n;
  }

  int exponent() {
    switch (below(4)) {
      case 0:
        return 1 + below(4);
      case 1:
        return 124 + below(4);
      default:
        return 1 + below(127);
    }
  }

  // A number as typed: 1 to 8 significant digits, the rest 0.
  bcd_num typed(int exponent) {
    bcd_num n{};
    int length = 1 + below(8);
    for (int i = 1; i <= length; ++i) put_digit(n, i, i == 1 ? 1 + below(9) : below(10));
    n.b[0] = (uint8_t)((below(2) ? 0x80 : 0) | exponent);
    return n;
  }

  // A number as typed that nearly fills places 1 to 16: 12 to 16 places, the last of them
  // not 0, and now and then 1 to 3 zeros ahead of the digits (0.05 is typed as 0 5).
  bcd_num typed_long(int exponent) {
    bcd_num n{};
    int zeros = below(3) == 0 ? 1 + below(3) : 0, last = 12 + below(5);
    for (int i = zeros + 1; i <= last; ++i) {
      put_digit(n, i, i == zeros + 1 || i == last ? 1 + below(9) : below(10));
    }
    n.b[0] = (uint8_t)((below(2) ? 0x80 : 0) | exponent);
    return n;
  }

  // x with 1 to 17 zeros shifted in ahead of its digits, the last ones lost.
  bcd_num unnormalised(const bcd_num& x) {
    bcd_num n = x;
    int zeros = 1 + below(17);
    for (int i = 18; i > zeros; --i) put_digit(n, i, digit(n, i - zeros));
    for (int i = 1; i <= zeros; ++i) put_digit(n, i, 0);
    return n;
  }

  // Anything the calculator can pass and more: unnormalised digits, digits all 0 with any
  // exponent, exponent bits 0 with digits, a bare sign bit.
  bcd_num any(int exponent) {
    bcd_num n = normal(exponent);
    switch (below(8)) {
      case 0: {
        int zeros = 1 + below(18);
        for (int i = 18; i > zeros; --i) put_digit(n, i, digit(n, i - zeros));
        for (int i = 1; i <= zeros; ++i) put_digit(n, i, 0);
        break;
      }
      case 1:
        for (int j = 1; j <= 9; ++j) n.b[j] = 0;
        break;
      case 2:
        n.b[0] &= 0x80;
        break;
      default:
        break;
    }
    return n;
  }

  // An exponent near another, so that every alignment shift from 0 to beyond 20 occurs.
  int near(int exponent) {
    int e = exponent + below(47) - 23;
    return e < 1 ? 1 : e > 127 ? 127 : e;
  }

  // A number whose sum with x or difference from x lands on an edge: digits that complement
  // x's to nines (a sum just below or at a carry out of place 1), or x's digits with the
  // first one lowered by 1 (a difference near 0.1, one place of cancellation), shifted by 0
  // to 3 places or by 17 to 21, the last digits changed at random.
  bcd_num partner(const bcd_num& x) {
    bcd_num y = x;
    bool complement = below(2) == 0;
    for (int i = 1; i <= 18; ++i) {
      int d = digit(x, i);
      if (complement) d = 9 - d;
      if (!complement && i == 1 && d > 1) d -= 1;
      if (i > 15 && below(2) == 0) d = below(10);
      put_digit(y, i, d);
    }
    if (digit(y, 1) == 0) put_digit(y, 1, 1 + below(9));
    int e = (x.b[0] & 0x7F) - (below(2) ? below(4) : 17 + below(5));
    y.b[0] = (uint8_t)((below(2) ? 0x80 : 0) | (e < 1 ? 1 : e));
    return y;
  }

 private:
  static int digit(const bcd_num& n, int i) {
    int byte = n.b[9 - (i - 1) / 2];
    return i % 2 == 1 ? byte >> 4 : byte & 15;
  }
  static void put_digit(bcd_num& n, int i, int d) {
    uint8_t& byte = n.b[9 - (i - 1) / 2];
    byte = (uint8_t)(i % 2 == 1 ? (byte & 0x0F) | d << 4 : (byte & 0xF0) | d);
  }

  std::mt19937_64 rng_;
};

struct op_pair {
  const char* name;
  dec_op fast, literal;
  bcd_num (*value)(const bcd_num&, const bcd_num&);
  bool near_exponents;  // align operands of close exponents (addition)
};

const op_pair ops[] = {
    {"add", dec_add, lit_add, val_add, true},
    {"sub", dec_sub, lit_sub, val_sub, true},
    {"mul", dec_mul, lit_mul, val_mul, false},
    {"div", dec_div, lit_div, val_div, false},
};

bool clean() { return (dec_work.mantissa & ~dec_stored_places) == 0; }

// Byte for byte, the untouched bytes of a zero result included.
TEST(DecProperty, AgreesWithTheDigitByDigitMethod) {
  for (const op_pair& op : ops) {
    operand_source src(0x5eed0001);
    for (int i = 0; i < 60000; ++i) {
      int el = src.exponent(), er = op.near_exponents ? src.near(el) : src.exponent();
      bcd_num left = src.any(el), right = src.any(er);
      bcd_num fast = bcd("A5 A5 A5 A5 A5 A5 A5 A5 A5 A5"), literal = fast;
      op.fast(fast, right, left);
      ASSERT_TRUE(clean()) << op.name << " " << hex(left) << ", " << hex(right);
      op.literal(literal, right, left);
      ASSERT_EQ(hex(fast), hex(literal)) << op.name << " " << hex(left) << ", " << hex(right);
    }
  }
}

// Sums and differences at the edges where the result moves a place or the rounding carries.
TEST(DecProperty, SumsAtTheEdgesAgreeWithTheDigitByDigitMethod) {
  operand_source src(0x5eed0003);
  for (int i = 0; i < 100000; ++i) {
    bcd_num x = src.normal(src.exponent());
    bcd_num y = src.partner(x);
    bool swap = src.below(2) == 0;
    const bcd_num& left = swap ? y : x;
    const bcd_num& right = swap ? x : y;
    for (dec_op fast : {dec_add, dec_sub}) {
      bcd_num got = bcd("A5 A5 A5 A5 A5 A5 A5 A5 A5 A5"), want = got;
      fast(got, right, left);
      (fast == dec_add ? lit_add : lit_sub)(want, right, left);
      ASSERT_EQ(hex(got), hex(want))
          << (fast == dec_add ? "add " : "sub ") << hex(left) << ", " << hex(right);
    }
  }
}

// Short operands as typed, on one side or both, and unnormalised ones beside them: each kind
// of pair in turn, so that every shorter way through the operations is taken often.
TEST(DecProperty, ShortAndUnnormalisedOperandsAgreeWithTheDigitByDigitMethod) {
  for (const op_pair& op : ops) {
    operand_source src(0x5eed0004);
    for (int i = 0; i < 80000; ++i) {
      int el = src.exponent(), er = op.near_exponents ? src.near(el) : src.exponent();
      bcd_num left = src.typed(el), right = src.typed(er);
      switch (i % 4) {
        case 1:
          right = src.normal(er);
          break;
        case 2:
          left = src.unnormalised(src.normal(el));
          break;
        case 3:
          left = src.unnormalised(left);
          right = src.unnormalised(src.normal(er));
          break;
        default:
          break;
      }
      if (src.below(2) == 0) std::swap(left, right);
      bcd_num got = bcd("A5 A5 A5 A5 A5 A5 A5 A5 A5 A5"), want = got;
      op.fast(got, right, left);
      ASSERT_TRUE(clean()) << op.name << " " << hex(left) << ", " << hex(right);
      op.literal(want, right, left);
      ASSERT_EQ(hex(got), hex(want)) << op.name << " " << hex(left) << ", " << hex(right);
      if (i % 4 <= 1) {  // normalised: the exact value too
        bcd_num value = op.value(right, left);
        if (value.b[0] == 0) value = bcd("00 A5 A5 A5 A5 A5 A5 A5 A5 A5");
        ASSERT_EQ(hex(got), hex(value)) << op.name << " " << hex(left) << ", " << hex(right);
      }
    }
  }
}

// Sums and differences of numbers as typed that nearly fill 16 places, beside short ones:
// where the result is exact in 16 places and where it just is not.
TEST(DecProperty, LongTypedOperandsAgreeWithTheDigitByDigitMethod) {
  for (dec_op fast : {dec_add, dec_sub}) {
    operand_source src(0x5eed0005);
    for (int i = 0; i < 100000; ++i) {
      int el = src.exponent(), er = src.near(el);
      bcd_num left = src.typed_long(el), right = i % 2 ? src.typed(er) : src.typed_long(er);
      if (src.below(2) == 0) std::swap(left, right);
      bcd_num got = bcd("A5 A5 A5 A5 A5 A5 A5 A5 A5 A5"), want = got;
      fast(got, right, left);
      ASSERT_TRUE(clean()) << hex(left) << ", " << hex(right);
      (fast == dec_add ? lit_add : lit_sub)(want, right, left);
      ASSERT_EQ(hex(got), hex(want))
          << (fast == dec_add ? "add " : "sub ") << hex(left) << ", " << hex(right);
    }
  }
}

TEST(DecProperty, NormalisedOperandsGiveTheRoundedValue) {
  for (const op_pair& op : ops) {
    operand_source src(0x5eed0002);
    for (int i = 0; i < 100000; ++i) {
      int el = src.exponent(), er = op.near_exponents ? src.near(el) : src.exponent();
      bcd_num left = src.normal(el), right = src.normal(er);
      bcd_num got = bcd("A5 A5 A5 A5 A5 A5 A5 A5 A5 A5");
      op.fast(got, right, left);
      bcd_num want = op.value(right, left);
      if (want.b[0] == 0) want = bcd("00 A5 A5 A5 A5 A5 A5 A5 A5 A5");
      ASSERT_EQ(hex(got), hex(want)) << op.name << " " << hex(left) << ", " << hex(right);
    }
  }
}

}  // namespace
