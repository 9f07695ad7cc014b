// One pass of the event loop: wait for a key, a press of the left button, a message or the
// timer; print a step when the timer alone came while files are queued; otherwise, inside
// the screen lock, tick the clock, handle the message and route the key or the press to the
// tool whose window is on top.
#include "calc/calc.h"
#include "clock/clock.h"
#include "platform/os.h"
#include "platform/xol.h"
#include "shell/shell.h"
#include "spooler/spooler.h"

uint16_t timer_passes;
uint16_t last_tick_time = tick_none;

namespace {

struct tool_input {
  int16_t mouse_x, mouse_y, buttons, shift, key, clicks;
};

void tick_clock() {
  clk_tick();
  last_tick_time = os_get_hour_minute();
}

// While printing the loop spins with a timer of 0, and one timer-only pass in 16000 goes on
// to the clock. That once came to about a minute; here it comes many times a second, and each
// tick with the clock's window open waits half a second, and in the alarm minute rings five
// bells. A timer of 0 has also always run out by the time a key, a press or a message comes,
// so every such pass carries the timer event too: a key with the clock's window open would
// wait half a second, and a stream of input would starve the printing. So while printing,
// any pass with the timer event ticks the clock only when the hour and minute have moved on
// since its last tick, as the idle timer does once a minute.
void tick_clock_while_printing() {
  if (os_get_hour_minute() != last_tick_time) tick_clock();
}

// A key or press in the first two seconds of a minute may have come in place of the timer
// event due at the whole minute, so the clock ticks first.
void tick_near_whole_minute() {
  if (clk_poll_time() > 58000) tick_clock();
}

void calc_key(int16_t key) {
  tick_near_whole_minute();
  int16_t code = calc_key_to_button(static_cast<uint8_t>(key & 0xFF));
  calc_last_key = code;
  // No key and the two prefixes flash and press nothing; nor would a code beyond the tree.
  if (code == calc_code_none || code == calc_code_prefix_e || code == calc_code_prefix_m) return;
  if (code < 0 || code >= calc_objects) return;
  // The key flashes as if pressed.
  win_object_state(calc_tree, code, state_selected);
  xol_wait_ms(0, 0);
  win_object_state(calc_tree, code, 0);
  calc_press(code);
}

void route_key(int16_t key) {
  if (top_wh == clock_wh) {
    clk_input(static_cast<int16_t>(key & 0xFF));
  } else if (top_wh == calc_wh) {
    calc_key(key);
  }
  // Keys for the spooler or any other window are dropped.
}

void route_press(const tool_input& in) {
  xol_object* tree;
  int16_t objects;
  if (top_wh == spool_wh) {
    tree = spool_tree;
    objects = spool_objects;
  } else if (top_wh == clock_wh) {
    tree = clock_tree;
    objects = clock_objects;
  } else if (top_wh == calc_wh) {
    tree = calc_tree;
    objects = calc_objects;
    tick_near_whole_minute();
  } else {
    return;
  }

  int16_t obj = xol_find(tree, 0, 8, in.mouse_x, in.mouse_y);
  if (obj < 0 || obj >= objects) {
    obj = 0;  // outside every object of the tree
  } else if (tree == spool_tree) {
    // The list area handles its own presses: selection and the rubber band.
    if (obj <= spool_obj_last_line) {
      spl_list_click(in.mouse_x, in.mouse_y, in.buttons, in.shift);
      obj = 0;
    }
  } else if (tree == clock_tree) {
    if (obj <= 2) obj = 0;
  } else if (obj <= calc_obj_display) {
    obj = 0;  // the calculator's root and display are no keys
  }
  if (obj == 0) return;

  if (xol_track_press(tree, obj, state_selected, 0) == 0) return;  // released elsewhere
  win_object_state(tree, obj, 0);

  if (tree == spool_tree) {
    spl_button(obj);
  } else if (tree == clock_tree) {
    clk_input(obj);
  } else {
    calc_press(obj);
  }
}

}  // namespace

void acc_pass() {
  int32_t timer_ms = clk_poll_time();
  const xol_mouse_rect unwatched{0, 0, 0, 0, 0};
  tool_input in;
  int16_t ev = xol_event_multi(event_mask, 1, 1, button_state, unwatched, unwatched, msg_buf,
                               static_cast<uint16_t>(timer_ms & 0xFFFF),
                               static_cast<uint16_t>((timer_ms >> 16) & 0xFFFF), &in.mouse_x,
                               &in.mouse_y, &in.buttons, &in.shift, &in.key, &in.clicks);

  const bool printing = spool_count != 0;
  if (ev == xol_ev_timer && printing) {
    if (spl_print_step() == 0) spl_next_job();
    uint16_t c = timer_passes;
    timer_passes = static_cast<uint16_t>(c + 1);
    if (c % 16000 != 0) ev = 0;
  }
  if (ev == 0) return;

  xol_screen_lock(1);
  int16_t top, unused1, unused2, unused3;
  xol_win_get(0, xol_wf_top, &top, &unused1, &unused2, &unused3);
  top_wh = top == 0 ? -1 : top;

  if (ev & xol_ev_timer) {
    if (printing) {
      tick_clock_while_printing();
    } else {
      tick_clock();
    }
  }
  if (ev & xol_ev_message) acc_message();
  if (ev & xol_ev_key) route_key(in.key);
  if (ev & xol_ev_button) route_press(in);

  xol_screen_lock(0);
}
