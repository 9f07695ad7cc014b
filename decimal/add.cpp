// Addition and subtraction.
#include "decimal/work.h"

namespace {

// result = left + right, with right's sign inverted by negate_right (0x80 for subtraction).
// The operand with the larger exponent (the left one on equal exponents) gives the scale;
// the other is shifted onto it and keeps at most 20 places: the 18 digits and two guard
// digits. The sum is then rounded half up on place 19, except that a difference that sits
// exactly on the half after digits of the smaller operand were lost is rounded down.
void add_signed(bcd_num& result, const bcd_num& right, const bcd_num& left, uint8_t negate_right) {
  dec_operand l = dec_read(left, false);
  dec_operand r = dec_read(right, false);
  r.sign ^= negate_right;
  if (r.zero || l.zero) {
    if (!l.zero) {
      dec_load(l);
    } else if (!r.zero) {
      dec_load(r);
    } else {
      dec_set_zero();  // never a negative zero, nor a copy of digits that act as zero
    }
    dec_store(result);
    return;
  }

  const dec_operand& x = r.exponent > l.exponent ? r : l;
  const dec_operand& y = r.exponent > l.exponent ? l : r;
  int shift = x.exponent - y.exponent;
  if (shift >= 20) {  // y lies wholly below place 20: x is the result, exactly
    dec_load(x);
    dec_store(result);
    return;
  }
  dec_load(y);
  dec_work.mantissa >>= 4 * shift;
  dec_work.exponent = x.exponent;
  dec_u128 xm = x.digits << 8;

  if (x.sign == y.sign) {
    dec_work.mantissa = dec_packed_add(dec_work.mantissa, xm);
    if ((dec_work.mantissa >> 80) != 0) {  // a carry out of place 1: one place down
      dec_work.mantissa >>= 4;
      if (++dec_work.exponent > 127) {
        dec_set_zero();
        dec_store(result);
        return;
      }
    }
    dec_round();
  } else if ((dec_work.mantissa >> 8) >= x.digits) {
    // Only on equal exponents: the guard digits are 0 and the difference is exact.
    dec_work.mantissa = dec_packed_sub(dec_work.mantissa, xm);
    dec_normalise();
  } else {
    dec_work.mantissa = dec_packed_sub(xm, dec_work.mantissa);
    dec_work.sign = x.sign;
    dec_normalise();
    if ((dec_work.mantissa & dec_guard_mask) == 0x50 && shift >= 3) {
      dec_work.mantissa &= ~dec_guard_mask;
    } else {
      dec_round();
    }
  }
  dec_store(result);
}

}  // namespace

void dec_add(bcd_num& result, const bcd_num& right, const bcd_num& left) {
  add_signed(result, right, left, 0x00);
}

void dec_sub(bcd_num& result, const bcd_num& right, const bcd_num& left) {
  add_signed(result, right, left, 0x80);
}
