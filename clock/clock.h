// The Clock: what the shell and the rest of the accessory call.
#pragma once

#include <cstdint>

#include "shell/records.h"

constexpr int clock_objects = 19;
extern xol_object clock_tree[clock_objects];
extern char clk_bufs[7][4];
extern uint32_t clk_time_look, clk_alarm_look;
extern int16_t clk_field, clk_digit_phase, clk_alarm_hour, clk_alarm_minute, clk_alarm_on;

xol_object* clk_build_tree();
int32_t clk_poll_time();
void clk_tick();
void clk_show_hour();
void clk_show_minute();
void clk_show_ampm();
void clk_show_month();
void clk_show_day();
void clk_show_year();
int16_t clk_input(int16_t code);
