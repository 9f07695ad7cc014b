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
#include "shell/records.h"

// Key objects: the object numbers are the calculator's button codes.
constexpr int16_t calc_obj_display = 1;
constexpr int16_t calc_key_clear_entry = 2;
constexpr int16_t calc_key_clear = 3;
constexpr int16_t calc_key_sign = 4;
constexpr int16_t calc_key_mul = 5;
constexpr int16_t calc_key_mem_clear = 6;
constexpr int16_t calc_key_div = 10;
constexpr int16_t calc_key_mem_recall = 11;
constexpr int16_t calc_key_add = 15;
constexpr int16_t calc_key_mem_add = 16;
constexpr int16_t calc_key_sub = 20;
constexpr int16_t calc_key_mem_sub = 21;
constexpr int16_t calc_key_zero = 22;
constexpr int16_t calc_key_point = 23;
constexpr int16_t calc_key_percent = 24;
constexpr int16_t calc_obj_indicator = 25;
constexpr int16_t calc_key_equals = 27;
// Codes of calc_key_to_button that are no buttons.
constexpr int16_t calc_code_none = 0;
constexpr int16_t calc_code_prefix_e = 30;
constexpr int16_t calc_code_prefix_m = 31;

// calc_state values; 4, 11, 23, 24 and 27 are the keys that set them.
constexpr int16_t calc_st_wait = 0;
constexpr int16_t calc_st_entry = 1;
constexpr int16_t calc_st_negated = 4;
constexpr int16_t calc_st_recalled = 11;
constexpr int16_t calc_st_point = 23;
constexpr int16_t calc_st_percent = 24;
constexpr int16_t calc_st_done = 27;

constexpr int calc_line_places = 15;
constexpr uint8_t calc_lead_unset = 64;  // lead exponent not fixed yet
constexpr int16_t calc_bias_start = 64;
constexpr uint8_t calc_nibble_first = 19;  // digit place of d1
constexpr uint8_t calc_digits_max = 13;

// The panel.
constexpr int calc_text_count = 7;
extern text_info calc_texts[calc_text_count];
extern const char* const calc_strings[calc_text_count];

// Entry and display.
extern char calc_line[calc_line_places];
extern uint8_t calc_line_pos;
extern int16_t calc_state;
extern int16_t calc_pending;  // 5, 10, 15, 20: an operator; 27 after equals; 0 none
extern uint8_t calc_target;   // 0: digits go into calc_op1, 1: into calc_op2
extern bcd_num calc_op1, calc_op2, calc_result;
extern uint8_t calc_lead_exp1, calc_lead_exp2;
extern uint8_t calc_sign1, calc_sign2;
extern uint8_t calc_digits;
extern int16_t calc_bias;
extern uint8_t calc_nibble;
extern uint8_t calc_point_typed;
extern int16_t calc_nonzero_seen;
extern uint8_t calc_refused;

void calc_clear_line();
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
