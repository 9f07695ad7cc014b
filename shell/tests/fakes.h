// A recording environment and recording tools for the shell's tests: every operation of the
// window environment and every call into a tool lands in one log, in order, as a short line
// such as "set_state calc 13 0 96 131 16 19 1 1" or "calc_press 13".
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

extern std::vector<std::string> log_lines;

// What the event wait hands back, pass by pass; with none left it reports no event.
struct fake_event {
  int16_t events = 0;
  int16_t x = 0, y = 0, buttons = 0, shift = 0, key = 0, clicks = 0;
  std::vector<int16_t> message;  // copied into the message buffer when not empty
};

struct fake_env_config {
  std::deque<fake_event> events;
  int16_t app_id = 1;
  int16_t planes = 4;
  int16_t cell_w = 8, cell_h = 16;
  int16_t desk[4] = {0, 19, 640, 381};
  int16_t top = 0;            // field 10 of window 0
  int16_t next_handle = 3;    // what xol_win_create gives, -1 for none left
  int16_t next_menu_id = 40;  // ids of the desk entries, counting up
  int16_t find = -1;          // what xol_find gives
  int16_t track = 1;          // what xol_track_press gives
  int16_t outer[4] = {32, 40, 170, 249};
  std::vector<std::vector<int16_t>> visible;  // fields 11 and 12, in turn
};
extern fake_env_config env;

// The OS: its hour and minute, and how often they were read.
extern int os_hour, os_minute;
extern int os_time_reads;

struct fake_tools_config {
  int32_t poll_ms = 60000;
  int16_t print_step = 1;       // what spl_print_step gives
  std::map<int, int16_t> keys;  // character to button code; others give 0
  // What the build routines leave in the roots.
  int16_t calc_w = 152, calc_h = 208, clock_w = 128, clock_h = 39, spool_w = 160, spool_h = 288;
  // Seen by the build routines when they ran.
  int16_t planes_seen = -1, cell_w_seen = -1;
};
extern fake_tools_config tools;

// Installs the fake environment, OS and printer in the vector table and clears the log.
void fakes_install();
void fakes_remove();
void fake_printer(struct cpu_regs& regs);

// The log lines that start with the given prefix.
std::vector<std::string> log_starting(const std::string& prefix);
