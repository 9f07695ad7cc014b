// Number entry and the display line.
//
// Typed digits go into calc_line and, at once, into the operand being entered: the operand
// is never parsed from the text. Fraction zeros ahead of the first significant digit are not
// packed but counted in calc_bias, and the entry's exponent byte is made from the counters
// when the entry is finished. calc_show_number goes the other way, from calc_result to the
// line; calc_refresh puts the line on the screen.
#include "calc/calc_state.h"
#include "platform/xol.h"
#include "shell/shell.h"

char calc_line[calc_line_places];
uint8_t calc_line_pos;
int16_t calc_state;
int16_t calc_pending;
uint8_t calc_target;
bcd_num calc_op1, calc_op2, calc_result, calc_memory;
uint8_t calc_lead_exp1, calc_lead_exp2;
uint8_t calc_sign1, calc_sign2;
uint8_t calc_digits;
int16_t calc_bias;
uint8_t calc_nibble;
uint8_t calc_point_typed;
int16_t calc_nonzero_seen;
uint8_t calc_refused;

namespace {

constexpr int last_place = calc_line_places - 1;

bcd_num& target_operand() { return calc_target == 0 ? calc_op1 : calc_op2; }

// The line is full: every place holds a character. Only fraction zeros ahead of the first
// significant digit, which count as no digit, can fill it.
bool line_full() { return calc_line_pos >= calc_line_places; }

// A digit or point begins a new calculation right after equals, M+ or M-, and in the waits
// that follow them: after equals and EC or a sign change of a "0" result, with equals still
// in force, and after M+ or M- and a sign change of the "0" they left shown.
bool new_calculation_due() {
  return calc_state == calc_st_done || calc_state == calc_st_wait_new ||
         (calc_state == calc_st_wait && calc_pending == calc_key_equals);
}

// Right after percent the line is already "0" and the percent value stands as an operand. A
// digit or point begins a fresh entry of that operand: the percent value is dropped and the
// pending operation stays, so 200 + 5 % 7 = gives 207.
void drop_percent_value() {
  calc_clear_operand(calc_target);
  calc_nonzero_seen = 0;
  calc_state = calc_st_wait;
}

}  // namespace

// (lead exponent + bias) OR sign, modulo 256; a lead exponent not fixed yet is fixed here.
uint8_t calc_entry_exponent(uint8_t& lead, uint8_t sign) {
  if (lead == calc_lead_unset) lead = static_cast<uint8_t>(calc_digits - 1);
  return static_cast<uint8_t>((lead + calc_bias) | sign);
}

int16_t calc_digit_of_key(int16_t obj) {
  for (int16_t d = 0; d <= 9; d++) {
    if (calc_key_of_digit(d) == obj) return d;
  }
  return -1;
}

void calc_clear_line() {
  for (int i = 0; i < last_place; i++) calc_line[i] = ' ';
  calc_line[0] = '0';
  calc_line[last_place] = '\0';
  calc_line_pos = 0;
}

void calc_digit_key(int16_t obj) {
  int16_t d = calc_digit_of_key(obj);
  if (calc_state == calc_st_percent) drop_percent_value();
  if (calc_state == calc_st_recalled || new_calculation_due()) calc_clear_all();
  if (calc_waiting() || calc_state == calc_st_done) calc_clear_line();
  if (calc_state != calc_st_negated) {
    // A digit that finds the line full is ignored: the entry stays as typed.
    if (line_full()) return;
    if (d != 0) calc_nonzero_seen = 1;
    uint8_t place = calc_line_pos;
    calc_line[place] = static_cast<char>('0' + d);
    calc_line_pos++;
    if (d == 0 && calc_nonzero_seen == 0 && place != 0) {
      calc_bias--;
    } else {
      calc_digits++;
      calc_pack_digit(static_cast<char>('0' + d));
    }
    calc_state = calc_st_entry;
    if (d == 0 && place == 0) {
      // A leading zero is undone; the "0" stays in the line until the next character.
      calc_line_pos = 0;
      calc_digits--;
      calc_nibble = calc_nibble_first;
    }
  }
  if (calc_digits == calc_digits_max + 1) {
    calc_clear_operand(calc_target);
    calc_state = calc_st_wait;
    calc_show_error();
  }
}

void calc_point_key() {
  if (calc_state == calc_st_percent) drop_percent_value();
  if (calc_state == calc_st_recalled || calc_state == calc_st_negated || new_calculation_due()) {
    calc_clear_all();
  }
  if (calc_point_typed == 1) return;
  if (calc_state != calc_st_entry) calc_clear_line();
  if (line_full()) return;
  uint8_t lead = static_cast<uint8_t>(calc_line_pos - 1);
  if (calc_target == 0) {
    calc_lead_exp1 = lead;
  } else {
    calc_lead_exp2 = lead;
  }
  calc_state = calc_st_point;
  calc_line[calc_line_pos] = '.';
  calc_point_typed = 1;
  calc_line_pos++;
}

void calc_pack_digit(char ch) {
  uint8_t v = static_cast<uint8_t>(ch - '0');
  if (calc_nibble & 1) v = static_cast<uint8_t>(v << 4);
  target_operand().b[calc_nibble / 2] |= v;
  calc_nibble--;
}

void calc_finish_first() {
  calc_op1.b[0] = calc_entry_exponent(calc_lead_exp1, calc_sign1);
  calc_bias = calc_bias_start;
  calc_nonzero_seen = 0;
  calc_sign1 = 0;
  calc_digits = 0;
}

void calc_finish_second() {
  calc_op2.b[0] = calc_entry_exponent(calc_lead_exp2, calc_sign2);
  calc_digits = 0;
  calc_bias = calc_bias_start;
  // A percent value is a whole number already: its exponent is the result's.
  if (calc_state == calc_st_percent) calc_op2.b[0] = calc_result.b[0];
}

void calc_clear_operand(uint8_t which) {
  calc_clear_line();
  calc_nibble = calc_nibble_first;
  calc_bias = calc_bias_start;
  calc_point_typed = 0;
  calc_digits = 0;
  if (which == 0) {
    calc_lead_exp1 = calc_lead_unset;
    calc_sign1 = 0;
    calc_zero_bytes(calc_op1);
  } else {
    calc_lead_exp2 = calc_lead_unset;
    calc_sign2 = 0;
    calc_zero_bytes(calc_op2);
  }
}

void calc_clear_all() {
  calc_clear_operand(0);
  calc_clear_operand(1);
  calc_pending = 0;
  calc_refused = 0;
  calc_target = 0;
}

void calc_show_number(int16_t correction) {
  calc_clear_line();
  int16_t e = static_cast<int16_t>((calc_result.b[0] & calc_exp_bits) + correction);
  if (e > calc_exp_shown_max) {  // more than 13 integer digits
    calc_show_error();
    return;
  }
  char digits[calc_digits_max];
  for (int i = 0; i < calc_digits_max; i++) {
    digits[i] = static_cast<char>('0' + calc_digit_at(calc_result, calc_nibble_first - i));
  }
  // Every place is written, place 14 included, so that trailing zeros can go below.
  int place = 0;
  if (e >= calc_exp_one) {
    int whole = e - calc_exp_zero;  // integer digits
    for (int i = 0; i < calc_digits_max; i++) {
      if (i == whole) calc_line[place++] = '.';
      calc_line[place++] = digits[i];
    }
    if (whole == calc_digits_max) calc_line[place++] = '.';
    calc_line[last_place] = ' ';
  } else {
    calc_line[place++] = '.';
    int zeros = calc_exp_zero - e;  // between the point and d1
    if (zeros > last_place) zeros = last_place;
    for (int i = 0; i < zeros; i++) calc_line[place++] = '0';
    for (int i = 0; i < calc_digits_max && place <= last_place; i++) calc_line[place++] = digits[i];
    while (place <= last_place) calc_line[place++] = ' ';
  }
  if (calc_result.b[0] & calc_sign_bit) calc_insert_minus();

  int p = last_place;
  while (p >= 0 && (calc_line[p] == '0' || calc_line[p] == ' ')) calc_line[p--] = ' ';
  if (p >= 0 && calc_line[p] == '.') calc_line[p--] = ' ';
  // A negative value too small to show a digit leaves a lone minus; it shows as "0", as the
  // same value does without its sign.
  if (p == 0 && calc_line[0] == '-') calc_line[0] = ' ';
  if (calc_line[0] == ' ') calc_clear_line();
}

void calc_show_error() {
  calc_clear_line();
  const char text[] = "error";
  for (int i = 0; i < 6; i++) calc_line[i] = text[i];
  calc_nibble = calc_nibble_first;
  calc_point_typed = 0;
}

void calc_insert_minus() {
  for (int i = last_place; i > 0; i--) calc_line[i] = calc_line[i - 1];
  calc_line[0] = '-';
}

void calc_remove_minus() {
  for (int i = 0; i < last_place; i++) calc_line[i] = calc_line[i + 1];
  calc_line[last_place] = ' ';
}

void calc_copy_display() {
  int to = last_place;
  for (int from = last_place; from >= 0; from--) {
    if (calc_line[from] != ' ') calc_display[to--] = calc_line[from];
  }
  while (to >= 0) calc_display[to--] = ' ';
}

void calc_refresh() {
  calc_copy_display();
  int16_t x, y;
  xol_origin(calc_tree, calc_obj_display, &x, &y);
  const xol_object& d = calc_tree[calc_obj_display];
  win_redraw(calc_wh, calc_obj_display, 0, x, y, d.w, d.h);
}

void calc_zero_bytes(bcd_num& n) {
  for (uint8_t& b : n.b) b = 0;
}

int16_t calc_is_zero(const bcd_num& n) {
  if ((n.b[0] & calc_exp_bits) == 0) return 1;
  for (int i = 1; i < 10; i++) {
    if (n.b[i] != 0) return 0;
  }
  return 1;
}

uint8_t calc_digit_at(const bcd_num& n, int place) {
  uint8_t b = n.b[place / 2];
  return static_cast<uint8_t>((place & 1) ? b >> 4 : b & 0x0F);
}
