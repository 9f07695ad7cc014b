/*
 * Checks the calendar conversions as a round trip, and the virtual clock by moving it and reading
 * it back. No real time passes. Each virtual clock test carries one clock through a chain of
 * steps, so the expected values depend on their order.
 */
#include <gtest/gtest.h>

#include "host/clock/clock.h"

namespace {

TEST(Clock, CivilDatesBothWays) {
  struct date_case {
    int y, mo, d, h, mi, s, weekday;
  };
  // clang-format off
  const date_case cases[] = {
    {1970, 1, 1, 0, 0, 0, 4},
    {1980, 1, 1, 0, 0, 0, 2},
    {2000, 2, 29, 23, 59, 59, 2},
    {2099, 12, 31, 12, 30, 1, 4},
    {2026, 12, 24, 9, 5, 0, 4},
  };
  // clang-format on
  for (const auto& k : cases) {
    clock_fields f = clock_split(clock_local_us(k.y, k.mo, k.d, k.h, k.mi, k.s, 37));
    EXPECT_EQ(f.year, k.y);
    EXPECT_EQ(f.month, k.mo);
    EXPECT_EQ(f.day, k.d);
    EXPECT_EQ(f.hour, k.h);
    EXPECT_EQ(f.minute, k.mi);
    EXPECT_EQ(f.second, k.s);
    EXPECT_EQ(f.hundredths, 37);
    // The weekday is not passed in, so clock_split must derive it: 1970-01-01 gives 4, a Thursday.
    EXPECT_EQ(f.weekday, k.weekday);
  }
}

TEST(Clock, VirtualTimeOnlyMovesWhenAsked) {
  virtual_clock c(clock_local_us(2026, 12, 24, 10, 0, 0));
  EXPECT_TRUE(c.is_virtual());
  EXPECT_EQ(c.now_us(), 0);
  c.wait_until_us(500000);
  EXPECT_EQ(c.now_us(), 500000);
  c.wait_until_us(100);  // a deadline already past does not go back
  EXPECT_EQ(c.now_us(), 500000);
  c.advance_us(59500000);
  // 0.5 s waited plus 59.5 s advanced make 60 s, which takes 10:00:00 to 10:01:00.
  EXPECT_EQ(clock_split(c.local_us()).minute, 1);
  c.set_local_us(clock_local_us(1999, 3, 7, 13, 5, 0));
  EXPECT_EQ(clock_split(c.local_us()).year, 1999);
  EXPECT_EQ(c.now_us(), 60000000) << "setting the wall time leaves the timers alone";
}

TEST(Clock, AWaitOnAVirtualClockStopsAtItsBound) {
  virtual_clock c;
  c.set_wait_bound_us(0);
  c.wait_until_us(500000);
  EXPECT_EQ(c.now_us(), 0) << "bound where it stands, a wait lets no time pass";
  c.set_wait_bound_us(300000);
  c.wait_until_us(500000);
  EXPECT_EQ(c.now_us(), 300000) << "nor past the bound";
  c.wait_until_us(100000);
  EXPECT_EQ(c.now_us(), 300000);
  c.advance_us(1000000);
  EXPECT_EQ(c.now_us(), 1300000) << "advancing is not bound";
  // Time stands at 1.3 s, already past the 0.3 s bound, so the bound must be lifted before a wait
  // can move it again.
  c.set_wait_bound_us(INT64_MAX);
  c.wait_until_us(2000000);
  EXPECT_EQ(c.now_us(), 2000000);
}

}  // namespace
