// The DOS date and time: 2Ah to 2Dh through the registers, and the checks 2Bh and 2Dh make.
#include <gtest/gtest.h>

#include "host/clock/clock.h"
#include "host/dos/dos_host.h"

namespace {

// Drives functions 2Ah to 2Dh of dos_host against a virtual clock, so the results are exact to the
// hundredth. The tests set a date or time, read it back with the matching get call, and check that
// the other half did not move. Most go through handle() with registers, as a program would; one
// calls the host's own methods. A refused value shows as 0xFF in AL and as a clock that still
// reads what it read before.
class DosClock : public ::testing::Test {
 protected:
  // The Linux side reads 2026-01-01 12:00:00.00 (a Thursday) and moves only when told.
  virtual_clock clock;
  // Declared after the clock because it is built from it: members are constructed in this order
  // and destroyed in reverse.
  dos_host host{clock};

  // AL goes in as 0x5A, which is neither 0x00 nor 0xFF, so a set function that forgot to answer in
  // AL would fail the comparisons.
  cpu_regs call(uint8_t ah, uint16_t cx = 0, uint16_t dx = 0) {
    cpu_regs r{};
    r.ax = reg_make(ah, 0x5A);
    r.cx = cx;
    r.dx = dx;
    host.handle(r);
    return r;
  }
  cpu_regs get_date() { return call(0x2A); }
  cpu_regs get_time() { return call(0x2C); }
  // The year fills CX, the month DH and the day DL: 2010-06-15 goes in as CX = 0x07DA, DX =
  // 0x060F.
  uint8_t set_date(uint16_t year, uint8_t month, uint8_t day) {
    return reg_lo(call(0x2B, year, reg_make(month, day)).ax);
  }
  // Hour and minute share CX, second and hundredth DX: 13:05:42.50 goes in as CX = 0x0D05, DX =
  // 0x2A32.
  uint8_t set_time(uint8_t h, uint8_t m, uint8_t s, uint8_t hund) {
    return reg_lo(call(0x2D, reg_make(h, m), reg_make(s, hund)).ax);
  }
};

TEST_F(DosClock, ReadsTheLocalTime) {
  // 3.47 seconds past noon; the 470000 microseconds must come back as 47 hundredths.
  clock.advance_us(3 * 1000000 + 470000);
  cpu_regs d = get_date();
  EXPECT_EQ(d.cx, 2026);
  EXPECT_EQ(d.dx, reg_make(1, 1));
  EXPECT_EQ(reg_lo(d.ax), 4) << "Thursday";
  EXPECT_EQ(reg_hi(d.ax), 0x2A);
  cpu_regs t = get_time();
  EXPECT_EQ(t.cx, reg_make(12, 0));
  EXPECT_EQ(t.dx, reg_make(3, 47));
}

TEST_F(DosClock, DateChecksAsTheOsDoes) {
  struct date_case {
    uint16_t year;
    uint8_t month, day;
    bool taken;
  };
  // clang-format off
  const date_case cases[] = {
    {1979, 12, 31, false}, {1980,  1,  1, true },  // the first day DOS knows
    {2099, 12, 31, true }, {2100,  1,  1, false},  // and the last
    {   0,  1,  1, false}, {  99,  1,  1, false},  // two-digit years are the caller's affair
    {0xFFFF, 1,  1, false},
    {2024,  0,  1, false}, {2024, 13,  1, false}, {2024, 0xFF, 1, false},
    {2024,  1,  0, false}, {2024,  1, 32, false}, {2024,  1, 0xFF, false},
    {2024,  2, 29, true }, {2023,  2, 29, false},  // leap years
    {2000,  2, 29, true }, {1996,  2, 29, true },  // divisible by 400; by 4
    {2096,  2, 29, true }, {2097,  2, 29, false},
    {2024,  2, 30, false}, {1980,  2, 29, true },
  };
  // clang-format on
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.year << "-" << int(k.month) << "-" << int(k.day));
    // Each case starts from the same date, which no row uses, so a refused date shows as
    // 2010-06-15 still standing.
    ASSERT_EQ(set_date(2010, 6, 15), 0);
    ASSERT_EQ(set_time(8, 30, 0, 0), 0);
    EXPECT_EQ(set_date(k.year, k.month, k.day), k.taken ? 0x00 : 0xFF);
    cpu_regs d = get_date();
    if (k.taken) {
      EXPECT_EQ(d.cx, k.year);
      EXPECT_EQ(d.dx, reg_make(k.month, k.day));
    } else {
      EXPECT_EQ(d.cx, 2010);
      EXPECT_EQ(d.dx, reg_make(6, 15));
    }
    // The time must stay whether the date was taken or refused.
    EXPECT_EQ(get_time().cx, reg_make(8, 30));
  }
}

TEST_F(DosClock, EveryMonthHasItsLength) {
  // clang-format off
  const int days_1981[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // clang-format on
  for (int month = 1; month <= 12; month++) {
    SCOPED_TRACE(month);
    uint8_t m = static_cast<uint8_t>(month);
    EXPECT_EQ(set_date(1981, m, static_cast<uint8_t>(days_1981[month - 1])), 0x00);
    // One day too many is refused, and the read below must still give the last good day. For
    // February that is the 28th, as 1981 is no leap year.
    EXPECT_EQ(set_date(1981, m, static_cast<uint8_t>(days_1981[month - 1] + 1)), 0xFF);
    EXPECT_EQ(get_date().dx, reg_make(m, static_cast<uint8_t>(days_1981[month - 1])));
  }
}

TEST_F(DosClock, TimeChecksAsTheOsDoes) {
  struct time_case {
    uint8_t h, m, s, hund;
    bool taken;
  };
  // clang-format off
  const time_case cases[] = {
    { 0,  0,  0,  0, true }, {23, 59, 59, 99, true },
    {24,  0,  0,  0, false}, { 0, 60,  0,  0, false},
    { 0,  0, 60,  0, false}, { 0,  0,  0,100, false},
    {0xFF, 0, 0,  0, false}, { 0,0xFF, 0,  0, false},
    { 0,  0,0xFF, 0, false}, { 0,  0,  0,0xFF, false},
    {12, 34, 56, 78, true },
  };
  // clang-format on
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << int(k.h) << ":" << int(k.m) << ":" << int(k.s) << "." << int(k.hund));
    ASSERT_EQ(set_date(1999, 3, 7), 0);
    // A time that no row uses, so that a refused row can be told from one that was taken.
    ASSERT_EQ(set_time(13, 5, 42, 50), 0);
    EXPECT_EQ(set_time(k.h, k.m, k.s, k.hund), k.taken ? 0x00 : 0xFF);
    cpu_regs t = get_time();
    if (k.taken) {
      EXPECT_EQ(t.cx, reg_make(k.h, k.m));
      EXPECT_EQ(t.dx, reg_make(k.s, k.hund));
    } else {
      EXPECT_EQ(t.cx, reg_make(13, 5));
      EXPECT_EQ(t.dx, reg_make(42, 50));
    }
    EXPECT_EQ(get_date().cx, 1999);
    EXPECT_EQ(get_date().dx, reg_make(3, 7));
  }
}

TEST_F(DosClock, DateKeepsTheTimeAndTheTimeKeepsTheDate) {
  ASSERT_EQ(set_time(23, 59, 59, 0), 0);
  ASSERT_EQ(set_date(2000, 2, 28), 0);
  EXPECT_EQ(get_time().cx, reg_make(23, 59));
  EXPECT_EQ(get_time().dx, reg_make(59, 0));
  // One second on, the DOS clock runs into the leap day.
  clock.advance_us(1000000);
  cpu_regs d = get_date();
  EXPECT_EQ(d.cx, 2000);
  EXPECT_EQ(d.dx, reg_make(2, 29));
  // Weekdays count from Sunday as 0, and 2000-02-29 was a Tuesday.
  EXPECT_EQ(reg_lo(d.ax), 2) << "Tuesday";
  EXPECT_EQ(get_time().cx, reg_make(0, 0));
  // The time set at midnight's edge leaves the day alone.
  ASSERT_EQ(set_time(0, 0, 0, 0), 0);
  // Almost a whole day forward from 00:00 must still be the same date.
  ASSERT_EQ(set_time(23, 59, 59, 99), 0);
  EXPECT_EQ(get_date().dx, reg_make(2, 29));
}

TEST_F(DosClock, TheOffsetFollowsTheLinuxClockAndLeavesItAlone) {
  int64_t linux_before = clock.local_us();
  ASSERT_EQ(set_date(1985, 7, 4), 0);
  ASSERT_EQ(set_time(9, 0, 0, 0), 0);
  EXPECT_EQ(clock.local_us(), linux_before);
  clock.advance_us(90LL * 1000000);
  // 90 seconds after 09:00:00 is 09:01:30.
  EXPECT_EQ(get_time().cx, reg_make(9, 1));
  EXPECT_EQ(get_time().dx, reg_make(30, 0));
  // The Linux clock jumping (a time zone change, the user setting it) carries DOS with it.
  clock.set_local_us(clock.local_us() + 3600LL * 1000000);
  EXPECT_EQ(get_time().cx, reg_make(10, 1));
}

TEST_F(DosClock, DirectCallsCheckTheSameWay) {
  EXPECT_TRUE(host.set_date(2099, 12, 31));
  EXPECT_FALSE(host.set_date(2023, 2, 29));
  EXPECT_TRUE(host.set_time(23, 59, 59, 99));
  // The registers carry the hour as an unsigned byte, so a negative one can be asked for only
  // here.
  EXPECT_FALSE(host.set_time(-1, 0, 0, 0));
  dos_date d = host.date();
  dos_time t = host.time();
  EXPECT_EQ(d.year, 2099);
  EXPECT_EQ(d.month, 12);
  EXPECT_EQ(d.day, 31);
  EXPECT_EQ(d.weekday, 4);
  EXPECT_EQ(t.hour, 23);
  EXPECT_EQ(t.hundredths, 99);
}

TEST_F(DosClock, DateAndTimeCallsLeaveTheCarryAlone) {
  for (uint8_t ah : {0x2A, 0x2B, 0x2C, 0x2D}) {
    for (uint16_t carry : {uint16_t{0}, cpu_carry}) {
      cpu_regs r{};
      r.ax = reg_make(ah, 0);
      // All ones is no valid date or time, so 2Bh and 2Dh take their refusing path, which must
      // report through AL and not through the carry. Both carry values are tried, since a handler
      // that always cleared it would pass with 0 alone.
      r.cx = 0xFFFF;
      r.dx = 0xFFFF;
      r.flags = carry;
      host.handle(r);
      EXPECT_EQ(r.flags, carry) << std::hex << int(ah);
    }
  }
}

}  // namespace
