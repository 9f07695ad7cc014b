/*
 * Gives time as 64-bit counts of microseconds, from the system or from a counter moved by hand.
 * real_clock times its waits on the monotonic clock, so setting the system's time does not disturb
 * them, and reads wall time separately. virtual_clock's wait returns at once after moving now_
 * forward. Local times count from 1970-01-01 local midnight; clock_local_us builds them from
 * calendar fields and clock_split takes them apart.
 */
#include "host/clock/clock.h"

#include <time.h>

#include <algorithm>
#include <cerrno>

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from 1 March, so a leap day falls last and January and February belong to
  // the year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01, era is 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 =
  // 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Rounds down where plain division rounds towards zero, so -1 us falls in second -1, not second 0.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

int64_t clock_monotonic_us() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

int64_t real_clock::now_us() { return clock_monotonic_us(); }

int64_t real_clock::local_us() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local;
  time_t t = ts.tv_sec;
  localtime_r(&t, &local);
  return (static_cast<int64_t>(ts.tv_sec) + local.tm_gmtoff) * 1000000 + ts.tv_nsec / 1000;
}

// The time left is worked out afresh after a signal interrupts the sleep; another error ends the
// wait early.
void real_clock::wait_until_us(int64_t deadline_us) {
  for (;;) {
    int64_t left = deadline_us - now_us();
    if (left <= 0) return;
    timespec ts{static_cast<time_t>(left / 1000000), static_cast<long>((left % 1000000) * 1000)};
    if (nanosleep(&ts, nullptr) == 0) return;
    if (errno != EINTR) return;
  }
}

virtual_clock::virtual_clock(int64_t local_start_us) : local_start_(local_start_us) {}

// Stops at wait_bound_ if that comes before the deadline, and never moves now_ back.
void virtual_clock::wait_until_us(int64_t deadline_us) {
  int64_t to = std::min(deadline_us, wait_bound_);
  if (to > now_) now_ = to;
}

void virtual_clock::advance_us(int64_t us) {
  if (us > 0) now_ += us;
}

void virtual_clock::set_local_us(int64_t local_us) { local_start_ = local_us - now_; }

int64_t clock_local_us(int year, int month, int day, int hour, int minute, int second,
                       int hundredths) {
  int64_t days = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  int64_t secs = days * 86400 + hour * 3600 + minute * 60 + second;
  return secs * 1000000 + hundredths * 10000;
}

clock_fields clock_split(int64_t local_us) {
  int64_t secs = floor_div(local_us, 1000000);
  int64_t us = local_us - secs * 1000000;
  int64_t days = floor_div(secs, 86400);
  int64_t sod = secs - days * 86400;
  // Civil date from days (inverse of days_from_civil).
  int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
  clock_fields f;
  f.year = static_cast<int>(y);
  f.month = static_cast<int>(m);
  f.day = static_cast<int>(d);
  f.hour = static_cast<int>(sod / 3600);
  f.minute = static_cast<int>(sod / 60 % 60);
  f.second = static_cast<int>(sod % 60);
  f.hundredths = static_cast<int>(us / 10000);
  // Sunday is 0: day 0 gives 4, and day -5 gives 7 - 1 = 6, a Saturday.
  f.weekday =
      static_cast<int>(floor_div(days + 4, 7) * -7 + days + 4);  // 1970-01-01 was a Thursday
  return f;
}

int64_t clock_day_start_us(int64_t local_us) {
  constexpr int64_t us_per_day = 86400LL * 1000000;
  return floor_div(local_us, us_per_day) * us_per_day;
}
