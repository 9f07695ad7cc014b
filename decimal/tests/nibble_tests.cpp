// Operands with a nibble above 9, which the calculator never builds: each nibble counts its
// value in its place (0A reads as 10), a carry above place 1 moves the number one place down
// rounded half up, and one that would need exponent 128 acts as zero. Every result is made
// of digits 0 to 9.
#include <gtest/gtest.h>

#include <random>

#include "decimal/tests/helpers.h"
#include "decimal/tests/reference.h"
#include "decimal/work.h"

namespace {

struct nibble_case {
  dec_op op;
  dec_case c;
};

// clang-format off
const nibble_case cases[] = {
    {dec_sub, {"41 00 00 00 00 00 00 00 00 A0", "41 00 00 00 00 00 00 00 00 80", "41 00 00 00 00 00 00 00 00 20", "0A is ten: 10 - 8"}},
    {dec_add, {"41 00 00 00 00 00 00 00 00 1A", "41 00 00 00 00 00 00 00 00 10", "41 00 00 00 00 00 00 00 00 30", "1A carries into the digit above: 2 + 1"}},
    {dec_add, {"41 99 99 99 99 99 99 99 99 9A", "00 00 00 00 00 00 00 00 00 00", "42 00 00 00 00 00 00 00 10 10", "a carry above place 1 moves one place down, rounded up"}},
    {dec_add, {"41 FF FF FF FF FF FF FF FF FF", "00 00 00 00 00 00 00 00 00 00", "42 67 66 66 66 66 66 66 66 16", "every nibble F"}},
    {dec_add, {"41 00 00 00 00 00 00 00 0A 00", "00 00 00 00 00 00 00 00 00 00", "3F 00 00 00 00 00 00 00 00 10", "leading zeros before a nibble above 9"}},
    {dec_add, {"00 00 00 00 00 00 00 00 00 FF", "41 00 00 00 00 00 00 00 00 10", "41 00 00 00 00 00 00 00 00 10", "exponent bits 0 act as zero whatever the digits"}},
    {dec_mul, {"7F 00 00 00 00 00 00 00 00 A0", "41 00 00 00 00 00 00 00 00 10", "00", "a number that would need exponent 128 acts as zero"}},
    {dec_mul, {"41 00 00 00 00 00 00 00 00 20", "80 00 00 00 00 00 00 00 00 A0", "81 00 00 00 00 00 00 00 00 20", "a multiplier of byte 0x80 carried to exponent 1"}},
    {dec_div, {"41 00 00 00 00 00 00 00 00 10", "41 00 00 00 00 00 00 00 00 A0", "40 00 00 00 00 00 00 00 00 10", "1 / 10"}},
    {dec_div, {"41 00 00 00 00 00 00 00 00 C0", "41 00 00 00 00 00 00 00 00 30", "41 00 00 00 00 00 00 00 00 40", "12 / 3"}},
};
// clang-format on

TEST(DecNibbleAbove9, Table) {
  for (const nibble_case& n : cases) EXPECT_TRUE(gives(n.op, n.c));
}

int nibble(const bcd_num& n, int place) {
  int byte = n.b[9 - (place - 1) / 2];
  return place % 2 == 1 ? byte >> 4 : byte & 15;
}

void put_nibble(bcd_num& n, int place, int v) {
  uint8_t& byte = n.b[9 - (place - 1) / 2];
  byte = (uint8_t)(place % 2 == 1 ? (byte & 0x0F) | v << 4 : (byte & 0xF0) | v);
}

// The operand as a number with valid digits, worked out digit by digit.
bcd_num repaired(const bcd_num& n, bool zero_exponent_counts) {
  int sign = n.b[0] & 0x80, exponent = n.b[0] & 0x7F;
  if (exponent == 0 && !(zero_exponent_counts && sign != 0)) return n;  // zero all the same
  unsigned __int128 v = 0;
  for (int place = 1; place <= 18; ++place) v = v * 10 + (unsigned)nibble(n, place);
  constexpr uint64_t ten18 = 1000000000000000000;
  if (v >= ten18) {
    v = v / 10 + (v % 10 >= 5 ? 1 : 0);
    ++exponent;
  }
  if (exponent > 127) return bcd_num{};
  bcd_num out{};
  out.b[0] = (uint8_t)(sign | exponent);
  for (int place = 18; place >= 1; --place, v /= 10) put_nibble(out, place, (int)(v % 10));
  return out;
}

// Random digits with one to four nibbles above 9, now and then behind leading zeros, at any
// exponent including the ends, byte 0 now and then 0x00 or 0x80.
bcd_num odd_operand(std::mt19937_64& rng) {
  auto below = [&](int n) { return (int)(rng() % (uint64_t)n); };
  bcd_num n{};
  int length = below(3) == 0 ? 1 + below(4) : 18, zeros = below(4) == 0 ? below(6) : 0;
  for (int place = 1 + zeros; place <= 18 && place <= zeros + length; ++place) {
    put_nibble(n, place, below(4) == 0 ? 9 : below(10));
  }
  for (int k = 1 + below(4); k > 0; --k) put_nibble(n, 1 + below(18), 10 + below(6));
  int exponent = below(3) == 0 ? (below(2) ? 1 + below(3) : 125 + below(3)) : 1 + below(127);
  if (below(20) == 0) exponent = 0;
  n.b[0] = (uint8_t)((below(2) ? 0x80 : 0) | exponent);
  return n;
}

bool digits_valid(const bcd_num& n) {
  for (int place = 1; place <= 18; ++place) {
    if (nibble(n, place) > 9) return false;
  }
  return true;
}

// Byte for byte what the digit-by-digit method gives on the repaired operands, on either
// side or both.
TEST(DecNibbleAbove9, ActsAsTheNumberItsNibblesMake) {
  struct op_pair {
    const char* name;
    dec_op fast, literal;
    bool right_exponent_counts;
  };
  const op_pair ops[] = {{"add", dec_add, lit_add, false},
                         {"sub", dec_sub, lit_sub, false},
                         {"mul", dec_mul, lit_mul, true},
                         {"div", dec_div, lit_div, true}};
  std::mt19937_64 rng(0x0dd5);
  for (const op_pair& op : ops) {
    for (int i = 0; i < 40000; ++i) {
      bcd_num left = odd_operand(rng), right = odd_operand(rng);
      if (i % 3 == 1) left = repaired(left, false);
      if (i % 3 == 2) right = repaired(right, op.right_exponent_counts);
      bcd_num got = bcd("A5 A5 A5 A5 A5 A5 A5 A5 A5 A5"), want = got;
      op.fast(got, right, left);
      ASSERT_EQ(dec_work.mantissa & ~dec_stored_places, 0u)
          << op.name << " " << hex(left) << ", " << hex(right);
      op.literal(want, repaired(right, op.right_exponent_counts), repaired(left, false));
      ASSERT_EQ(hex(got), hex(want)) << op.name << " " << hex(left) << ", " << hex(right);
      EXPECT_TRUE(got.b[0] == 0 || digits_valid(got)) << op.name << " " << hex(got);
    }
  }
}

}  // namespace
