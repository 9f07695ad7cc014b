// A clock that the core takes for real time (it spaces its looks at the front end by it and
// rests on it) but that moves only when a test moves it or a wait jumps to its deadline, so
// that what the core does over seconds of real time is tested in no time at all.
#pragma once

#include "host/clock/clock.h"

class stepped_clock final : public host_clock {
 public:
  int64_t now_us() override { return now_; }
  int64_t local_us() override { return virtual_clock::default_start_us + now_; }
  void wait_until_us(int64_t deadline_us) override {
    if (deadline_us > now_) now_ = deadline_us;
  }
  bool is_virtual() const override { return false; }
  void advance_us(int64_t us) { now_ += us; }

 private:
  int64_t now_ = 1000000;
};
