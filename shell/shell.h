// The accessory shell: start-up, the event loop, messages and the window routines that the
// three tools share.
#pragma once

#include <cstdint>

#include "platform/abi/records.h"

// Shell state the tools read.
extern int16_t ap_id;
extern int16_t screen_planes;
extern int16_t char_w, char_h;
extern int16_t desk_area[4];  // x, y, w, h of the desktop's work area
extern int16_t calc_menu_id, clock_menu_id, spool_menu_id;
extern int16_t calc_wh, clock_wh, spool_wh;  // 0 while the window is closed
extern int16_t top_wh;                       // -1 when no window is on top
extern int16_t event_mask;                   // keyboard, button, message and timer: 0x33
extern int16_t button_state;                 // the left button down: 1

// Timer-only passes while printing; only one in 16000 goes on to the rest of the pass.
extern uint16_t timer_passes;
// The OS's hour (high byte) and minute (low byte) when the shell last ticked the clock,
// tick_none before the first tick.
extern uint16_t last_tick_time;
constexpr uint16_t tick_none = 0xFFFF;

// Start-up, then one pass of the event loop forever. The two halves are apart so that tests
// can drive single passes.
[[noreturn]] void acc_main();
void acc_startup();
void acc_pass();
// The calculator's first state, part of the start-up.
void acc_start_calc();

void acc_message();

int16_t win_open(xol_object* tree, const char* title);
int16_t win_open_or_top(int16_t menu_id, int16_t tool_menu_id, int16_t* handle, xol_object* tree,
                        const char* title);
void win_close(int16_t handle);
// The tree of a tool's window; null for 0 and for a window that is not one of the tools'.
xol_object* win_tree(int16_t handle);
void win_redraw(int16_t handle, int16_t start, int16_t depth, int16_t x, int16_t y, int16_t w,
                int16_t h);
// Sets an object's state and draws the change at once, clipped to the object itself.
void win_object_state(xol_object* tree, int16_t obj, int16_t state);
void grow_effect(int16_t handle, int16_t x, int16_t y, int16_t w, int16_t h);
int16_t align_x(int16_t x);
int16_t align_y(int16_t y);
// rect is x, y, w, h; it becomes its intersection with the clip. 1 when the two overlap.
int16_t rect_intersect(int16_t clip_x, int16_t clip_y, int16_t clip_w, int16_t clip_h,
                       int16_t* rect);
