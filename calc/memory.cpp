// The memory register and its "m" indicator.
//
// M+ and M- add the number shown to the memory or take it away, and leave the display as it
// is; the entry they finish can still go on to an operator or equals. MR makes the memory the
// next operand. The indicator shows "m" from the first M+ or M- until MC or a reset.
#include "calc/calc.h"
#include "calc/calc_state.h"
#include "platform/xol.h"
#include "shell/shell.h"

namespace {

// Drawn at once: keys reach the calculator only while its window is on top, and with no
// window there is nothing to draw into.
void redraw_indicator() {
  if (calc_wh == 0) return;
  const xol_object& root = calc_tree[0];
  const xol_object& ind = calc_tree[calc_obj_indicator];
  xol_draw(calc_tree, calc_obj_indicator, 0, static_cast<int16_t>(root.x + ind.x),
           static_cast<int16_t>(root.y + ind.y), ind.w, ind.h);
}

void apply(bool subtract, const bcd_num& number) {
  if (subtract) {
    dec_sub(calc_result, number, calc_memory);
  } else {
    dec_add(calc_result, number, calc_memory);
  }
}

// The entry finished into the first operand's exponent byte; a whole number there (a
// result, or memory negated once) is taken as it is. The lead exponent stays fixed: the
// operator or equals that follows finishes the same entry again and must find the same
// power of ten, which the count of digits alone does not give once a point was typed
// (12.5 M+ + 1 = is 13.5).
const bcd_num& first_operand() {
  uint8_t made = calc_entry_exponent(calc_lead_exp1, calc_sign1);
  if (calc_state == calc_st_negated) {
    if (calc_op1.b[0] == 0) calc_op1.b[0] = made;
  } else if (calc_state != calc_st_done) {
    calc_op1.b[0] = made;
  }
  if (calc_state == calc_st_recalled) {
    calc_op1 = calc_memory;
    calc_take_recalled(calc_lead_exp1, calc_sign1);
  }
  return calc_op1;
}

// As for the first operand, the lead exponent stays fixed for the finish that follows and
// for a second M+ or M-.
const bcd_num& second_operand() {
  calc_op2.b[0] = calc_entry_exponent(calc_lead_exp2, calc_sign2);
  if (calc_state == calc_st_recalled) {
    calc_op2 = calc_memory;
    calc_take_recalled(calc_lead_exp2, calc_sign2);
  }
  return calc_op2;
}

// M+ and M- take the number shown (calc_bias and calc_digits stay, so an operator or equals
// that follows still finishes the same entry):
// - with an operator pending, the second operand, also right after M+, M- or a sign change;
// - right after percent, the percent value, which stays shown and pending as before;
// - after equals and EC (or a sign change of a "0" result) the display shows 0: nothing;
// - otherwise the first operand: the entry, or the result after equals.
void change_memory(bool subtract) {
  if (calc_state == calc_st_percent) {
    apply(subtract, calc_op2);
    calc_memory = calc_result;
    calc_result = calc_op2;
    calc_tree[calc_obj_indicator].spec = calc_m_look;
    redraw_indicator();
    return;
  }
  if (calc_state == calc_st_wait && calc_pending == calc_key_equals) {
    bcd_num nothing;
    calc_zero_bytes(nothing);
    apply(subtract, nothing);
  } else if (calc_shown_is_second() == 0) {
    apply(subtract, first_operand());
  } else {
    apply(subtract, second_operand());
  }
  calc_mem_store();
}

}  // namespace

// A recalled number taken as the operand becomes its entry: the finish that follows makes
// the memory's own exponent byte again (MR dropped the entry, so calc_bias is 64), as it does
// after a sign change of the recalled number (7 M+ C MR M+ + 1 = is 8).
void calc_take_recalled(uint8_t& lead, uint8_t& sign) {
  lead = static_cast<uint8_t>((calc_memory.b[0] & calc_exp_bits) - calc_exp_one);
  sign = calc_memory.b[0] & calc_sign_bit;
}

void calc_mem_clear() {
  calc_zero_bytes(calc_memory);
  calc_memory.b[0] = calc_exp_one;  // zero, with the exponent of a one
  calc_tree[calc_obj_indicator].spec = calc_blank_look;
  redraw_indicator();
}

void calc_mem_recall() {
  // The entry under way is dropped whole, so that no digit or count of it outlives the recall.
  calc_clear_operand(calc_target);
  calc_nonzero_seen = 0;
  calc_result = calc_memory;
  calc_state = calc_st_recalled;
  calc_show_number(0);
  calc_digits = 0;
  calc_line_pos = 0;
}

void calc_mem_add() { change_memory(false); }
void calc_mem_sub() { change_memory(true); }

void calc_mem_store() {
  calc_memory = calc_result;
  calc_state = calc_st_done;
  calc_tree[calc_obj_indicator].spec = calc_m_look;
  redraw_indicator();
}
