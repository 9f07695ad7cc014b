/*
 * Turns the hexadecimal table rows into numbers, runs an operation on them three times with
 * different destinations, and compares the bytes that come out. Operands are copied afresh before
 * each run, because the run before may have overwritten one. The first failed check ends the row
 * with a message naming the run.
 */
#include "decimal/tests/helpers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "decimal/work.h"

bcd_num bcd(const char* hex) {
  bcd_num n{};
  for (int i = 0; i < 10; ++i) {
    char* end = nullptr;
    // strtoul skips the space before each byte and leaves end after its digits; a row with fewer
    // than ten bytes runs out, end stays at hex, and the test aborts.
    n.b[i] = (uint8_t)std::strtoul(hex, &end, 16);
    if (end == hex) std::abort();  // a malformed table row
    hex = end;
  }
  return n;
}

std::string hex(const bcd_num& n) {
  char text[31];
  // Each call's closing null is overwritten by the next; the last lands in text[30], and the line
  // below cuts the final space.
  for (int i = 0; i < 10; ++i) std::snprintf(text + 3 * i, 4, "%02X ", n.b[i]);
  text[29] = 0;
  return text;
}

namespace {

bool zero_expected(const dec_case& c) { return std::strcmp(c.expected, "00") == 0; }

// The destination held `before`; is it now the expected result?
bool matches(const dec_case& c, const bcd_num& before, const bcd_num& after) {
  if (!zero_expected(c)) return hex(after) == hex(bcd(c.expected));
  bcd_num want = before;
  want.b[0] = 0;
  return hex(after) == hex(want);
}

// dec_work outlives each call, so digits left here could reach the next operation.
bool work_area_clean() { return (dec_work.mantissa & ~dec_stored_places) == 0; }

}  // namespace

testing::AssertionResult gives(dec_op op, const dec_case& c) {
  const bcd_num left = bcd(c.left), right = bcd(c.right);
  const char* what = zero_expected(c) ? "zero (byte 0 only)" : c.expected;
  auto fail = [&](const char* how, const bcd_num& got) {
    return testing::AssertionFailure() << c.what << ": " << c.left << " op " << c.right << " "
                                       << how << " gave " << hex(got) << ", want " << what;
  };

  // A pattern without zero bytes, so that bytes wrongly cleared by a zero result show up.
  bcd_num dest = bcd("5A A5 5A A5 5A A5 5A A5 5A A5"), l = left, r = right;
  bcd_num before = dest;
  op(dest, r, l);
  if (!matches(c, before, dest)) return fail("into a separate destination", dest);
  if (hex(l) != hex(left) || hex(r) != hex(right)) return fail("changed an operand", dest);
  if (!work_area_clean()) return fail("left guard or overflow digits set", dest);

  l = left;
  r = right;
  op(l, r, l);
  if (!matches(c, left, l)) return fail("into the left operand", l);
  if (hex(r) != hex(right)) return fail("into the left operand changed the right", r);

  l = left;
  r = right;
  op(r, r, l);
  if (!matches(c, right, r)) return fail("into the right operand", r);
  if (hex(l) != hex(left)) return fail("into the right operand changed the left", l);
  if (!work_area_clean()) return fail("left guard or overflow digits set", r);
  return testing::AssertionSuccess();
}
