// The window environment's gateway and its operations.
//
// Every operation stores its arguments in the fixed arrays below, raises interrupt 0xEF with
// CX = 200, DX = 0 and ES:BX addressing param_block, and returns int_out[0]; results beyond
// that are copied out of int_out. Which array slot carries which argument is given beside
// each operation: the environment reads them from the same places.
#pragma once

#include <cstdint>

#include "platform/abi/messages.h"
#include "platform/abi/records.h"
#include "platform/abi/trap.h"

extern int16_t xol_global[xol_global_words];
extern int16_t xol_int_in[xol_int_in_words];
extern int16_t xol_int_out[xol_int_out_words];
extern void* xol_addr_in[xol_addr_in_count];
extern void* xol_addr_out[xol_addr_out_count];
extern param_block xol_params;

// One control row per opcode: {opcode, int_in, int_out, addr_in, addr_out}; zeros where no
// operation is defined.
extern const int16_t (&xol_counts)[xol_opcodes][5];

// The message buffer that the event wait fills: type, sender, extra length, five words.
extern int16_t msg_buf[msg_words];

// Points control at the opcode's row, raises the trap and returns int_out[0].
int16_t xol_call(int16_t opcode);

// 10: registers the application. Out: int_out[0] its id; global filled.
int16_t xol_start();

// 12: int_in[0] receiver, int_in[1] length in bytes; addr_in[0] the message.
int16_t xol_send(int16_t receiver, int16_t length, const int16_t* message);

// 24: int_in[0] low word, int_in[1] high word of the milliseconds.
int16_t xol_wait_ms(uint16_t ms_low, uint16_t ms_high);

// 25: int_in[0] mask, [1] clicks, [2] button mask, [3] button state, [4..8] and [9..13] the
// two mouse rectangles (flag, x, y, w, h), [14] timer low, [15] timer high; addr_in[0] the
// message buffer. Out: int_out[0] events, [1] x, [2] y, [3] buttons, [4] shift, [5] key word
// (scan code high, character low), [6] clicks.
struct xol_mouse_rect {
  int16_t flag, x, y, w, h;
};
int16_t xol_event_multi(int16_t mask, int16_t clicks, int16_t button_mask, int16_t button_state,
                        const xol_mouse_rect& rect1, const xol_mouse_rect& rect2, int16_t* message,
                        uint16_t ms_low, uint16_t ms_high, int16_t* mouse_x, int16_t* mouse_y,
                        int16_t* buttons, int16_t* shift, int16_t* key, int16_t* click_count);

// 35: int_in[0] application id; addr_in[0] the entry's text. Out: int_out[0] menu id.
int16_t xol_desk_entry(int16_t app_id, const char* text);

// 42: int_in[0] start object, [1] depth, [2..5] clip x, y, w, h; addr_in[0] the tree.
int16_t xol_draw(xol_object* tree, int16_t start, int16_t depth, int16_t clip_x, int16_t clip_y,
                 int16_t clip_w, int16_t clip_h);

// 43: int_in[0] start object, [1] depth, [2] x, [3] y; addr_in[0] the tree.
// Out: int_out[0] the last object hit in drawing order, -1 for none.
int16_t xol_find(xol_object* tree, int16_t start, int16_t depth, int16_t x, int16_t y);

// 44: int_in[0] object; addr_in[0] the tree. Out: int_out[1] x, [2] y on the screen.
int16_t xol_origin(xol_object* tree, int16_t object, int16_t* x, int16_t* y);

// 47: int_in[0] object, [1] reserved 0, [2..5] clip, [6] new state, [7] redraw; addr_in[0].
int16_t xol_set_state(xol_object* tree, int16_t object, int16_t reserved, int16_t clip_x,
                      int16_t clip_y, int16_t clip_w, int16_t clip_h, int16_t state,
                      int16_t redraw);

// 52: int_in[0] default button; addr_in[0] the alert text. Out: int_out[0] button chosen.
int16_t xol_alert(int16_t default_button, const char* text);

// 70: int_in[0] x, [1] y, [2] least w, [3] least h. Out: int_out[1] w, [2] h.
int16_t xol_rubber_box(int16_t x, int16_t y, int16_t least_w, int16_t least_h, int16_t* w,
                       int16_t* h);

// 73 and 74: int_in[0..3] the small box, [4..7] the large box.
int16_t xol_effect_grow(int16_t sx, int16_t sy, int16_t sw, int16_t sh, int16_t lx, int16_t ly,
                        int16_t lw, int16_t lh);
int16_t xol_effect_shrink(int16_t sx, int16_t sy, int16_t sw, int16_t sh, int16_t lx, int16_t ly,
                          int16_t lw, int16_t lh);

// 75: int_in[0] reserved 0, [1] object, [2] state inside, [3] state outside; addr_in[0] tree.
// Out: int_out[0] 1 when released over the object.
int16_t xol_track_press(xol_object* tree, int16_t object, int16_t state_inside,
                        int16_t state_outside);

// 77: out: int_out[1] cell w, [2] cell h, [3] box w, [4] box h.
int16_t xol_cell_size(int16_t* cell_w, int16_t* cell_h, int16_t* box_w, int16_t* box_h);

// 78: int_in[0] form; addr_in[0] a user form (null).
int16_t xol_pointer(int16_t form, const void* user_form);

// 79: out: int_out[1] x, [2] y, [3] buttons, [4] shift.
int16_t xol_pointer_state(int16_t* x, int16_t* y, int16_t* buttons, int16_t* shift);

// 90: addr_in[0] directory and mask (68 bytes), addr_in[1] name (14 bytes), both updated.
// Out: int_out[1] 0 when cancelled, else 1.
int16_t xol_pick_file(char* path, char* name, int16_t* confirmed);

// 100: int_in[0] kind, [1..4] the largest outer rectangle. Out: handle, -1 when none is left.
int16_t xol_win_create(int16_t kind, int16_t x, int16_t y, int16_t w, int16_t h);

// 101: int_in[0] handle, [1..4] outer rectangle.
int16_t xol_win_open(int16_t handle, int16_t x, int16_t y, int16_t w, int16_t h);

// 102 and 103: int_in[0] handle.
int16_t xol_win_close(int16_t handle);
int16_t xol_win_delete(int16_t handle);

// 104: int_in[0] handle, [1] field. Out: int_out[1..4] the field's words.
int16_t xol_win_get(int16_t handle, int16_t field, int16_t* w1, int16_t* w2, int16_t* w3,
                    int16_t* w4);

// 105: int_in[0] handle, [1] field, [2..5] four words; addr_in[0] the address of field 2
// (the title), null for the others.
int16_t xol_win_set(int16_t handle, int16_t field, int16_t w1, int16_t w2, int16_t w3, int16_t w4);
int16_t xol_win_set_title(int16_t handle, const char* title);

// 107: int_in[0] 1 to begin, 0 to end.
int16_t xol_screen_lock(int16_t begin);

// 108: int_in[0] 0 outer from work, 1 work from outer; [1] kind; [2..5] the rectangle.
// Out: int_out[1..4] the other rectangle.
int16_t xol_win_calc(int16_t direction, int16_t kind, int16_t x, int16_t y, int16_t w, int16_t h,
                     int16_t* ox, int16_t* oy, int16_t* ow, int16_t* oh);

// 114: int_in[0] object; addr_in[0] the tree.
int16_t xol_fix_object(xol_object* tree, int16_t object);
