// The tools as the shell sees them, recording every call.
#include <cstring>
#include <sstream>
#include <string>

#include "calc/calc.h"
#include "clock/clock.h"
#include "shell/shell.h"
#include "shell/tests/fakes.h"
#include "spooler/spooler.h"

// Settings for the fakes below, put back to their defaults by fakes_install.
fake_tools_config tools;

xol_object calc_tree[calc_objects];
char calc_display[16];
int16_t calc_last_key;
bcd_num calc_memory;
uint32_t calc_blank_look, calc_m_look;

xol_object clock_tree[clock_objects];
char clk_bufs[7][4];
uint32_t clk_time_look, clk_alarm_look;
int16_t clk_field, clk_digit_phase, clk_alarm_hour, clk_alarm_minute, clk_alarm_on;

xol_object spool_tree[spool_objects];
// Set by the tests themselves: any value but 0 makes acc_pass treat the spooler as printing. A
// test that sets it has to clear it again.
int16_t spool_count;

namespace {

// Joins the name and the arguments with blanks, so note("clk_input", 13) logs "clk_input 13".
template <typename... A>
void note(const char* name, A... args) {
  std::ostringstream line;
  line << name;
  ((line << ' ' << args), ...);
  log_lines.push_back(line.str());
}

// Every child a small box one cell below and right of the one before, so origins differ.
void shape(xol_object* tree, int count, int16_t w, int16_t h) {
  for (int i = 0; i < count; i++) {
    tree[i] = xol_object{};
    // The root has no next, each child points to the one after it, and the last points back to 0,
    // the root.
    tree[i].next = static_cast<int16_t>(i == 0 ? -1 : (i + 1 < count ? i + 1 : 0));
    tree[i].head = tree[i].tail = -1;
    tree[i].x = static_cast<int16_t>(i * 8);
    tree[i].y = static_cast<int16_t>(i * 2);
    tree[i].w = 16;
    tree[i].h = 19;
  }
  // Done after the loop, which gave the root a child's size. Start-up centres the calculator by
  // this size: 152 by 208 on a desktop of 640 by 381 puts it at 244, 86.
  tree[0].x = tree[0].y = 0;
  tree[0].w = w;
  tree[0].h = h;
}

// Copies what start-up had set by the time a tree is built, so a test can check that order; the
// last build routine to run wins.
void seen() {
  tools.planes_seen = screen_planes;
  tools.cell_w_seen = char_w;
}

}  // namespace

xol_object* calc_build_tree() {
  note("calc_build_tree");
  seen();
  shape(calc_tree, calc_objects, tools.calc_w, tools.calc_h);
  calc_blank_look = 0x20001106;
  calc_m_look = 0x6D001106;
  return calc_tree;
}
int16_t calc_key_to_button(uint8_t ch) {
  // The cast to int makes the log show 53 for the key 5, not the character.
  note("calc_key_to_button", int{ch});
  auto it = tools.keys.find(ch);
  return it == tools.keys.end() ? 0 : it->second;
}
int16_t calc_press(int16_t obj) {
  note("calc_press", obj);
  return 0;
}
void calc_reset() { note("calc_reset"); }

xol_object* clk_build_tree() {
  note("clk_build_tree");
  seen();
  shape(clock_tree, clock_objects, tools.clock_w, tools.clock_h);
  clk_time_look = 0x09001100;
  clk_alarm_look = 0x0A001200;
  // Has to follow shape, which clears every object.
  clock_tree[3].spec = clk_time_look;
  return clock_tree;
}
int32_t clk_poll_time() {
  note("clk_poll_time");
  // The default of 60000 lies above the shell's limit of 58000, so a calculator key ticks the
  // clock first unless a test lowers it.
  return tools.poll_ms;
}
void clk_tick() { note("clk_tick"); }
void clk_show_hour() { note("clk_show_hour"); }
void clk_show_minute() { note("clk_show_minute"); }
void clk_show_ampm() { note("clk_show_ampm"); }
void clk_show_month() { note("clk_show_month"); }
void clk_show_day() { note("clk_show_day"); }
void clk_show_year() { note("clk_show_year"); }
int16_t clk_input(int16_t code) {
  note("clk_input", code);
  return 0;
}

xol_object* spl_build_tree() {
  note("spl_build_tree");
  seen();
  shape(spool_tree, spool_objects, tools.spool_w, tools.spool_h);
  return spool_tree;
}
int16_t spl_print_step() {
  note("spl_print_step");
  // 0 makes acc_pass go on to spl_next_job.
  return tools.print_step;
}
void spl_next_job() { note("spl_next_job"); }
void spl_list_click(int16_t x, int16_t y, int16_t buttons, int16_t shift) {
  note("spl_list_click", x, y, buttons, shift);
}
void spl_button(int16_t obj) { note("spl_button", obj); }
void spl_add_file(uint16_t length, const char* name, uint32_t readable, uint16_t copies,
                  int16_t delete_after) {
  // The search for the name's end stops after readable bytes, so an unterminated name is cut
  // there; a null name is logged without quotes.
  std::string shown =
      name == nullptr ? "null" : "'" + std::string(name, strnlen(name, readable)) + "'";
  note("spl_add_file", length, shown, readable, copies, delete_after);
}
void spl_reply(int16_t receiver) { note("spl_reply", receiver); }
