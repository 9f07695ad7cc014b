// Start-up: registration, the desk entries, the three trees and where their windows will
// open, the calculator's first state, and the printer vector. Then the loop, forever.
#include "calc/calc.h"
#include "clock/clock.h"
#include "platform/os.h"
#include "platform/xol.h"
#include "shell/shell.h"
#include "spooler/spooler.h"

int16_t event_mask;
int16_t button_state;

namespace {

// The desk entries carry two leading blanks, where the desk menu puts its check marks.
const char calc_entry[] = "  Calculator";
const char clock_entry[] = "  Clock";
const char spool_entry[] = "  Print Spooler";

// The calculator opens in the middle of the desktop, the clock near its top left corner and
// the spooler at its bottom left. Work-area positions: a window aligns them when it opens.
void place_roots() {
  int16_t desk_w = desk_area[2], desk_h = desk_area[3];
  calc_tree[0].x = static_cast<int16_t>((desk_w - calc_tree[0].w) / 2);
  calc_tree[0].y = static_cast<int16_t>((desk_h - calc_tree[0].h) / 2);
  clock_tree[0].x = 6;
  clock_tree[0].y = static_cast<int16_t>(clock_tree[0].h + 2);
  spool_tree[0].x = 6;
  spool_tree[0].y = static_cast<int16_t>(desk_h - spool_tree[0].h);
}

}  // namespace

// The keys 0, *, 0 and =: the calculator starts out from a finished calculation.
void acc_start_calc() {
  calc_reset();
  calc_press(calc_key_zero);
  calc_press(calc_key_mul);
  calc_press(calc_key_zero);
  calc_press(calc_key_equals);
}

void acc_startup() {
  ap_id = xol_start();
  screen_planes = xol_global[xol_global_planes];

  int16_t box_w, box_h;
  xol_cell_size(&char_w, &char_h, &box_w, &box_h);

  calc_menu_id = xol_desk_entry(ap_id, calc_entry);
  clock_menu_id = xol_desk_entry(ap_id, clock_entry);
  spool_menu_id = xol_desk_entry(ap_id, spool_entry);

  xol_win_get(0, xol_wf_work, &desk_area[0], &desk_area[1], &desk_area[2], &desk_area[3]);
  xol_pointer(xol_ptr_arrow, nullptr);

  calc_build_tree();
  clk_build_tree();
  spl_build_tree();
  place_roots();

  event_mask = xol_ev_key | xol_ev_button | xol_ev_message | xol_ev_timer;
  button_state = 1;
  clk_alarm_on = 0;
  clk_alarm_hour = 0;
  clk_alarm_minute = 0;

  acc_start_calc();

  top_wh = 0;
  spool_wh = 0;
  clock_wh = 0;
  calc_wh = 0;
  clk_field = 0;
  timer_passes = 0;
  last_tick_time = tick_none;

  prn_save_vector();
}

void acc_main() {
  acc_startup();
  for (;;) acc_pass();
}
