// A fixture that starts the real environment on a virtual clock, serves the trap with it,
// and drives it through the platform's operations and raw input, as the accessory and a
// front end would.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "host/clock/clock.h"
#include "host/xol/env_core.h"
#include "platform/xol.h"

// A front end whose waits run the test's steps one by one (each usually feeds input); with
// no step left it reports that no input will come.
class scripted_frontend : public env_frontend {
 public:
  void present(const env_screen&, const env_region& dirty) override {
    presents++;
    for (const env_rect& r : dirty) presented_area += static_cast<long>(r.w) * r.h;
  }
  void pointer(int form, bool visible) override {
    last_form = form;
    last_visible = visible;
  }
  void bell() override { bells++; }
  void key_pointer(bool on, int x, int y) override {
    key_on = on;
    key_at = {x, y};
  }
  void poll(env_core& core) override {
    polls++;
    if (on_poll) on_poll(core);
  }
  bool wait(env_core& core, int64_t deadline_us) override {
    waits++;
    last_deadline = deadline_us;
    if (steps.empty()) return false;
    auto step = std::move(steps.front());
    steps.erase(steps.begin());
    step(core);
    return true;
  }
  void wake() override { wakes++; }

  std::vector<std::function<void(env_core&)>> steps;
  std::function<void(env_core&)> on_poll;
  int presents = 0, polls = 0, waits = 0, bells = 0, wakes = 0, last_form = -1;
  bool last_visible = true;
  bool key_on = false;  // the keyboard pointer as last shown
  env_point key_at;
  long presented_area = 0;
  int64_t last_deadline = 0;
};

struct event_result {
  int16_t events = 0, x = 0, y = 0, buttons = 0, shift = 0, key = 0, clicks = 0;
  env_message message{};
};

class EnvTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  virtual env_config config() const {
    env_config c;
    c.effects = false;
    return c;
  }

  // One event wait as the accessory's loop makes it, with the given timer.
  event_result wait_event(int16_t mask = 0x33, uint32_t timer_ms = 0);
  // Every message pending now, in order (each fetched by an event wait with a timer of 0).
  std::vector<env_message> messages();
  // A window of kind 11 around the given work area, opened; its handle.
  int16_t open_window(int x, int y, int w, int h, const char* title = " Test ");
  env_rect work_area(int16_t handle);
  env_rect outer_area(int16_t handle);
  std::vector<env_rect> rect_list(int16_t handle);

  virtual_clock clock;
  scripted_frontend frontend;
  std::unique_ptr<env_core> core;
  int16_t ap = 0;
};

// The messages of one type.
std::vector<env_message> of_type(const std::vector<env_message>& all, int16_t type);
long area_of(const std::vector<env_rect>& rects);
