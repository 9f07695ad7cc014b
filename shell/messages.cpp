// The message just taken by the event wait: the environment's requests to redraw, top, close
// and move the tools' windows, the desk entries, the accessory's windows being taken away,
// and another application's request to print a file.
#include "platform/abi/messages.h"
#include "calc/calc.h"
#include "clock/clock.h"
#include "platform/abi/far.h"
#include "platform/xol.h"
#include "shell/shell.h"
#include "spooler/spooler.h"

namespace {

const char calc_title[] = " Calculator ";
const char clock_title[] = " Clock ";
const char spool_title[] = " Print Spooler ";

// A redrawn clock shows the current time, not the time of its last tick.
void redraw(int16_t handle) {
  win_redraw(handle, 0, 8, msg_buf[4], msg_buf[5], msg_buf[6], msg_buf[7]);
  if (handle != clock_wh) return;
  clk_show_hour();
  clk_show_minute();
  clk_show_ampm();
  clk_show_month();
  clk_show_day();
  clk_show_year();
}

// The tool is told by the window on top: the close box is offered only there.
void closed(int16_t handle) {
  win_close(handle);
  xol_win_delete(handle);
  if (top_wh == calc_wh) {
    calc_wh = 0;
    calc_reset();
  } else if (top_wh == clock_wh) {
    clock_wh = 0;
    clock_tree[clk_obj_mode].spec = clk_time_look;
  } else if (top_wh == spool_wh) {
    spool_wh = 0;
  }
}

// The window goes where it was dragged to, on the grid; its tree follows its work area.
void moved(int16_t handle) {
  int16_t x = align_x(msg_buf[4]);
  int16_t y = align_y(msg_buf[5]);
  xol_win_set(handle, xol_wf_outer, x, y, msg_buf[6], msg_buf[7]);
  int16_t wx, wy, ww, wh;
  xol_win_get(handle, xol_wf_work, &wx, &wy, &ww, &wh);
  xol_object* tree = win_tree(handle);
  if (tree == nullptr) return;
  tree[0].x = wx;
  tree[0].y = wy;
}

void desk_entry(int16_t menu_id) {
  if (win_open_or_top(menu_id, calc_menu_id, &calc_wh, calc_tree, calc_title) == 1) calc_reset();
  win_open_or_top(menu_id, clock_menu_id, &clock_wh, clock_tree, clock_title);
  win_open_or_top(menu_id, spool_menu_id, &spool_wh, spool_tree, spool_title);
}

// The environment has already taken the windows away; only the tools' state is put back.
void accessories_gone(int16_t menu_id) {
  spool_wh = 0;
  calc_wh = 0;
  clock_wh = 0;
  if (menu_id == clock_menu_id) {
    clock_tree[clk_obj_mode].spec = clk_time_look;
  } else if (menu_id == calc_menu_id) {
    calc_reset();
    calc_tree[calc_obj_indicator].spec = calc_blank_look;
    for (uint8_t& b : calc_memory.b) b = 0;
  }
}

// The name lies in the sender's memory; only what the sender handed over may be read, and a
// segment that resolves to nothing gives no name, which the spooler refuses. The sender is
// answered in every case.
void print_file() {
  uint32_t readable = 0;
  auto* name = static_cast<const char*>(
      far_resolve(static_cast<uint16_t>(msg_buf[5]), static_cast<uint16_t>(msg_buf[4]), &readable));
  spl_add_file(static_cast<uint16_t>(msg_buf[3]), name, readable, static_cast<uint16_t>(msg_buf[6]),
               msg_buf[7]);
  spl_reply(msg_buf[1]);
}

}  // namespace

void acc_message() {
  switch (msg_buf[0]) {
    case msg_redraw:
      redraw(msg_buf[3]);
      break;
    case msg_topped:
      xol_win_set(msg_buf[3], xol_wf_top, 0, 0, 0, 0);
      break;
    case msg_closed:
      closed(msg_buf[3]);
      break;
    case msg_moved:
      moved(msg_buf[3]);
      break;
    case msg_desk_entry:
      desk_entry(msg_buf[4]);
      break;
    case msg_accessories_gone:
      accessories_gone(msg_buf[4]);
      break;
    case msg_print_file:
      print_file();
      break;
    default:
      break;  // not ours
  }
  msg_buf[0] = 0;
}
