/*
 * Turns the tools' global buffers, object trees and flags into plain values for the headless front
 * end. Nothing is cached: each call reads the state as it stands. Text goes through text_of(), and
 * switches are read from an object's look or state bits.
 */
#include "app/tool_view.h"

#include "calc/calc.h"
#include "clock/clock.h"
#include "shell/shell.h"
#include "spooler/spooler.h"

namespace {

// At most n characters of a buffer, up to its zero byte.
template <size_t size>
std::string text_of(const char (&buf)[size], size_t n = size) {
  std::string s;
  // The size check ends the scan in a buffer that is full and has no zero byte.
  for (size_t i = 0; i < n && i < size && buf[i] != 0; i++) s += buf[i];
  return s;
}

}  // namespace

headless_tool app_tool_view::tool(script_tool t) const {
  switch (t) {
    case script_tool::calc:
      return {calc_tree, calc_objects, calc_wh};
    case script_tool::clock:
      return {clock_tree, clock_objects, clock_wh};
    case script_tool::spooler:
      return {spool_tree, spool_objects, spool_wh};
  }
  return {};
}

headless_calc_view app_tool_view::calc() const {
  // The flag comes from which look the indicator object points to at the moment.
  return {text_of(calc_display), calc_tree[calc_obj_indicator].spec == calc_m_look};
}

headless_clock_view app_tool_view::clock() const {
  headless_clock_view v;
  // Two characters at most are taken from each field, whatever the buffer holds after them.
  v.hour = text_of(clk_bufs[clk_buf_hour], 2);
  v.minute = text_of(clk_bufs[clk_buf_minute], 2);
  v.ampm = text_of(clk_bufs[clk_buf_ampm], 2);
  v.month = text_of(clk_bufs[clk_buf_month], 2);
  v.day = text_of(clk_bufs[clk_buf_day], 2);
  v.year = text_of(clk_bufs[clk_buf_year], 2);
  v.alarm_mode = clock_tree[clk_obj_mode].spec == clk_alarm_look;
  v.alarm_on = clk_alarm_on != 0;
  return v;
}

headless_spool_view app_tool_view::spooler() const {
  headless_spool_view v;
  // Bounded by both the view's line count and the spooler's, whichever is smaller.
  for (int k = 0; k < headless_spool_lines && k < spool_max; k++) {
    v.lines[k] = text_of(spool_lines[k]);
    v.selected[k] = (spool_tree[spool_obj_first_line + k].state & state_selected) != 0;
  }
  // The state is a set of bits, so enabled means that the disabled bit is clear.
  v.add_enabled = (spool_tree[spool_obj_add].state & state_disabled) == 0;
  v.delete_enabled = (spool_tree[spool_obj_delete].state & state_disabled) == 0;
  return v;
}

int app_tool_view::queued() const { return spool_count; }
