// What the headless front end reads of the accessory's tools. The program fills it in from
// the tools' own state, so that the front end, like every other part of the host, stays
// apart from the accessory's code and can be tested with a fake.
#pragma once

#include <array>
#include <string>

#include "host/ui/headless/script.h"
#include "platform/abi/records.h"

struct headless_tool {
  xol_object* tree = nullptr;  // the tool's object tree, root first
  int objects = 0;             // how many objects it has
  int handle = 0;              // its window, 0 while closed
};

struct headless_calc_view {
  std::string display;  // the display line up to its zero byte, blanks and all
  bool memory = false;  // the "m" indicator shows
};

struct headless_clock_view {
  // Each field's two characters as the clock shows them.
  std::string hour, minute, ampm, month, day, year;
  bool alarm_mode = false;  // the fields show the alarm time
  bool alarm_on = false;
};

constexpr int headless_spool_lines = 12;

struct headless_spool_view {
  std::array<std::string, headless_spool_lines> lines;
  std::array<bool, headless_spool_lines> selected{};
  bool add_enabled = false, delete_enabled = false;
};

class headless_tool_view {
 public:
  virtual ~headless_tool_view() = default;
  virtual headless_tool tool(script_tool t) const = 0;
  virtual headless_calc_view calc() const = 0;
  virtual headless_clock_view clock() const = 0;
  virtual headless_spool_view spooler() const = 0;
  // Files in the print queue; asked on every pass while a script drains it.
  virtual int queued() const = 0;
};
