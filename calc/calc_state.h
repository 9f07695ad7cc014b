// The Calculator's own state and routines, shared by its files and its tests.
//
// The display line keeps 15 places. Digits are packed into the operand being entered as they
// are typed; the counters below turn the entry into the operand's exponent byte when it is
// finished. In the calculator's reading a number is d1.d2d3... x 10^(exponent - 64), one place
// higher than the decimal package reads the same bytes.
#pragma once

#include <cstdint>

#include "calc/calc.h"
#include "decimal/decimal.h"
#include "platform/abi/records.h"

// calc_state: what the keys so far left the calculator doing, which decides what the next
// key does. The values are the calculator's own; the keys that set them have other numbers.
constexpr int16_t calc_st_wait = 0;      // waiting for an operand
constexpr int16_t calc_st_entry = 1;     // digits being entered; also after C and a reset
constexpr int16_t calc_st_negated = 2;   // the sign of the number shown has just changed
constexpr int16_t calc_st_recalled = 3;  // memory has just been recalled
constexpr int16_t calc_st_point = 4;     // the point has just been typed
constexpr int16_t calc_st_percent = 5;   // a percent value is shown
constexpr int16_t calc_st_done = 6;      // after equals, M+ or M-
// Waiting after M+ or M- and a sign change of the 0 they left shown. M+ and M- finished the
// operand; a digit or point begins a new calculation, as after equals, instead of going on
// with it. Every other key acts as in calc_st_wait.
constexpr int16_t calc_st_wait_new = 7;

constexpr int calc_line_places = 15;
constexpr uint8_t calc_lead_unset = 64;  // lead exponent not fixed yet
constexpr int16_t calc_bias_start = 64;
constexpr uint8_t calc_nibble_first = 19;  // digit place of d1
constexpr uint8_t calc_digits_max = 13;
// Exponent bytes in the calculator's reading: calc_exp_one is d1 in the units place; an
// empty entry and a zero result are 0 x 10^-1, one below it; a number shown has at most
// calc_digits_max integer digits.
constexpr int16_t calc_exp_one = 64;
constexpr uint8_t calc_exp_zero = calc_exp_one - 1;
constexpr int16_t calc_exp_shown_max = calc_exp_one + calc_digits_max - 1;
constexpr uint8_t calc_sign_bit = 0x80;
constexpr uint8_t calc_exp_bits = 0x7F;

// The panel.
constexpr int calc_text_count = 7;
extern text_info calc_texts[calc_text_count];
extern const char* const calc_strings[calc_text_count];

// Entry and display.
extern char calc_line[calc_line_places];
extern uint8_t calc_line_pos;
extern int16_t calc_state;
// The operator key pending (calc_key_mul, _div, _add, _sub), calc_key_equals after equals, or
// calc_pending_none.
extern int16_t calc_pending;
constexpr int16_t calc_pending_none = 0;
extern uint8_t calc_target;  // 0: digits go into calc_op1, 1: into calc_op2
extern bcd_num calc_op1, calc_op2, calc_result;
extern uint8_t calc_lead_exp1, calc_lead_exp2;
extern uint8_t calc_sign1, calc_sign2;
extern uint8_t calc_digits;
extern int16_t calc_bias;
extern uint8_t calc_nibble;
extern uint8_t calc_point_typed;
extern int16_t calc_nonzero_seen;
extern uint8_t calc_refused;

// Both waiting states: an operator or a sign change is ignored.
inline bool calc_waiting() { return calc_state == calc_st_wait || calc_state == calc_st_wait_new; }

void calc_clear_line();
// The digit of a digit key's object, -1 for any other object.
int16_t calc_digit_of_key(int16_t obj);
void calc_digit_key(int16_t obj);
void calc_point_key();
void calc_pack_digit(char ch);
void calc_clear_operand(uint8_t which);
void calc_clear_all();
void calc_finish_first();
void calc_finish_second();
void calc_show_number(int16_t correction);
void calc_show_error();
void calc_insert_minus();
void calc_remove_minus();
void calc_copy_display();
void calc_refresh();

// Operations.
void calc_evaluate();
void calc_operator_key(int16_t obj);
void calc_equals_key();
void calc_percent();
void calc_change_sign();
// 1 when the number shown is the second operand: an operator is pending. Otherwise it is
// the first one (the entry, or the result after equals, M+ or M-).
int16_t calc_shown_is_second();

// Memory.
void calc_mem_clear();
void calc_mem_recall();
void calc_mem_add();
void calc_mem_sub();
void calc_mem_store();

// The exponent byte of an entry finished into an operand: (lead exponent + bias) OR sign,
// modulo 256; a lead exponent not fixed yet is fixed here from the count of digits.
uint8_t calc_entry_exponent(uint8_t& lead, uint8_t sign);
// A recalled number taken as an operand: its lead exponent and sign from the memory.
void calc_take_recalled(uint8_t& lead, uint8_t& sign);

// Small helpers over bcd_num.
void calc_zero_bytes(bcd_num& n);
// 1 when the exponent bits are 0 or all nine digit bytes are 0.
int16_t calc_is_zero(const bcd_num& n);
// The digit at place 19 (d1) down to place 2 (d18).
uint8_t calc_digit_at(const bcd_num& n, int place);
