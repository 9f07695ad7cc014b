#include "clock/tests/fake_machine.h"

#include <cstdio>

#include "platform/far.h"
#include "platform/interrupts.h"
#include "platform/xol.h"
#include "shell/shell.h"
#include "spooler/spooler.h"

fake_time dos_now;
int dos_bells;
std::vector<std::string> machine_log;
int state_clip[4];

namespace {

int next_visible;

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap(year) ? 29 : days[month - 1];
}

std::string format(const char* fmt, int a, int b = 0, int c = 0) {
  char s[64];
  std::snprintf(s, sizeof s, fmt, a, b, c);
  return s;
}

void fake_dos(cpu_regs& r) {
  switch (reg_hi(r.ax)) {
    case 0x02:  // character out: the bell
      if (reg_lo(r.dx) == 7) {
        dos_bells++;
        machine_log.push_back("bell");
      }
      break;
    case 0x2A:  // get date
      r.cx = static_cast<uint16_t>(dos_now.year);
      r.dx = reg_make(static_cast<uint8_t>(dos_now.month), static_cast<uint8_t>(dos_now.day));
      break;
    case 0x2B: {  // set date, 1980 to 2099
      int y = r.cx, m = reg_hi(r.dx), d = reg_lo(r.dx);
      bool ok = y >= 1980 && y <= 2099 && m >= 1 && m <= 12 && d >= 1 && d <= days_in(y, m);
      if (ok) dos_now.year = y, dos_now.month = m, dos_now.day = d;
      machine_log.push_back(format("set date %04d-%02d-%02d", y, m, d) + (ok ? " ok" : " refused"));
      reg_set_lo(r.ax, ok ? 0 : 0xFF);
      break;
    }
    case 0x2C:  // get time
      r.cx = reg_make(static_cast<uint8_t>(dos_now.hour), static_cast<uint8_t>(dos_now.minute));
      r.dx =
          reg_make(static_cast<uint8_t>(dos_now.second), static_cast<uint8_t>(dos_now.hundredths));
      break;
    case 0x2D: {  // set time
      int h = reg_hi(r.cx), m = reg_lo(r.cx), s = reg_hi(r.dx), c = reg_lo(r.dx);
      bool ok = h <= 23 && m <= 59 && s <= 59 && c <= 99;
      if (ok) dos_now.hour = h, dos_now.minute = m, dos_now.second = s, dos_now.hundredths = c;
      machine_log.push_back(format("set time %02d:%02d", h, m) + (ok ? " ok" : " refused"));
      reg_set_lo(r.ax, ok ? 0 : 0xFF);
      break;
    }
    default:
      break;
  }
}

// The parent of obj: the object whose chain of children holds it.
int parent_of(const xol_object* tree, int obj) {
  for (int p = 0;; p++) {
    for (int c = tree[p].head; c != -1 && c != p; c = tree[c].next) {
      if (c == obj) return p;
    }
    if (tree[p].flags & flag_last) return -1;
  }
}

int16_t fix(int16_t v, int cell) { return static_cast<int16_t>((v & 0xFF) * cell + (v >> 8)); }

void fake_env(cpu_regs& r) {
  auto* pb = static_cast<param_block*>(far_resolve(r.es, r.bx, nullptr));
  int16_t* in = pb->int_in;
  int16_t* out = pb->int_out;
  auto* tree = static_cast<xol_object*>(pb->addr_in[0]);
  out[0] = 1;
  switch (pb->control[0]) {
    case xol_op_wait_ms: {
      int ms = static_cast<uint16_t>(in[0]) | (static_cast<uint16_t>(in[1]) << 16);
      machine_log.push_back(format("wait %d", ms));
      machine_advance_ms(ms);
      break;
    }
    case xol_op_fix_object: {
      xol_object& o = tree[in[0]];
      o.x = fix(o.x, fake_cell_w);
      o.y = fix(o.y, fake_cell_h);
      o.w = fix(o.w, fake_cell_w);
      o.h = fix(o.h, fake_cell_h);
      machine_log.push_back(format("fix %d", in[0]));
      break;
    }
    case xol_op_origin: {
      int x = 0, y = 0;
      for (int o = in[0]; o != -1; o = parent_of(tree, o)) x += tree[o].x, y += tree[o].y;
      out[1] = static_cast<int16_t>(x);
      out[2] = static_cast<int16_t>(y);
      break;
    }
    case xol_op_set_state:
      tree[in[0]].state = static_cast<uint16_t>(in[6]);
      for (int i = 0; i < 4; i++) state_clip[i] = in[2 + i];
      machine_log.push_back(format("state %d %d", in[0], in[6]));
      break;
    case xol_op_draw:
      machine_log.push_back(format("draw %d depth %d", in[0], in[1]) +
                            format(" clip %d %d", in[2], in[3]) + format(" %d %d", in[4], in[5]));
      break;
    case xol_op_win_get:
      if (in[1] == xol_wf_first) next_visible = 0;
      if (in[1] == xol_wf_first || in[1] == xol_wf_next) {
        bool first = next_visible++ == 0;
        out[1] = 0;
        out[2] = 0;
        out[3] = static_cast<int16_t>(first ? 640 : 0);
        out[4] = static_cast<int16_t>(first ? 400 : 0);
      }
      break;
    default:
      break;
  }
}

}  // namespace

void machine_install() {
  int_vectors[int_dos] = fake_dos;
  int_vectors[int_xol] = fake_env;
  dos_now = {2026, 1, 1, 12, 0, 0, 0};
  dos_bells = 0;
  machine_log.clear();
}

void machine_remove() {
  int_vectors[int_dos] = nullptr;
  int_vectors[int_xol] = nullptr;
}

void machine_advance_ms(int ms) {
  fake_time& t = dos_now;
  t.hundredths += ms / 10;
  t.second += t.hundredths / 100, t.hundredths %= 100;
  t.minute += t.second / 60, t.second %= 60;
  t.hour += t.minute / 60, t.minute %= 60;
  t.day += t.hour / 24, t.hour %= 24;
  while (t.day > days_in(t.year, t.month)) {
    t.day -= days_in(t.year, t.month);
    if (++t.month > 12) t.month = 1, t.year++;
  }
}

std::vector<std::string> machine_entries(const std::string& prefix) {
  std::vector<std::string> v;
  for (const std::string& e : machine_log) {
    if (e.compare(0, prefix.size(), prefix) == 0) v.push_back(e);
  }
  return v;
}

std::vector<int> machine_draws() {
  std::vector<int> v;
  for (const std::string& e : machine_entries("draw ")) v.push_back(std::stoi(e.substr(5)));
  return v;
}

std::string buf(int k) { return std::string(clk_bufs[k], 2); }

void ClockTest::start(int planes) {
  machine_install();
  screen_planes = static_cast<int16_t>(planes);
  char_w = fake_cell_w;
  char_h = fake_cell_h;
  calc_wh = spool_wh = clock_wh = 0;
  spool_count = 0;
  clk_field = clk_digit_phase = clk_alarm_hour = clk_alarm_minute = clk_alarm_on = 0;
  clk_build_tree();
  clock_tree[0].x = 40;
  clock_tree[0].y = 60;
  clock_wh = 4;
  machine_log.clear();
}

void ClockTest::at(int hour, int minute, int second) {
  dos_now.hour = hour;
  dos_now.minute = minute;
  dos_now.second = second;
  dos_now.hundredths = 0;
  machine_log.clear();
}

void ClockTest::click(int obj) {
  clock_tree[obj].state = 0;
  clk_input(static_cast<int16_t>(obj));
}

void ClockTest::type(const char* keys) {
  for (const char* k = keys; *k != 0; k++) clk_input(static_cast<uint8_t>(*k));
}
