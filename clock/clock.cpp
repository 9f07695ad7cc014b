// The Clock's tree and entry points. Its panel, display, setting and alarm are not built
// yet: until they are, the tree is empty and every entry point does nothing.
#include "clock/clock.h"

xol_object clock_tree[clock_objects];
char clk_bufs[7][4];
uint32_t clk_time_look, clk_alarm_look;
int16_t clk_field, clk_digit_phase, clk_alarm_hour, clk_alarm_minute, clk_alarm_on;

xol_object* clk_build_tree() { return clock_tree; }
int32_t clk_poll_time() { return 60000; }
void clk_tick() {}
void clk_show_hour() {}
void clk_show_minute() {}
void clk_show_ampm() {}
void clk_show_month() {}
void clk_show_day() {}
void clk_show_year() {}
int16_t clk_input(int16_t) { return 0; }
