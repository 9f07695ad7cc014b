// The Calculator: what the shell and the rest of the accessory call.
#pragma once

#include <cstdint>

#include "decimal/decimal.h"
#include "shell/records.h"

constexpr int calc_objects = 28;
extern xol_object calc_tree[calc_objects];
extern char calc_display[16];
extern int16_t calc_last_key;
extern bcd_num calc_memory;
extern uint32_t calc_blank_look, calc_m_look;

xol_object* calc_build_tree();
// The object number of the key for a typed character; 0 none, 30 the E prefix, 31 the M prefix.
int16_t calc_key_to_button(uint8_t ch);
int16_t calc_press(int16_t obj);
void calc_reset();
