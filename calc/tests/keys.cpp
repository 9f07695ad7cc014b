/*
 * Drives the calculator as a user would, for tests that compare what it shows. Each character or
 * click is queued as one event, and a single acc_pass fetches it through the faked event call. The
 * panel is built once and shared by all tests, while each case starts again through calc_start or
 * calc_open.
 */
#include "calc/tests/keys.h"

#include <gtest/gtest.h>

#include <deque>

#include "calc/calc.h"
#include "calc/calc_state.h"
#include "platform/tests/xol_fake.h"
#include "platform/xol.h"
#include "shell/shell.h"

namespace {

constexpr int16_t cell_w = 8, cell_h = 16;
constexpr int16_t calc_window = 3;

struct event {
  int16_t events, key;
  int16_t object;  // what a press finds
};
std::deque<event> events;
// Carries the object of the event just delivered over to the find call that follows it.
int16_t found = -1;

void answer(const xol_fake_call& call, xol_fake_reply& reply) {
  int16_t* out = reply.out;
  const std::vector<int16_t>& in = call.in;
  switch (call.op) {
    case xol_op_fix_object:
      xol_fake_fix(call.tree(), in[0], cell_w, cell_h);
      break;
    case xol_op_origin:
      xol_fake_origin(call.tree(), in[0], &out[1], &out[2]);
      break;
    case xol_op_win_get:
      // Naming the calculator's own window as the top one lets it treat itself as active.
      if (in[0] == 0 && in[1] == xol_wf_top) {
        out[1] = calc_wh;
      } else if (in[1] == xol_wf_first) {  // one visible rectangle, the whole screen
        out[3] = 640;
        out[4] = 400;
      }
      break;
    case xol_op_event_multi:
      if (events.empty()) {
        out[0] = 0;
        break;
      }
      out[0] = events.front().events;
      out[5] = events.front().key;
      found = events.front().object;
      events.pop_front();
      break;
    case xol_op_find:
      out[0] = found;
      break;
    default:  // a press is released over its object: track_press gives 1
      break;
  }
}

// One pass must consume the event. The queue is emptied even on failure, so a leftover cannot
// reach the next key.
void pass(const event& e) {
  events.push_back(e);
  acc_pass();
  EXPECT_TRUE(events.empty()) << "the event was not taken";
  events.clear();
}

}  // namespace

void calc_env_install() {
  xol_fake_install(answer);
  calc_wh = calc_window;
}

// The build converts coordinates in place, so it must not be repeated. The environment goes in
// first because the build calls it.
void build_panel_once() {
  static bool built = false;
  if (built) return;
  built = true;
  calc_env_install();
  screen_planes = 1;
  calc_build_tree();
  // Set after the build, so these are pixels.
  calc_tree[0].x = 100;
  calc_tree[0].y = 50;
}

void calc_start() {
  build_panel_once();
  acc_start_calc();
}

void calc_open() {
  build_panel_once();
  calc_reset();
}

void type(const std::string& keys) {
  // Spaces between keys are sent as well; they map to calc_code_none.
  for (char ch : keys) pass({xol_ev_key, static_cast<uint8_t>(ch), -1});
}

void click(int16_t obj) { pass({xol_ev_button, 0, obj}); }

std::string shown() {
  std::string s(calc_display);
  size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

std::string line_text() {
  // Takes 15 places by range rather than as a C string, then cuts at a zero byte and drops
  // trailing blanks.
  std::string line(calc_line, calc_line + 15);
  line = line.substr(0, line.find('\0'));
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

void expect_cases(const std::vector<keys_case>& cases) {
  for (const auto& k : cases) {
    calc_start();
    type(k.keys);
    EXPECT_EQ(shown(), k.shown) << "keys: " << k.keys;
  }
}

void expect_cases_opened(const std::vector<keys_case>& cases) {
  for (const auto& k : cases) {
    calc_open();
    type(k.keys);
    EXPECT_EQ(shown(), k.shown) << "keys, from an opened window: " << k.keys;
  }
}
