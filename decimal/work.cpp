// The work area the four operations share; it starts zeroed.
#include "decimal/work.h"

dec_work_area dec_work;

dec_operand dec_repaired(dec_operand op) {
  constexpr uint64_t ten18 = 1000000000000000000;
  uint64_t v = dec_binary_of(op.mantissa);  // each nibble at its value: at most 1.67 x 10^18
  if (v >= ten18) {
    v = v / 10 + (v % 10 >= 5);
    op.exponent += 1;
  }
  op.mantissa = dec_mantissa_from(v);
  op.zero = op.exponent > 127;
  return op;
}
