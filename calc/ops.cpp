// The calculator's keys: calc_press is the one entry for every key, by its object number.
//
// Operations are evaluated from left to right as each operator or equals arrives: the result
// becomes the next first operand. A product from dec_mul reads one power of ten too small in
// the calculator's reading and a quotient from dec_div one too large, so the display and the
// carried operand are corrected after those two.
#include "calc/calc.h"
#include "calc/calc_state.h"

namespace {

constexpr char zero_char = '0';

bool is_operator(int16_t key) {
  return key == calc_key_mul || key == calc_key_div || key == calc_key_add || key == calc_key_sub;
}

int16_t correction_of(int16_t pending) {
  if (pending == calc_key_mul) return 1;
  if (pending == calc_key_div) return -1;
  return 0;
}

// Right after percent with nothing pending the display shows the percent value (0). An
// operator or equals then goes on from there as an evaluation with nothing to compute would:
// the entry counters start afresh and the value shown becomes the first operand, so neither
// the old entry nor its lead exponent survive (5 % = * 2 = gives 0, 55 % + 2 = gives 2).
void settle_lone_percent() {
  if (calc_state == calc_st_percent && calc_pending == calc_pending_none) calc_evaluate();
}

}  // namespace

int16_t calc_shown_is_second() { return is_operator(calc_pending) ? 1 : 0; }

void calc_evaluate() {
  calc_lead_exp2 = calc_lead_unset;
  calc_bias = calc_bias_start;
  calc_nonzero_seen = 0;
  calc_point_typed = 0;
  calc_sign1 = 0;
  calc_sign2 = 0;

  bool refused = calc_pending == calc_key_div && calc_is_zero(calc_op2);
  if (refused) {
    calc_refused = 1;
    calc_show_error();
  } else {
    switch (calc_pending) {
      case calc_key_add:
        dec_add(calc_result, calc_op2, calc_op1);
        break;
      case calc_key_sub:
        dec_sub(calc_result, calc_op2, calc_op1);
        break;
      case calc_key_mul:
        dec_mul(calc_result, calc_op2, calc_op1);
        break;
      case calc_key_div:
        dec_div(calc_result, calc_op2, calc_op1);
        break;
      default:  // nothing pending, or equals: nothing to compute
        break;
    }
    // A zero result takes the form of an empty entry, 0 x 10^-1.
    if (calc_result.b[0] == 0) {
      calc_zero_bytes(calc_result);
      calc_result.b[0] = calc_exp_zero;
    }
    // More than 13 integer digits show "error", yet the result goes on as the first operand.
    calc_show_number(correction_of(calc_pending));
  }
  calc_refused = 0;
  calc_op1 = calc_result;
  calc_nibble = calc_nibble_first;
  calc_line_pos = 0;
  calc_digits = 0;
  if (!refused) {
    if (calc_pending == calc_key_mul) calc_op1.b[0]++;
    if (calc_pending == calc_key_div) calc_op1.b[0]--;
  }
}

void calc_operator_key(int16_t obj) {
  settle_lone_percent();
  if (calc_waiting()) return;  // a second operator does not replace the first
  calc_nibble = calc_nibble_first;
  calc_point_typed = 0;
  if (calc_state == calc_st_recalled) {
    if (calc_target == 0) {
      calc_op1 = calc_memory;
    } else {
      calc_op2 = calc_memory;
      calc_state = calc_st_wait;
      if (calc_pending != calc_pending_none) calc_evaluate();
    }
  } else if (calc_pending == calc_pending_none) {
    calc_target = 0;
    calc_finish_first();
  } else if (calc_pending != calc_key_equals) {
    calc_finish_second();
    calc_evaluate();
  }
  calc_zero_bytes(calc_op2);
  calc_zero_bytes(calc_result);
  calc_state = calc_st_wait;
  calc_target = 1;
  calc_pending = obj;
}

void calc_equals_key() {
  if (calc_pending == calc_key_equals) return;  // equals does not repeat
  settle_lone_percent();
  if (calc_pending == calc_pending_none) {
    if (calc_state == calc_st_recalled) {
      calc_op1 = calc_memory;
    } else {
      calc_target = 0;
      calc_finish_first();
    }
  } else {
    if (calc_state == calc_st_recalled) {
      calc_op2 = calc_memory;
    } else {
      calc_finish_second();
    }
    calc_state = calc_st_done;
    calc_evaluate();
  }
  calc_state = calc_st_done;
  calc_target = 1;
  calc_pending = calc_key_equals;
}

void calc_percent() {
  if (calc_state != calc_st_entry) return;
  if (calc_lead_exp2 == calc_lead_unset) calc_lead_exp2 = static_cast<uint8_t>(calc_digits - 1);
  calc_state = calc_st_percent;
  // The entry read one power of ten lower; with dec_mul's own shift the product is
  // first operand x entry / 100.
  calc_op2.b[0] = static_cast<uint8_t>(calc_lead_exp2 + calc_bias - 1);
  dec_mul(calc_result, calc_op2, calc_op1);
  calc_show_number(0);
  calc_op2 = calc_result;
  // With nothing pending the entry went into the first operand: the lead exponent fixed
  // above belongs to no entry of the second, and the next one must make its own
  // (55 % 3 + 4 = is 7).
  if (calc_pending == calc_pending_none) calc_lead_exp2 = calc_lead_unset;
}

void calc_change_sign() {
  if (calc_state == calc_st_percent) {
    // The percent value shown changes sign and stands as before; a zero one stays as it is.
    if (calc_result.b[0] != 0) {
      calc_result.b[0] ^= calc_sign_bit;
      calc_op2.b[0] = calc_result.b[0];
    }
    return;
  }
  if (calc_line[0] != zero_char) {
    // The number shown changes sign: the second operand while an operator is pending, else
    // the first, also when M+ or M- came right before.
    if (calc_shown_is_second() == 0) {
      if (calc_state == calc_st_recalled) {
        calc_op1 = calc_memory;
        calc_take_recalled(calc_lead_exp1, calc_sign1);
        calc_op1.b[0] ^= calc_sign_bit;
      } else if (calc_state == calc_st_done) {
        calc_sign1 = calc_op1.b[0] & calc_sign_bit;
        calc_op1.b[0] ^= calc_sign_bit;
      } else if (calc_op1.b[0] != 0) {
        // A whole number already (a result, or memory negated once): its sign goes with
        // calc_sign1, so that a second change undoes the first.
        calc_op1.b[0] ^= calc_sign_bit;
      }
      calc_sign1 ^= calc_sign_bit;  // while an entry goes on, calc_finish_first applies it
    } else {
      if (calc_state == calc_st_recalled) {
        calc_op2 = calc_memory;
        calc_take_recalled(calc_lead_exp2, calc_sign2);
      }
      calc_sign2 ^= calc_sign_bit;
      calc_op2.b[0] ^= calc_sign_bit;
    }
    if (calc_line[0] == '-') {
      calc_remove_minus();
    } else {
      calc_insert_minus();
    }
  }
  if (calc_line[0] != zero_char) {
    calc_state = calc_st_negated;
  } else if (calc_state == calc_st_done && calc_pending != calc_key_equals) {
    calc_state = calc_st_wait_new;  // M+ or M- finished the 0 shown
  } else {
    calc_state = calc_st_wait;  // after equals, calc_pending says what follows
  }
}

int16_t calc_press(int16_t obj) {
  if (calc_digit_of_key(obj) >= 0) {
    calc_digit_key(obj);
  } else if (is_operator(obj)) {
    calc_operator_key(obj);
  } else {
    switch (obj) {
      case calc_key_point:
        calc_point_key();
        break;
      case calc_key_equals:
        calc_equals_key();
        break;
      case calc_key_percent:
        calc_percent();
        break;
      case calc_key_sign:
        if (!calc_waiting()) calc_change_sign();
        break;
      case calc_key_clear:
        calc_state = calc_st_entry;
        calc_clear_all();
        break;
      case calc_key_clear_entry:
        calc_clear_operand(calc_target);
        calc_state = calc_st_wait;
        break;
      case calc_key_mem_clear:
        calc_mem_clear();
        break;
      case calc_key_mem_recall:
        calc_mem_recall();
        break;
      case calc_key_mem_add:
        calc_mem_add();
        break;
      case calc_key_mem_sub:
        calc_mem_sub();
        break;
      default:  // the root, the display, the indicator, the filler, or no object at all
        break;
    }
  }
  // While a percent value stands, the display shows it whatever the key left in the line.
  if (calc_state == calc_st_percent) calc_show_number(0);
  calc_refresh();
  // The display keeps showing "error" or the percent value; the line is "0" for what follows.
  if (calc_state == calc_st_percent || calc_line[0] == 'e') calc_clear_line();
  return 0;
}

void calc_reset() {
  calc_last_key = calc_key_clear;  // no key prefix in force
  calc_nonzero_seen = 0;
  calc_state = calc_st_entry;
  calc_clear_all();
  calc_zero_bytes(calc_result);
  calc_zero_bytes(calc_memory);
  // The memory is gone, so its indicator goes too.
  calc_tree[calc_obj_indicator].spec = calc_blank_look;
  calc_copy_display();
}
