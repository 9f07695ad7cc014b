// The decimal operations on any twenty bytes. Every result is well formed (a zero writes
// byte 0 only and is never negative; otherwise every digit nibble is 0 to 9 and the first
// digit is not 0), an operation gives the same into a fresh destination as into either
// operand, and for operands of decimal digits it gives what the digit-by-digit reference
// gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "decimal/decimal.h"
#include "decimal/tests/reference.h"

namespace {

using dec_op = void (*)(bcd_num&, const bcd_num&, const bcd_num&);

struct op_pair {
  dec_op ours, reference;
};
const op_pair ops[] = {
    {dec_add, lit_add},
    {dec_sub, lit_sub},
    {dec_mul, lit_mul},
    {dec_div, lit_div},
};

bool digits_only(const bcd_num& n) {
  for (int i = 1; i < 10; i++) {
    if ((n.b[i] >> 4) > 9 || (n.b[i] & 15) > 9) return false;
  }
  return true;
}

// A result's meaning: a zero, or a sign, an exponent and 18 digits.
void check_well_formed(const bcd_num& r, const bcd_num& before) {
  if (r.b[0] == 0) {
    // A zero writes byte 0 only.
    if (std::memcmp(r.b + 1, before.b + 1, 9) != 0) std::abort();
    return;
  }
  if ((r.b[0] & 0x7f) == 0) std::abort();  // a negative zero
  if (!digits_only(r)) std::abort();
  if ((r.b[9] >> 4) == 0) std::abort();  // not normalised
}

bool same(const bcd_num& a, const bcd_num& b) {
  if (a.b[0] != b.b[0]) return false;
  return a.b[0] == 0 || std::memcmp(a.b, b.b, sizeof a.b) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 21) return 0;
  bcd_num left, right;
  std::memcpy(left.b, data, 10);
  std::memcpy(right.b, data + 10, 10);
  const op_pair& op = ops[data[20] & 3];

  bcd_num fresh;
  std::memset(fresh.b, 0xEE, sizeof fresh.b);
  const bcd_num before = fresh;
  op.ours(fresh, right, left);
  check_well_formed(fresh, before);

  // Into the left operand, then into the right one: the same value.
  bcd_num into_left = left;
  op.ours(into_left, right, into_left);
  if (!same(into_left, fresh)) std::abort();
  bcd_num into_right = right;
  op.ours(into_right, into_right, left);
  if (!same(into_right, fresh)) std::abort();

  if (digits_only(left) && digits_only(right)) {
    bcd_num expected;
    std::memset(expected.b, 0xEE, sizeof expected.b);
    op.reference(expected, right, left);
    if (!same(expected, fresh)) std::abort();
  }
  return 0;
}
