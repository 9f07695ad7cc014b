/*
 * Puts a fresh environment up for each test, takes it down again, and turns the platform's calls
 * with out parameters into returned values. The helpers need SetUp to have run, since their calls
 * are served by the core it installs. Messages are read through wait_event, which messages()
 * repeats until none is left; of_type() then filters that list.
 */
#include "host/xol/tests/env_fixture.h"

#include "platform/interrupts.h"

void EnvTest::SetUp() {
  core = std::make_unique<env_core>(clock, config());
  core->set_frontend(&frontend);
  core->install();
  int_vectors[int_xol] = env_trap;
  ap = xol_start();
  // Drains what starting up has queued, so that a test sees only messages it caused.
  messages();
}

void EnvTest::TearDown() {
  // The trap is unhooked before the core goes, so no call can reach a destroyed one.
  int_vectors[int_xol] = nullptr;
  core.reset();
}

event_result EnvTest::wait_event(int16_t mask, uint32_t timer_ms) {
  event_result r;
  xol_mouse_rect none{0, 0, 0, 0, 0};
  int16_t buf[8] = {};
  // The timer travels as two 16-bit halves, low first: 65536 ms is passed as 0 and 1.
  r.events = xol_event_multi(
      mask, 1, 1, 1, none, none, buf, static_cast<uint16_t>(timer_ms & 0xFFFF),
      static_cast<uint16_t>(timer_ms >> 16), &r.x, &r.y, &r.buttons, &r.shift, &r.key, &r.clicks);
  for (int i = 0; i < 8; i++) r.message[i] = buf[i];
  return r;
}

std::vector<env_message> EnvTest::messages() {
  std::vector<env_message> out;
  // The limit ends the loop even if messages keep coming.
  for (int guard = 0; guard < 1000; guard++) {
    event_result r = wait_event(xol_ev_message | xol_ev_timer, 0);
    if (!(r.events & xol_ev_message)) break;
    out.push_back(r.message);
  }
  return out;
}

int16_t EnvTest::open_window(int x, int y, int w, int h, const char* title) {
  env_rect desk = core->desk_area();
  int16_t handle = xol_win_create(11, desk.x, desk.y, desk.w, desk.h);
  // A failed create is handed back unopened.
  if (handle <= 0) return handle;
  xol_win_set_title(handle, title);
  int16_t ox, oy, ow, oh;
  xol_win_calc(0, 11, x, y, w, h, &ox, &oy, &ow, &oh);
  xol_win_open(handle, ox, oy, ow, oh);
  return handle;
}

env_rect EnvTest::work_area(int16_t handle) {
  int16_t x, y, w, h;
  xol_win_get(handle, xol_wf_work, &x, &y, &w, &h);
  return {x, y, w, h};
}

env_rect EnvTest::outer_area(int16_t handle) {
  int16_t x, y, w, h;
  xol_win_get(handle, xol_wf_outer, &x, &y, &w, &h);
  return {x, y, w, h};
}

std::vector<env_rect> EnvTest::rect_list(int16_t handle) {
  std::vector<env_rect> out;
  int16_t x, y, w, h;
  xol_win_get(handle, xol_wf_first, &x, &y, &w, &h);
  // An empty rectangle ends the list.
  for (int guard = 0; guard < 100 && w != 0 && h != 0; guard++) {
    out.push_back({x, y, w, h});
    xol_win_get(handle, xol_wf_next, &x, &y, &w, &h);
  }
  return out;
}

std::vector<env_message> of_type(const std::vector<env_message>& all, int16_t type) {
  std::vector<env_message> out;
  for (const env_message& m : all) {
    if (m[0] == type) out.push_back(m);
  }
  return out;
}

long area_of(const std::vector<env_rect>& rects) {
  // Overlapping rectangles count twice.
  long a = 0;
  for (const env_rect& r : rects) a += static_cast<long>(r.w) * r.h;
  return a;
}
