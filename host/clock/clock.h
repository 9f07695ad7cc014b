// The host's sense of time: real for people, virtual for tests and scripts.
//
// Everything in the host that waits or reads the time asks one host_clock, so that a test of
// the clock or the alarm never sleeps: on a virtual clock a wait simply moves time on.
#pragma once

#include <cstdint>

class host_clock {
 public:
  virtual ~host_clock() = default;
  // Monotonic microseconds, for timers.
  virtual int64_t now_us() = 0;
  // The local wall time: microseconds since 1970-01-01 00:00:00 in local time.
  virtual int64_t local_us() = 0;
  // Lets time pass until now_us() reaches the deadline: a real clock sleeps, a virtual one
  // jumps there at once.
  virtual void wait_until_us(int64_t deadline_us) = 0;
  virtual bool is_virtual() const = 0;
};

// The monotonic clock itself, for what waits in real time whatever clock the host runs on (a
// print server, the end of the program, a script's pause). Async-signal-safe.
int64_t clock_monotonic_us();
inline int64_t clock_monotonic_ms() { return clock_monotonic_us() / 1000; }

class real_clock final : public host_clock {
 public:
  int64_t now_us() override;
  int64_t local_us() override;
  void wait_until_us(int64_t deadline_us) override;
  bool is_virtual() const override { return false; }
};

class virtual_clock final : public host_clock {
 public:
  // Starts at the given local time (microseconds since 1970 in local time).
  explicit virtual_clock(int64_t local_start_us = default_start_us);
  int64_t now_us() override { return now_; }
  int64_t local_us() override { return local_start_ + now_; }
  void wait_until_us(int64_t deadline_us) override;
  bool is_virtual() const override { return true; }

  void advance_us(int64_t us);
  void set_local_us(int64_t local_us);
  // Bounds how far wait_until_us() moves time; advance_us() is not bound. A script's front end
  // keeps the bound at the end of the script's current `wait`, so that nothing else waited
  // for (the clock's half second before it refreshes its window) moves a script's time.
  // INT64_MAX, the default, for no bound.
  void set_wait_bound_us(int64_t bound_us) { wait_bound_ = bound_us; }

  // 2026-01-01 12:00:00.
  static constexpr int64_t default_start_us = 1767268800LL * 1000000;

 private:
  int64_t now_ = 0;
  int64_t local_start_;
  int64_t wait_bound_ = INT64_MAX;
};

// Local microseconds for a date and time, and back; years 1970 to 9999.
int64_t clock_local_us(int year, int month, int day, int hour, int minute, int second,
                       int hundredths = 0);
struct clock_fields {
  int year, month, day, hour, minute, second, hundredths, weekday;  // weekday 0 = Sunday
};
clock_fields clock_split(int64_t local_us);
// Local microseconds of the midnight that begins the day of local_us (before 1970 too).
int64_t clock_day_start_us(int64_t local_us);
