// The window environment's operations: each fills the arrays, calls the gateway and returns
// int_out[0], copying further results out.
#include "platform/xol.h"

namespace {

// Short names for the shared arrays that the parameter block addresses, so storing here is already
// passing the argument. Slots an operation does not set keep values from earlier calls; the
// control row's counts tell the environment how far to read.
int16_t* in = xol_int_in;
int16_t* out = xol_int_out;
void** addr = xol_addr_in;

// Fills four consecutive words, so first + 3 must lie within int_in: a first of 10 fills slots 10
// to 13.
void set_rect(int first, int16_t x, int16_t y, int16_t w, int16_t h) {
  in[first] = x;
  in[first + 1] = y;
  in[first + 2] = w;
  in[first + 3] = h;
}

// addr_in holds plain void pointers, so const has to go. The inner cast changes the type and the
// outer one drops const, since const_cast alone cannot do both.
template <typename T>
void* as_addr(T* p) {
  return const_cast<void*>(static_cast<const void*>(p));
}

}  // namespace

int16_t xol_start() { return xol_call(xol_op_start); }

int16_t xol_send(int16_t receiver, int16_t length, const int16_t* message) {
  in[0] = receiver;
  // The length is in bytes although the message is made of words: eight words are passed as 16.
  in[1] = length;
  addr[0] = as_addr(message);
  return xol_call(xol_op_send);
}

int16_t xol_wait_ms(uint16_t ms_low, uint16_t ms_high) {
  // The casts keep the bits, so a low word of 0xFFFF is stored as -1. A wait of 70000 ms is 1 *
  // 65536 + 4464, that is low 4464 and high 1.
  in[0] = static_cast<int16_t>(ms_low);
  in[1] = static_cast<int16_t>(ms_high);
  return xol_call(xol_op_wait_ms);
}

int16_t xol_event_multi(int16_t mask, int16_t clicks, int16_t button_mask, int16_t button_state,
                        const xol_mouse_rect& rect1, const xol_mouse_rect& rect2, int16_t* message,
                        uint16_t ms_low, uint16_t ms_high, int16_t* mouse_x, int16_t* mouse_y,
                        int16_t* buttons, int16_t* shift, int16_t* key, int16_t* click_count) {
  in[0] = mask;
  in[1] = clicks;
  in[2] = button_mask;
  in[3] = button_state;
  // Each rectangle takes five slots, the flag and then x, y, w, h: 4 to 8 for the first and 9 to
  // 13 for the second, which leaves 14 and 15 for the timer.
  in[4] = rect1.flag;
  set_rect(5, rect1.x, rect1.y, rect1.w, rect1.h);
  in[9] = rect2.flag;
  set_rect(10, rect2.x, rect2.y, rect2.w, rect2.h);
  in[14] = static_cast<int16_t>(ms_low);
  in[15] = static_cast<int16_t>(ms_high);
  addr[0] = message;
  // The six details are copied out whatever events came back, so all six pointers must be valid.
  int16_t events = xol_call(xol_op_event_multi);
  *mouse_x = out[1];
  *mouse_y = out[2];
  *buttons = out[3];
  *shift = out[4];
  *key = out[5];
  *click_count = out[6];
  return events;
}

int16_t xol_desk_entry(int16_t app_id, const char* text) {
  in[0] = app_id;
  addr[0] = as_addr(text);
  return xol_call(xol_op_desk_entry);
}

int16_t xol_draw(xol_object* tree, int16_t start, int16_t depth, int16_t clip_x, int16_t clip_y,
                 int16_t clip_w, int16_t clip_h) {
  in[0] = start;
  in[1] = depth;
  set_rect(2, clip_x, clip_y, clip_w, clip_h);
  addr[0] = tree;
  return xol_call(xol_op_draw);
}

int16_t xol_find(xol_object* tree, int16_t start, int16_t depth, int16_t x, int16_t y) {
  in[0] = start;
  in[1] = depth;
  in[2] = x;
  in[3] = y;
  addr[0] = tree;
  return xol_call(xol_op_find);
}

int16_t xol_origin(xol_object* tree, int16_t object, int16_t* x, int16_t* y) {
  in[0] = object;
  addr[0] = tree;
  // The outputs start at int_out[1], as slot 0 is the return value.
  int16_t r = xol_call(xol_op_origin);
  *x = out[1];
  *y = out[2];
  return r;
}

int16_t xol_set_state(xol_object* tree, int16_t object, int16_t reserved, int16_t clip_x,
                      int16_t clip_y, int16_t clip_w, int16_t clip_h, int16_t state,
                      int16_t redraw) {
  in[0] = object;
  in[1] = reserved;
  set_rect(2, clip_x, clip_y, clip_w, clip_h);
  in[6] = state;
  in[7] = redraw;
  addr[0] = tree;
  return xol_call(xol_op_set_state);
}

int16_t xol_alert(int16_t default_button, const char* text) {
  in[0] = default_button;
  addr[0] = as_addr(text);
  return xol_call(xol_op_alert);
}

int16_t xol_rubber_box(int16_t x, int16_t y, int16_t least_w, int16_t least_h, int16_t* w,
                       int16_t* h) {
  // The least width and height take the places of w and h, landing in slots 2 and 3.
  set_rect(0, x, y, least_w, least_h);
  int16_t r = xol_call(xol_op_rubber_box);
  *w = out[1];
  *h = out[2];
  return r;
}

// Growing and shrinking differ only in the opcode. Both put the small box in slots 0 to 3 and the
// large one in 4 to 7, whichever way the effect runs.
static int16_t effect(int16_t op, int16_t sx, int16_t sy, int16_t sw, int16_t sh, int16_t lx,
                      int16_t ly, int16_t lw, int16_t lh) {
  set_rect(0, sx, sy, sw, sh);
  set_rect(4, lx, ly, lw, lh);
  return xol_call(op);
}

int16_t xol_effect_grow(int16_t sx, int16_t sy, int16_t sw, int16_t sh, int16_t lx, int16_t ly,
                        int16_t lw, int16_t lh) {
  return effect(xol_op_effect_grow, sx, sy, sw, sh, lx, ly, lw, lh);
}

int16_t xol_effect_shrink(int16_t sx, int16_t sy, int16_t sw, int16_t sh, int16_t lx, int16_t ly,
                          int16_t lw, int16_t lh) {
  return effect(xol_op_effect_shrink, sx, sy, sw, sh, lx, ly, lw, lh);
}

int16_t xol_track_press(xol_object* tree, int16_t object, int16_t state_inside,
                        int16_t state_outside) {
  // Written on each call because the slot still holds whatever the previous operation put there.
  in[0] = 0;
  in[1] = object;
  in[2] = state_inside;
  in[3] = state_outside;
  addr[0] = tree;
  return xol_call(xol_op_track_press);
}

int16_t xol_cell_size(int16_t* cell_w, int16_t* cell_h, int16_t* box_w, int16_t* box_h) {
  // The row gives no argument words, so nothing is stored first.
  int16_t r = xol_call(xol_op_cell_size);
  *cell_w = out[1];
  *cell_h = out[2];
  *box_w = out[3];
  *box_h = out[4];
  return r;
}

int16_t xol_pointer(int16_t form, const void* user_form) {
  in[0] = form;
  // Stored even when null, since the row gives one address and the slot could still hold an
  // earlier call's pointer.
  addr[0] = const_cast<void*>(user_form);
  return xol_call(xol_op_pointer);
}

int16_t xol_pointer_state(int16_t* x, int16_t* y, int16_t* buttons, int16_t* shift) {
  int16_t r = xol_call(xol_op_pointer_state);
  *x = out[1];
  *y = out[2];
  *buttons = out[3];
  *shift = out[4];
  return r;
}

// The path and name buffers are passed by address and updated in place, so both must be writable
// and of full size. The button result comes separately, through confirmed.
int16_t xol_pick_file(char* path, char* name, int16_t* confirmed) {
  addr[0] = path;
  addr[1] = name;
  int16_t r = xol_call(xol_op_pick_file);
  *confirmed = out[1];
  return r;
}

int16_t xol_win_create(int16_t kind, int16_t x, int16_t y, int16_t w, int16_t h) {
  in[0] = kind;
  set_rect(1, x, y, w, h);
  return xol_call(xol_op_win_create);
}

int16_t xol_win_open(int16_t handle, int16_t x, int16_t y, int16_t w, int16_t h) {
  in[0] = handle;
  set_rect(1, x, y, w, h);
  return xol_call(xol_op_win_open);
}

int16_t xol_win_close(int16_t handle) {
  in[0] = handle;
  return xol_call(xol_op_win_close);
}

int16_t xol_win_delete(int16_t handle) {
  in[0] = handle;
  return xol_call(xol_op_win_delete);
}

int16_t xol_win_get(int16_t handle, int16_t field, int16_t* w1, int16_t* w2, int16_t* w3,
                    int16_t* w4) {
  in[0] = handle;
  in[1] = field;
  // All four words are copied out for any field, so the caller supplies four pointers even if it
  // wants fewer.
  int16_t r = xol_call(xol_op_win_get);
  *w1 = out[1];
  *w2 = out[2];
  *w3 = out[3];
  *w4 = out[4];
  return r;
}

int16_t xol_win_set(int16_t handle, int16_t field, int16_t w1, int16_t w2, int16_t w3, int16_t w4) {
  in[0] = handle;
  in[1] = field;
  set_rect(2, w1, w2, w3, w4);
  // Both ways of setting share a row that gives one address, so a title left from an earlier call
  // must not remain here.
  addr[0] = nullptr;
  return xol_call(xol_op_win_set);
}

int16_t xol_win_set_title(int16_t handle, const char* title) {
  in[0] = handle;
  in[1] = xol_wf_title;
  // The title travels by address alone; the four words are zeroed because the row still passes
  // them.
  set_rect(2, 0, 0, 0, 0);
  addr[0] = as_addr(title);
  return xol_call(xol_op_win_set);
}

int16_t xol_screen_lock(int16_t begin) {
  in[0] = begin;
  return xol_call(xol_op_screen_lock);
}

int16_t xol_win_calc(int16_t direction, int16_t kind, int16_t x, int16_t y, int16_t w, int16_t h,
                     int16_t* ox, int16_t* oy, int16_t* ow, int16_t* oh) {
  in[0] = direction;
  in[1] = kind;
  // The rectangle arrives by value and is stored before the trap, so the output pointers may refer
  // to the very variables the caller passed in.
  set_rect(2, x, y, w, h);
  int16_t r = xol_call(xol_op_win_calc);
  *ox = out[1];
  *oy = out[2];
  *ow = out[3];
  *oh = out[4];
  return r;
}

int16_t xol_fix_object(xol_object* tree, int16_t object) {
  // One call names one object, so fixing a whole tree takes a call for each of its objects.
  in[0] = object;
  addr[0] = tree;
  return xol_call(xol_op_fix_object);
}
