/*
 * Computes sums, differences, products and quotients in two slow ways that the tests compare
 * results with. The lit functions read both operands into single digits, build the result in the
 * shared area w, then normalise, round and store it from there. As w is shared, two of them must
 * not run at once, but result may be one of the operands, since both are read before anything is
 * stored. The val functions hold the digits as integers, keep no state and hand a scaled integer
 * to val_make, which rounds and packs it. In both, a number is 0.digits x 10^(exponent - 64), with
 * places 1 and 2 in byte 9.
 */
#include "decimal/tests/reference.h"

#include <cstdlib>

namespace {

// ---- The digit-by-digit method ---------------------------------------------------------

struct lit_operand {
  int sign, exponent;
  int d[19];  // d[1] to d[18]
  bool zero;
};

// zero_exponent_counts: a byte 0 of 0x80 is a number of exponent 0 (multiplier, divisor).
lit_operand lit_read(const bcd_num& n, bool zero_exponent_counts) {
  lit_operand op{};
  op.sign = n.b[0] & 0x80;
  op.exponent = n.b[0] & 0x7F;
  bool all_zero = true;
  for (int i = 1; i <= 18; ++i) {
    int byte = n.b[9 - (i - 1) / 2];
    op.d[i] = i % 2 == 1 ? byte >> 4 : byte & 15;
    if (op.d[i] != 0) all_zero = false;
  }
  op.zero = all_zero || (op.exponent == 0 && !(zero_exponent_counts && op.sign != 0));
  // Leading zeros are shifted out here, so a nonzero operand has a nonzero first digit from now
  // on, which the exponent comparison in addition and the digit loop in division rely on. Digits
  // 005 with exponent 65 become 5 with exponent 63.
  while (!op.zero && op.d[1] == 0) {
    for (int i = 1; i < 18; ++i) op.d[i] = op.d[i + 1];
    op.d[18] = 0;
    if (--op.exponent < 1) op.zero = true;
  }
  return op;
}

// Places -1 and 0 are the overflow pair, 1 to 18 the digits, 19 and 20 the guard digits, 21
// to 36 the low product digits.
struct lit_area {
  int sign, exponent;
  int p[38];
  int& at(int place) { return p[place + 1]; }
};
lit_area w;

void lit_clear() {
  for (int& x : w.p) x = 0;
}

void lit_load(const lit_operand& op) {
  lit_clear();
  w.sign = op.sign;
  w.exponent = op.exponent;
  for (int i = 1; i <= 18; ++i) w.at(i) = op.d[i];
}

// The sign is left as it was, because lit_store ignores it when the exponent is 0.
void lit_zero() {
  lit_clear();
  w.exponent = 0;
}

void lit_shift_left(int places) {
  for (int i = 1; i <= 20; ++i) w.at(i) = i + places <= 20 ? w.at(i + places) : 0;
}

// Returns false when the exponent went below 0 on the way.
bool lit_normalise() {
  // Digits that are all 0 also end this loop: the exponent runs down until it passes 0, so equal
  // operands subtracted come out as zero.
  while (w.at(1) == 0 && w.at(2) == 0) {
    lit_shift_left(2);
    w.exponent -= 2;
    if (w.exponent < 0) {
      w.exponent = 0;
      return false;
    }
  }
  if (w.at(1) == 0) {
    lit_shift_left(1);
    if (--w.exponent < 0) {
      w.exponent = 0;
      return false;
    }
  }
  return true;
}

void lit_round() {
  // Place 19 alone decides the rounding.
  int carry = w.at(19) + 5 >= 10;
  w.at(19) = w.at(20) = 0;
  for (int i = 18; i >= -1 && carry; --i) {
    int v = w.at(i) + 1;
    carry = v >= 10;
    w.at(i) = v % 10;
  }
  // A carry gets this far only when places 1 to 18 were all 9, so the digits become 1 and
  // seventeen zeros, one exponent higher.
  if (w.at(-1) != 0 || w.at(0) != 0) {
    w.at(-1) = w.at(0) = 0;
    for (int i = 1; i <= 18; ++i) w.at(i) = i == 1;
    if (++w.exponent > 127) lit_zero();
  }
}

void lit_store(bcd_num& result) {
  // A zero result writes byte 0 alone and leaves the digit bytes as they were.
  if (w.exponent == 0) {
    result.b[0] = 0;
  } else {
    result.b[0] = (uint8_t)(w.sign | w.exponent);
    for (int j = 1; j <= 9; ++j) {
      int first = 2 * (9 - j) + 1;
      result.b[j] = (uint8_t)(w.at(first) << 4 | w.at(first + 1));
    }
  }
  if (w.at(19) != 0 || w.at(20) != 0 || w.at(-1) != 0 || w.at(0) != 0) std::abort();
}

void lit_add_signed(bcd_num& result, const bcd_num& right, const bcd_num& left, int negate) {
  lit_operand l = lit_read(left, false), r = lit_read(right, false);
  r.sign ^= negate;
  if (r.zero) {
    l.zero ? lit_zero() : lit_load(l);
    return lit_store(result);
  }
  if (l.zero) {
    lit_load(r);
    return lit_store(result);
  }
  const lit_operand& x = r.exponent > l.exponent ? r : l;
  const lit_operand& y = r.exponent > l.exponent ? l : r;
  int d = x.exponent - y.exponent;
  // From a distance of 20 on, the first digit of y would land past place 20, so x is the result.
  if (d >= 20) {
    lit_load(x);
    return lit_store(result);
  }
  lit_load(y);
  // Runs from the last place down because the shift is done in place; digits of y pushed past
  // place 20 are lost.
  for (int i = 20; i >= 1; --i) w.at(i) = i - d >= 1 ? w.at(i - d) : 0;
  w.exponent = x.exponent;

  if (x.sign == y.sign) {
    int carry = 0;
    for (int i = 18; i >= 1; --i) {
      int v = w.at(i) + x.d[i] + carry;
      carry = v >= 10;
      w.at(i) = v % 10;
    }
    if (carry) {
      for (int i = 20; i >= 2; --i) w.at(i) = w.at(i - 1);
      w.at(1) = 1;
      if (++w.exponent > 127) {
        lit_zero();
        return lit_store(result);
      }
    }
    lit_round();
    return lit_store(result);
  }
  int cmp = 0;
  for (int i = 1; i <= 18 && cmp == 0; ++i) cmp = w.at(i) - x.d[i];
  // Reached only with equal exponents: otherwise y has a 0 in place 1 and x does not. The guard
  // digits are therefore 0 and no rounding is needed.
  if (cmp >= 0) {
    int borrow = 0;
    for (int i = 18; i >= 1; --i) {
      int v = w.at(i) - x.d[i] - borrow;
      borrow = v < 0;
      w.at(i) = v + 10 * borrow;
    }
    lit_normalise();
    return lit_store(result);
  }
  int borrow = 0;
  for (int i = 20; i >= 1; --i) {
    int v = (i <= 18 ? x.d[i] : 0) - w.at(i) - borrow;
    borrow = v < 0;
    w.at(i) = v + 10 * borrow;
  }
  w.sign = x.sign;
  lit_normalise();
  // From d = 3 on, y may have lost digits past place 20, so a remainder of exactly 50 may really
  // be just under a half and is dropped. For 2 followed by zeros less 5 followed by zeros, with d
  // = 18, the digits are 1, seventeen nines and 50, and the result keeps the nines.
  if (w.at(19) == 5 && w.at(20) == 0 && d >= 3) {
    w.at(19) = 0;
  } else {
    lit_round();
  }
  lit_store(result);
}

// Adds count digits (most significant first) into the area with the last at place last.
void lit_add_at(const int* digits, int count, int last) {
  int carry = 0;
  for (int k = count - 1; k >= 0; --k) {
    int v = w.at(last - (count - 1 - k)) + digits[k] + carry;
    carry = v >= 10;
    w.at(last - (count - 1 - k)) = v % 10;
  }
  for (int place = last - count; carry; --place) {
    if (place < -1) std::abort();  // cannot happen: the product stays below 100 x left
    int v = w.at(place) + 1;
    carry = v >= 10;
    w.at(place) = v % 10;
  }
}

// Normalising for multiplication and division: an exponent that went below 0 is zero.
void lit_finish(bcd_num& result) {
  // An exponent of exactly 0 passes, and a carry in lit_round can still lift it to 1.
  if (!lit_normalise()) {
    lit_zero();
  } else {
    lit_round();
  }
  lit_store(result);
}

}  // namespace

void lit_add(bcd_num& result, const bcd_num& right, const bcd_num& left) {
  lit_add_signed(result, right, left, 0x00);
}

void lit_sub(bcd_num& result, const bcd_num& right, const bcd_num& left) {
  lit_add_signed(result, right, left, 0x80);
}

void lit_mul(bcd_num& result, const bcd_num& right, const bcd_num& left) {
  lit_operand l = lit_read(left, false), r = lit_read(right, true);
  // Both exponents carry the offset 64, so one is taken off. For 2 x 3 this is 65 + 65 - 64 = 66,
  // and normalising 06 gives 6 with exponent 65. The limit is tested before that step, so 128 is
  // zero even if normalising would bring it to 127.
  int e = l.exponent + r.exponent - 64;
  if (l.zero || r.zero || e >= 128 || e < 0) {
    lit_zero();
    return lit_store(result);
  }
  int once[18], ten_times[20];
  for (int i = 0; i < 18; ++i) once[i] = ten_times[i + 1] = l.d[i + 1];
  ten_times[0] = ten_times[19] = 0;
  lit_clear();
  w.sign = l.sign ^ r.sign;
  w.exponent = e;
  // Byte 1 of the multiplier, its last two digits, comes first, ending at place 36; each further
  // byte ends two places higher. A digit is multiplied by adding the left operand that many times.
  for (int j = 1; j <= 9; ++j) {
    int upper = r.d[2 * (9 - j) + 1], lower = r.d[2 * (9 - j) + 2];
    int last = 36 - 2 * (j - 1);
    for (int k = 0; k < lower; ++k) lit_add_at(once, 18, last);
    for (int k = 0; k < upper; ++k) lit_add_at(ten_times, 20, last);
  }
  for (int i = 21; i <= 36; ++i) w.at(i) = 0;
  lit_finish(result);
}

void lit_div(bcd_num& result, const bcd_num& right, const bcd_num& left) {
  lit_operand l = lit_read(left, false), r = lit_read(right, true);
  // The first quotient digit is the units digit but goes to place 1, hence 65 and not 64. For 1 /
  // 2 the digits are 05 with exponent 65, normalised to 5 with exponent 64.
  int e = l.exponent - r.exponent + 65;
  if (l.zero || r.zero || e >= 128 || e < 0) {
    lit_zero();
    return lit_store(result);
  }
  int rem[20] = {};  // the overflow pair, then places 1 to 18
  for (int i = 1; i <= 18; ++i) rem[i + 1] = l.d[i];
  int quotient[20] = {};
  for (int place = 0; place < 20; ++place) {
    int q = 0;
    for (;;) {
      int trial[20], borrow = 0;
      for (int i = 19; i >= 0; --i) {
        int v = rem[i] - (i >= 2 ? r.d[i - 1] : 0) - borrow;
        borrow = v < 0;
        trial[i] = v + 10 * borrow;
      }
      if (borrow) break;  // the digit is found; the remainder stays as it was
      for (int i = 0; i < 20; ++i) rem[i] = trial[i];
      if (++q > 9) std::abort();
    }
    quotient[place] = q;
    // The remainder is now below the divisor, so the digit shifted out is 0 and the next quotient
    // digit is at most 9.
    for (int i = 0; i < 19; ++i) rem[i] = rem[i + 1];
    rem[19] = 0;
  }
  lit_clear();
  w.sign = l.sign ^ r.sign;
  w.exponent = e;
  for (int i = 1; i <= 20; ++i) w.at(i) = quotient[i - 1];
  lit_finish(result);
}

// ---- The exact value ---------------------------------------------------------------------

namespace {

using u128 = unsigned __int128;

struct val_num {
  int sign, exponent;
  uint64_t m;  // the 18 digits as an integer
  bool zero;
};

// Unlike lit_read, this leaves leading zeros in m and takes exponent 0 as zero whatever the sign.
val_num val_read(const bcd_num& n) {
  val_num v{n.b[0] & 0x80, n.b[0] & 0x7F, 0, false};
  for (int j = 9; j >= 1; --j) v.m = v.m * 100 + (n.b[j] >> 4) * 10 + (n.b[j] & 15);
  v.zero = v.exponent == 0 || v.m == 0;
  return v;
}

// n may be at most 38, the largest power of ten that fits in 128 bits.
u128 pow10(int n) {
  u128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

int digit_count(u128 v) {
  int n = 0;
  for (; v != 0; v /= 10) ++n;
  return n;
}

bcd_num val_zero() { return bcd_num{}; }

// value x 10^(exponent - 64) with value an integer of `places` digits' scale: the number is
// 0.value x 10^(exponent - 64) when value has exactly `places` digits. Rounded half up to 18
// digits unless truncate.
bcd_num val_make(int sign, u128 value, int places, int exponent, bool truncate) {
  if (value == 0) return val_zero();
  int n = digit_count(value);
  // A value shorter than its scale has leading zeros, which lower the exponent; a longer one had a
  // carry, which raises it. 2 x 3 gives 35 digits on a scale of 36, so 66 becomes 65.
  exponent += n - places;
  u128 r;
  if (n > 18) {
    u128 unit = pow10(n - 18);
    r = value / unit;
    if (!truncate && value % unit >= unit / 2) r += 1;
    if (r == pow10(18)) {
      r /= 10;
      exponent += 1;
    }
  } else {
    r = value * pow10(18 - n);
  }
  if (exponent < 1 || exponent > 127) return val_zero();
  bcd_num out{};
  out.b[0] = (uint8_t)(sign | exponent);
  for (int j = 1; j <= 9; ++j) {
    int pair = (int)(r % 100);
    r /= 100;
    out.b[j] = (uint8_t)((pair / 10) << 4 | pair % 10);
  }
  return out;
}

bcd_num val_add_signed(const bcd_num& right, const bcd_num& left, int negate) {
  val_num l = val_read(left), r = val_read(right);
  r.sign ^= negate;
  if (l.zero && r.zero) return val_zero();
  if (r.zero) return val_make(l.sign, l.m, 18, l.exponent, false);
  if (l.zero) return val_make(r.sign, r.m, 18, r.exponent, false);
  const val_num& x = r.exponent > l.exponent ? r : l;
  const val_num& y = r.exponent > l.exponent ? l : r;
  int d = x.exponent - y.exponent;
  if (d >= 20) return val_make(x.sign, x.m, 18, x.exponent, false);
  if (x.sign == y.sign) {  // the exact sum
    // With d at most 19 the sum has no more than 38 digits, so it fits.
    return val_make(x.sign, (u128)x.m * pow10(d) + y.m, 18 + d, x.exponent, false);
  }
  // The difference with y cut after place 20 of x's scale.
  u128 xs = (u128)x.m * 100;
  u128 ys = d <= 2 ? (u128)y.m * pow10(2 - d) : y.m / (uint64_t)pow10(d - 2);
  if (ys > xs) return val_make(y.sign, ys - xs, 20, x.exponent, false);
  u128 diff = xs - ys;
  int n = digit_count(diff);
  // Brings the difference to 20 digits to read the last two, the same pair lit_add_signed tests in
  // places 19 and 20. With 18 digits or fewer nothing is left to round.
  u128 guards = n >= 19 ? (diff * pow10(20 - n)) % 100 : 0;
  return val_make(x.sign, diff, 20, x.exponent, guards == 50 && d >= 3);
}

}  // namespace

bcd_num val_add(const bcd_num& right, const bcd_num& left) {
  return val_add_signed(right, left, 0x00);
}

bcd_num val_sub(const bcd_num& right, const bcd_num& left) {
  return val_add_signed(right, left, 0x80);
}

bcd_num val_mul(const bcd_num& right, const bcd_num& left) {
  val_num l = val_read(left), r = val_read(right);
  int e = l.exponent + r.exponent - 64;
  if (l.zero || r.zero || e >= 128) return val_zero();
  return val_make(l.sign ^ r.sign, (u128)l.m * r.m, 36, e, false);
}

bcd_num val_div(const bcd_num& right, const bcd_num& left) {
  val_num l = val_read(left), r = val_read(right);
  int e = l.exponent - r.exponent + 65;
  if (l.zero || r.zero || e >= 128) return val_zero();
  // Twenty digits of the quotient l.m / r.m < 10, and whether anything is left over: the
  // digits beyond place 19 decide nothing but the rounding, which needs place 19 alone.
  u128 q = (u128)l.m * pow10(19) / r.m;
  // With normalised operands q has 20 digits, or 19 when l.m is below r.m, and val_make then
  // lowers the exponent by 1.
  return val_make(l.sign ^ r.sign, q, 20, e, false);
}
