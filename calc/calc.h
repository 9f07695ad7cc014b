// The Calculator: what the shell and the rest of the accessory call.
#pragma once

#include <cstdint>

#include "decimal/decimal.h"
#include "platform/abi/records.h"

constexpr int calc_objects = 28;
extern xol_object calc_tree[calc_objects];
extern char calc_display[16];
extern int16_t calc_last_key;
extern bcd_num calc_memory;
extern uint32_t calc_blank_look, calc_m_look;

// Objects of calc_tree. The object numbers of the keys are the calculator's button codes: a
// typed character and a click on its key give the same number.
constexpr int16_t calc_obj_root = 0;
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
constexpr int16_t calc_obj_filler = 26;
constexpr int16_t calc_key_equals = 27;
// The digit keys 1 to 9 lie in rows of three, 1 2 3 at the bottom, then 4 5 6 and 7 8 9,
// each row five objects before the one below it (a row of the panel is five keys); 0 has a
// key of its own.
constexpr int16_t calc_key_one = 17;
constexpr int16_t calc_key_row_step = 5;
constexpr int16_t calc_key_of_digit(int digit) {
  if (digit == 0) return calc_key_zero;
  int rows_up = (digit - 1) / 3;
  return static_cast<int16_t>(calc_key_one + (digit - 1) % 3 - rows_up * calc_key_row_step);
}

// Codes of calc_key_to_button that are no keys: they flash and press nothing.
constexpr int16_t calc_code_none = 0;
constexpr int16_t calc_code_prefix_e = 30;  // the next "C" is EC
constexpr int16_t calc_code_prefix_m = 31;  // the next "C", "R", "+" or "-" is a memory key

xol_object* calc_build_tree();
// The button code for a typed character: a key object, calc_code_none, or a prefix code.
int16_t calc_key_to_button(uint8_t ch);
int16_t calc_press(int16_t obj);
void calc_reset();
