/*
 * Puts recorders in place of the OS interrupt and the window environment, so a test can compare
 * what the clock asked for, in order, as lines of text. Both recorders append to the one
 * machine_log: recording_dos passes the call on to the OS and notes the outcome, while fake_env
 * plays the environment itself. ClockTest::start installs them, resets the clock's globals, builds
 * the tree and empties the log last, so a test sees just its own calls. machine_entries and
 * machine_draws then read the log back.
 */
#include "clock/tests/fake_machine.h"

#include <cstdio>

#include "platform/abi/far.h"
#include "platform/interrupts.h"
#include "platform/tests/xol_fake.h"
#include "platform/xol.h"
#include "shell/shell.h"
#include "spooler/spooler.h"

int dos_bells;
std::vector<std::string> machine_log;
int state_clip[4];

namespace {

int next_visible;

std::string format(const char* fmt, int a, int b = 0, int c = 0) {
  char s[64];
  std::snprintf(s, sizeof s, fmt, a, b, c);
  return s;
}

// The OS itself answers; this only notes the bells and the settings asked for.
void recording_dos(cpu_regs& r) {
  uint8_t ah = reg_hi(r.ax);
  // Copied before the call, because the OS answers in the same registers.
  uint16_t cx = r.cx, dx = r.dx;
  machine_os_call(r);
  bool taken = reg_lo(r.ax) == 0;
  if (ah == 0x02 && reg_lo(dx) == 7) {
    dos_bells++;
    machine_log.push_back("bell");
  } else if (ah == 0x2B) {
    machine_log.push_back(format("set date %04d-%02d-%02d", cx, reg_hi(dx), reg_lo(dx)) +
                          (taken ? " ok" : " refused"));
  } else if (ah == 0x2D) {
    machine_log.push_back(format("set time %02d:%02d", reg_hi(cx), reg_lo(cx)) +
                          (taken ? " ok" : " refused"));
  }
}

void fake_env(const xol_fake_call& call, xol_fake_reply& reply) {
  const std::vector<int16_t>& in = call.in;
  int16_t* out = reply.out;
  xol_object* tree = call.tree();
  switch (call.op) {
    case xol_op_wait_ms: {
      // The wait arrives as two 16-bit words, low word first; the casts keep a low word of 0x8000
      // or more from spreading its sign into the high half.
      int ms = static_cast<uint16_t>(in[0]) | (static_cast<uint16_t>(in[1]) << 16);
      machine_log.push_back(format("wait %d", ms));
      machine_advance_ms(ms);
      break;
    }
    case xol_op_fix_object:
      xol_fake_fix(tree, in[0], fake_cell_w, fake_cell_h);
      machine_log.push_back(format("fix %d", in[0]));
      break;
    case xol_op_origin:
      xol_fake_origin(tree, in[0], &out[1], &out[2]);
      break;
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
      // Asking for the first rectangle restarts the walk: it gets the 640 x 400 screen, and each
      // later "next" gets an empty rectangle, which ends the list.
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

// Runs again without machine_remove when a test calls start itself, so it has to work over a
// machine already installed.
void machine_install() {
  machine_os_start();
  int_vectors[int_dos] = recording_dos;
  xol_fake_install(fake_env);
  dos_bells = 0;
  machine_log.clear();
}

void machine_remove() {
  int_vectors[int_dos] = nullptr;
  xol_fake_remove();
  machine_os_stop();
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
  // What follows "draw " begins with the object number, and stoi stops at the space after it:
  // "draw 5 depth 0" gives 5.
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
  // Placed after the build, which puts the root back at (0, 0).
  clock_tree[0].x = 40;
  clock_tree[0].y = 60;
  clock_wh = 4;
  machine_log.clear();
}

void ClockTest::at(int hour, int minute, int second) {
  date_time t = os_now();
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.hundredths = 0;
  os_set(t);
  machine_log.clear();
}

void ClockTest::click(int obj) {
  clock_tree[obj].state = 0;
  clk_input(static_cast<int16_t>(obj));
}

void ClockTest::type(const char* keys) {
  for (const char* k = keys; *k != 0; k++) clk_input(static_cast<uint8_t>(*k));
}
