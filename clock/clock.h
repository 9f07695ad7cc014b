// The Clock: what the shell and the rest of the accessory call.
//
// The clock keeps no time of its own: every field is read from the OS each time it is
// shown, and a new time or date goes to the OS at once. Its mode lives in the tree: the
// clock shows and edits the alarm time exactly while object 3's spec is clk_alarm_look.
#pragma once

#include <cstdint>

#include "platform/abi/records.h"

constexpr int clock_objects = 19;
extern xol_object clock_tree[clock_objects];
extern text_info clk_texts[7];
extern char clk_bufs[7][4];
extern uint32_t clk_time_look, clk_alarm_look;
extern int16_t clk_field, clk_digit_phase, clk_alarm_hour, clk_alarm_minute, clk_alarm_on;

// Objects of clock_tree that the clock, the shell and the tests name.
constexpr int16_t clk_obj_mode = 3;
constexpr int16_t clk_obj_hour = 5;
constexpr int16_t clk_obj_minute = 7;
constexpr int16_t clk_obj_ampm = 9;
constexpr int16_t clk_obj_alarm = 11;
constexpr int16_t clk_obj_month = 13;
constexpr int16_t clk_obj_day = 15;
constexpr int16_t clk_obj_year = 18;

// Buffers of clk_bufs, each the text of one boxed field (buffer 3 is the blank box's).
constexpr int16_t clk_buf_hour = 0;
constexpr int16_t clk_buf_minute = 1;
constexpr int16_t clk_buf_ampm = 2;
constexpr int16_t clk_buf_month = 4;
constexpr int16_t clk_buf_day = 5;
constexpr int16_t clk_buf_year = 6;

// Shared by the clock's own files: whether the window shows the alarm, and a look word with
// another colour word.
inline bool clk_alarm_mode() { return clock_tree[clk_obj_mode].spec == clk_alarm_look; }
inline uint32_t clk_with_colour(uint32_t look, uint16_t colour) {
  return (look & 0xFFFF0000u) | colour;
}

// The panel (panel.cpp).
xol_object* clk_build_tree();

// The display, the tick and the alarm (display.cpp).
int32_t clk_poll_time();
uint8_t clk_current_hour();
void clk_tick();
void clk_alarm_check();
void clk_show_hour();
void clk_show_minute();
void clk_show_ampm();
void clk_show_month();
void clk_show_day();
void clk_show_year();
void clk_show_all();
void clk_show_field(int16_t obj);
void clk_redraw(int16_t obj);
void clk_two_digits(uint16_t value, int16_t leading_zero, char* buffer);

// Setting (setting.cpp). clk_input takes a typed character or a clicked object index: the
// two share one range of codes, so Tab (9) is the am/pm field and Return (13) the month.
int16_t clk_input(int16_t code);
void clk_set_state(int16_t obj, uint16_t state);
void clk_select(int16_t field);
int16_t clk_enter_digit(int16_t field, int16_t digit);
int16_t clk_set_hour(int16_t digit, char* buffer);
int16_t clk_set_minute(int16_t digit, char* buffer);
int16_t clk_set_month(int16_t digit, char* buffer);
int16_t clk_set_day(int16_t digit, char* buffer);
int16_t clk_set_year(int16_t digit, char* buffer);
void clk_flip_ampm();
