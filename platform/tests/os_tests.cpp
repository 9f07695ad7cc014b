// The OS operations: which registers they load and how they read the answer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/abi/far.h"
#include "platform/os.h"

namespace {

// A tiny OS of the test's own: the date 1999-03-07, the time 13:05:42.50, drive C:, and
// AL, AX and carry as each case sets them.
struct fake_os {
  // The registers as they arrived, copied before the handler changes any.
  std::vector<cpu_regs> calls;
  uint8_t set_al = 0;
  bool carry = false;
  uint16_t ax_result = 0;
  std::string name_seen;
  // The length far_resolve reported for the last name or buffer, which shows how much was mapped.
  uint32_t readable_seen = 0;
};
fake_os os;

// Answers by the function number in AH, then sets or clears the carry for every function alike.
// The clock is fixed: a set call reports set_al and changes nothing, so later reads still give the
// same date and time.
void fake_dos(cpu_regs& r) {
  os.calls.push_back(r);
  switch (reg_hi(r.ax)) {
    case 0x19:
      reg_set_lo(r.ax, 2);
      break;
    case 0x2A:
      r.cx = 1999;
      r.dx = reg_make(3, 7);
      break;
    case 0x2C:
      r.cx = reg_make(13, 5);
      r.dx = reg_make(42, 50);
      break;
    case 0x2B:
    case 0x2D:
      reg_set_lo(r.ax, os.set_al);
      break;
    case 0x3D:
    case 0x41: {
      // The name must be copied during the call, because its segment is unmapped as soon as the
      // interrupt returns.
      auto* p = static_cast<char*>(far_resolve(r.ds, r.dx, &os.readable_seen));
      os.name_seen = p ? std::string(p) : "<unmapped>";
      r.ax = os.ax_result;
      break;
    }
    case 0x3F: {
      auto* p = static_cast<uint8_t*>(far_resolve(r.ds, r.dx, &os.readable_seen));
      // The smaller of CX and the mapped length limits the fill, so a mapping shorter than the
      // count is not overrun.
      if (p) std::memset(p, 'x', r.cx < os.readable_seen ? r.cx : os.readable_seen);
      r.ax = os.ax_result;
      break;
    }
    case 0x42:
      r.ax = 0x5678;
      r.dx = 0x1234;
      break;
    default:
      r.ax = os.ax_result;
  }
  r.flags = os.carry ? (r.flags | cpu_carry) : (r.flags & ~cpu_carry);
}

// Starts each test with a cleared fake on vector 21h and leaves the vector null, so the fake
// serves no test outside this fixture.
class Os : public ::testing::Test {
 protected:
  void SetUp() override {
    os = {};
    int_vectors[int_dos] = fake_dos;
  }
  void TearDown() override { int_vectors[int_dos] = nullptr; }
  // Needs at least one recorded call; the next call may move the vector's storage and end the
  // reference.
  const cpu_regs& last() { return os.calls.back(); }
};

TEST_F(Os, OsCallCarriesAllRegistersBothWays) {
  // The values 1 to 7 all differ, so a register copied to the wrong place shows. Function 30h has
  // no case of its own and gets the default answer.
  os_regs r{0x3000, 1, 2, 3, 4, 5, 6, 7, 0};
  os_call(r);
  EXPECT_EQ(last().bx, 1);
  EXPECT_EQ(last().si, 4);
  EXPECT_EQ(last().di, 5);
  EXPECT_EQ(last().es, 6);
  EXPECT_EQ(last().ds, 7);
  EXPECT_EQ(r.carry, 0);
  os.carry = true;
  // The block is reused as the first call left it, with AX now 0, which again reaches the default
  // answer.
  os_call(r);
  EXPECT_EQ(r.carry, 1);
}

TEST_F(Os, ReadingTheClockAndTheDrive) {
  EXPECT_EQ(os_get_year(), 1999);
  EXPECT_EQ(os_get_month_day(), reg_make(3, 7));
  EXPECT_EQ(os_get_hour_minute(), reg_make(13, 5));
  EXPECT_EQ(os_get_seconds(), reg_make(42, 50));
  EXPECT_EQ(os_get_drive(), 2);
  os_beep();
  EXPECT_EQ(reg_hi(last().ax), 0x02);
  EXPECT_EQ(reg_lo(last().dx), 7);
}

// Each setter makes two calls, a read with 2Ah and then the set with 2Bh, so last() is the set.
TEST_F(Os, SettingTheDateKeepsTheOtherFields) {
  struct date_case {
    const char* what;
    int16_t (*set)(uint16_t);
    uint16_t value;
    uint16_t cx, dx;
  };
  // clang-format off
  const date_case cases[] = {
    {"year 83 is 2083", os_set_year, 83, 2083, reg_make(3, 7)},
    {"year 84 is 1984", os_set_year, 84, 1984, reg_make(3, 7)},
    {"year 0 is 2000",  os_set_year, 0,  2000, reg_make(3, 7)},
    {"year 99 is 1999", os_set_year, 99, 1999, reg_make(3, 7)},
    {"month",           os_set_month, 12, 1999, reg_make(12, 7)},
    {"day",             os_set_day,   31, 1999, reg_make(3, 31)},
  };
  // clang-format on
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    os.set_al = 0;
    EXPECT_EQ(k.set(k.value), 1);
    EXPECT_EQ(reg_hi(last().ax), 0x2B);
    EXPECT_EQ(last().cx, k.cx);
    EXPECT_EQ(last().dx, k.dx);
    os.set_al = 0xFF;
    EXPECT_EQ(k.set(k.value), 0);
  }
}

TEST_F(Os, SettingTheTimeKeepsTheOtherFields) {
  EXPECT_EQ(os_set_hour(9), 1);
  EXPECT_EQ(reg_hi(last().ax), 0x2D);
  EXPECT_EQ(last().cx, reg_make(9, 5));
  EXPECT_EQ(last().dx, reg_make(42, 50));
  EXPECT_EQ(os_set_minute(59), 1);
  // The hour is 13 again, not 9, because the fake did not keep the hour set before.
  EXPECT_EQ(last().cx, reg_make(13, 59));
  os.set_al = 0xFF;
  // The fake checks no range; the 0 comes from set_al alone.
  EXPECT_EQ(os_set_hour(24), 0);
}

TEST_F(Os, FilesGoThroughDsDxAndTheCarry) {
  os.ax_result = 5;
  EXPECT_EQ(os_open("C:\\MEMO.TXT", 0), 5);
  EXPECT_EQ(os.name_seen, "C:\\MEMO.TXT");
  EXPECT_EQ(os.readable_seen, 12u) << "the name and its terminator, no more";
  os.carry = true;
  // ax_result is still 5 here, so the 0 can come only from the carry.
  EXPECT_EQ(os_open("C:\\NONE", 0), 0);

  os.carry = false;
  uint8_t buffer[16] = {};
  os.ax_result = 16;
  EXPECT_EQ(os_read(5, 16, buffer), 16);
  EXPECT_EQ(reg_hi(last().ax), 0x3F);
  EXPECT_EQ(last().bx, 5);
  EXPECT_EQ(last().cx, 16);
  EXPECT_EQ(os.readable_seen, 16u);
  EXPECT_EQ(buffer[15], 'x');
  os.carry = true;
  EXPECT_EQ(os_read(5, 16, buffer), 0);

  os.carry = false;
  // The result is the fake's fixed DX:AX, 0x1234 and 0x5678, whose differing halves would show a
  // swap; the offset sent is checked in CX and DX.
  EXPECT_EQ(os_seek(5, 0, 0x00012345), 0x12345678u);
  EXPECT_EQ(last().cx, 0x0001);
  EXPECT_EQ(last().dx, 0x2345);
  EXPECT_EQ(reg_lo(last().ax), 0);

  EXPECT_EQ(os_close(5), 1);
  os.carry = true;
  EXPECT_EQ(os_close(5), 0);

  os_delete("C:\\OLD.TXT");
  EXPECT_EQ(reg_hi(last().ax), 0x41);
  EXPECT_EQ(os.name_seen, "C:\\OLD.TXT");
}

TEST_F(Os, SegmentsAreGivenBackAfterEachCall) {
  // With 64 table entries this makes 256 calls. If each kept its segment, the table would fill and
  // the last name would be seen as <unmapped>.
  for (int i = 0; i < 4 * far_segment_count; i++) os_open("C:\\A", 0);
  EXPECT_EQ(os.name_seen, "C:\\A");
  uint16_t s = far_map(&os, 1);
  EXPECT_NE(s, 0);
  far_unmap(s);
}

}  // namespace
