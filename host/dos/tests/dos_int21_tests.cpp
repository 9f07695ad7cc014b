// The dispatcher: the bell, the current drive, program end, and functions not offered.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "host/clock/clock.h"
#include "host/dos/dos_host.h"
#include "platform/abi/far.h"
#include "platform/os.h"

namespace {

// Raises DOS calls by filling a register block, passing it to dos_int21 and comparing the result
// with the registers expected, so a stray change in any register fails the test. The fixture
// installs its own dos_host before each test and takes it out afterwards, because dos_int21 takes
// no host argument and finds the installed one. Most tests call dos_int21 directly. The last two
// put it in int_vectors first, since the os_ functions reach it through that table.
bool same(const cpu_regs& a, const cpu_regs& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// AL and the other registers get distinct values, so a register that is cleared, swapped or
// overwritten shows up in same().
cpu_regs filled(uint8_t ah, uint16_t flags) {
  return cpu_regs{
      reg_make(ah, 0x77), 0x1234, 0x5678, 0x9ABC, 0xDEF0, 0x1357, 0x2468, 0x3579, flags};
}

// C: is a directory of the test's own, so that no call here can touch anything else.
class DosInt21 : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/desktrio-int21-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    std::ofstream(dir / "README.TXT") << "hello";
    std::string error;
    ASSERT_TRUE(host.add_drive('C', dir.string(), &error)) << error;
    dos_install(&host);
  }
  void TearDown() override {
    // The host is a member and dies after TearDown, so it is uninstalled here first. The vector is
    // cleared too, as some tests set it and it would outlive them.
    dos_install(nullptr);
    int_vectors[int_dos] = nullptr;
    std::filesystem::remove_all(dir);
  }
  virtual_clock clock;
  // Must stay below clock: members are built in order of declaration, and the host is built from
  // the clock.
  dos_host host{clock};
  std::filesystem::path dir;
};

TEST_F(DosInt21, FunctionsNotOfferedSetTheCarryOnly) {
  const uint8_t unknown[] = {0x00, 0x01, 0x09, 0x0E, 0x30, 0x3C, 0x40,
                             0x43, 0x4B, 0x4E, 0x57, 0x6C, 0x80, 0xFF};
  for (uint8_t ah : unknown) {
    // Carry clear, other bits set, and carry already set: the other bits must survive in each
    // case.
    for (uint16_t flags : {uint16_t{0x0000}, uint16_t{0x0246}, uint16_t{cpu_carry}}) {
      cpu_regs r = filled(ah, flags);
      cpu_regs want = r;
      want.flags |= cpu_carry;
      dos_int21(r);
      EXPECT_TRUE(same(r, want)) << std::hex << int(ah) << " " << flags;
    }
  }
}

// Any registers at all, for every function code: an answer, never a crash, and BX, SI, DI,
// ES and DS as they were (no function here returns anything in them).
TEST_F(DosInt21, AnyRegistersGetAnAnswer) {
  // Function 0x4C comes up in the loop, and the default exit would end the test process.
  host.set_exit_callback([](uint8_t) {});
  std::mt19937 random(21);
  char buffer[64] = "README.TXT";
  for (int ah = 0; ah < 256; ah++) {
    for (int i = 0; i < 40; i++) {
      cpu_regs r{};
      for (uint16_t* w : {&r.ax, &r.bx, &r.cx, &r.dx, &r.si, &r.di, &r.es, &r.ds, &r.flags}) {
        *w = static_cast<uint16_t>(random());
      }
      reg_set_hi(r.ax, static_cast<uint8_t>(ah));
      uint16_t mapped = 0;
      if (i % 2 == 0) {  // half the time DS names a real block of memory
        mapped = far_map(buffer, sizeof buffer);
        r.ds = mapped;
        // The remainder runs from 0 to 65, so DX mostly falls inside the 64-byte buffer but can
        // also be 64 or 65, just past its end.
        r.dx %= sizeof buffer + 2;
        r.bx = static_cast<uint16_t>(r.bx % 24);
      }
      cpu_regs before = r;
      dos_int21(r);
      if (mapped) far_unmap(mapped);
      EXPECT_EQ(r.bx, before.bx);
      EXPECT_EQ(r.si, before.si);
      EXPECT_EQ(r.di, before.di);
      EXPECT_EQ(r.es, before.es);
      EXPECT_EQ(r.ds, before.ds);
      EXPECT_EQ(r.flags & ~cpu_carry, before.flags & ~cpu_carry);
    }
  }
  // Random opens may have left files open. Closing a handle that is not open merely fails, so the
  // results are ignored.
  for (int h = dos_first_file_handle; h < dos_handle_count; h++) {
    cpu_regs c{};
    c.ax = reg_make(0x3E, 0);
    c.bx = static_cast<uint16_t>(h);
    dos_int21(c);
  }
}

TEST_F(DosInt21, WithNothingInstalledEveryFunctionFails) {
  dos_install(nullptr);
  // 0x19 succeeds when a host is installed, so the carry here comes from having none.
  cpu_regs r = filled(0x19, 0);
  cpu_regs want = r;
  want.flags |= cpu_carry;
  dos_int21(r);
  EXPECT_TRUE(same(r, want));
}

TEST_F(DosInt21, TheBellIsCountedAndRung) {
  int rung = 0;
  host.set_bell_callback([&] { rung++; });
  for (int dl : {7, int{'A'}, 0, 13, 7, 0x87}) {
    cpu_regs r = filled(0x02, 0x0246);
    // DH holds noise to show that only DL counts. Of the six values just the two 7s ring; 0x87,
    // which is 7 with the top bit set, does not.
    r.dx = reg_make(0x55, static_cast<uint8_t>(dl));
    cpu_regs want = r;
    reg_set_lo(want.ax,
               static_cast<uint8_t>(dl));  // AL comes back as the character, as MS-DOS leaves it
    dos_int21(r);
    EXPECT_TRUE(same(r, want)) << int(dl);
  }
  EXPECT_EQ(host.bells(), 2u);
  EXPECT_EQ(rung, 2);
}

TEST_F(DosInt21, TheCurrentDriveIsC) {
  // Carry goes in set and is expected back set: this call leaves the flags alone even when it
  // succeeds.
  cpu_regs r = filled(0x19, cpu_carry);
  cpu_regs want = r;
  reg_set_lo(want.ax, 2);
  dos_int21(r);
  EXPECT_TRUE(same(r, want)) << "AL = 2 and nothing else";
  std::string error;
  ASSERT_TRUE(host.add_drive('A', dir.string(), &error)) << error;
  ASSERT_TRUE(host.set_current_drive('a'));
  // The block is reused with AL still 2 from the first call, so the 0 for drive A must be freshly
  // written.
  dos_int21(r);
  EXPECT_EQ(reg_lo(r.ax), 0);
}

TEST_F(DosInt21, ProgramEndHandsOverTheCode) {
  std::vector<int> codes;
  host.set_exit_callback([&](uint8_t code) { codes.push_back(code); });
  cpu_regs r = filled(0x4C, 0);
  r.ax = reg_make(0x4C, 0);
  dos_int21(r);
  r.ax = reg_make(0x4C, 0xFE);
  dos_int21(r);
  EXPECT_EQ(codes, (std::vector<int>{0, 0xFE}));
}

TEST_F(DosInt21, TheDefaultEndFlushesAndExitsWithTheCode) {
  int_vectors[int_dos] = dos_int21;
  std::string out = ::testing::TempDir() + "dos_exit_stdout.txt";
  std::remove(out.c_str());
  // The block runs in a child process, so redirecting stdout leaves the test's own output alone.
  // Full buffering holds the nine characters back, so they reach the file only if the exit
  // flushes.
  EXPECT_EXIT(
      {
        if (std::freopen(out.c_str(), "w", stdout) == nullptr) std::abort();
        std::setvbuf(stdout, nullptr, _IOFBF, 4096);
        std::printf("unflushed");
        os_exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  std::ifstream in(out);
  std::string seen((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(seen, "unflushed");
  std::remove(out.c_str());
}

// The accessory's own calls, through the vector table, reach this OS and read it right.
TEST_F(DosInt21, TheAccessorysCallsAgreeWithThisOs) {
  int_vectors[int_dos] = dos_int21;
  EXPECT_EQ(os_get_drive(), 2);
  EXPECT_EQ(os_set_year(99), 1);
  EXPECT_EQ(os_get_year(), 1999);
  EXPECT_EQ(os_set_month(2), 1);
  EXPECT_EQ(os_set_day(29), 0) << "1999 is no leap year";
  // Year 0 follows 99, which read back as 1999, and now 29 February is accepted: the same day
  // passes or fails by the year set before it.
  EXPECT_EQ(os_set_year(0), 1);
  EXPECT_EQ(os_set_day(29), 1);
  EXPECT_EQ(os_get_month_day(), reg_make(2, 29));
  EXPECT_EQ(os_set_hour(24), 0);
  EXPECT_EQ(os_set_hour(7), 1);
  EXPECT_EQ(os_set_minute(45), 1);
  EXPECT_EQ(os_get_hour_minute(), reg_make(7, 45));
  EXPECT_EQ(os_open("C:\\no such file", 0), 0);
  os_beep();
  EXPECT_EQ(host.bells(), 1u);
}

}  // namespace
