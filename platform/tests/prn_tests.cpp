// Printer 0: the status test before every byte and the time-out after it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/os.h"

namespace {

uint8_t status_reply;
uint8_t send_reply;
std::vector<uint8_t> sent;
std::vector<uint8_t> functions;

void fake_printer(cpu_regs& r) {
  functions.push_back(reg_hi(r.ax));
  EXPECT_EQ(r.dx, 0) << "printer 0";
  if (reg_hi(r.ax) == 0x02) {
    reg_set_hi(r.ax, status_reply);
  } else if (reg_hi(r.ax) == 0x00) {
    sent.push_back(reg_lo(r.ax));
    reg_set_hi(r.ax, send_reply);
  }
}

void other_printer(cpu_regs& r) { reg_set_hi(r.ax, 0x90); }

class Prn : public ::testing::Test {
 protected:
  void SetUp() override {
    sent.clear();
    functions.clear();
    int_vectors[int_printer] = fake_printer;
    prn_save_vector();
  }
  void TearDown() override {
    int_vectors[int_printer] = nullptr;
    prn_vector = nullptr;
  }
};

TEST_F(Prn, StatusDecidesWhetherTheByteIsSent) {
  struct status_case {
    uint8_t status, send;
    int16_t taken;
    bool sent;
  };
  // clang-format off
  const status_case cases[] = {
    {0x90, 0x90, 1, true},   // ready
    {0xD0, 0xD0, 1, true},   // ready, acknowledge bit too
    {0x10, 0x90, 0, false},  // busy
    {0x80, 0x90, 0, false},  // not selected
    {0x00, 0x90, 0, false},  // busy and not selected
    {0x90, 0x91, 0, true},   // sent, but timed out
    {0x98, 0x98, 1, true},   // an I/O error bit alone does not stop it
  };
  // clang-format on
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(k.status) << " " << int(k.send));
    sent.clear();
    status_reply = k.status;
    send_reply = k.send;
    EXPECT_EQ(prn_put('A'), k.taken);
    EXPECT_EQ(sent.size(), k.sent ? 1u : 0u);
  }
}

TEST_F(Prn, TheHandlerSavedAtStartServesAllPrinting) {
  status_reply = 0x90;
  send_reply = 0x90;
  int_vectors[int_printer] = other_printer;
  EXPECT_EQ(prn_put('x'), 1);
  EXPECT_EQ(sent, std::vector<uint8_t>{'x'});
  EXPECT_EQ(functions, (std::vector<uint8_t>{0x02, 0x00}));
}

TEST(PrnNone, NoHandlerMeansNotReady) {
  prn_vector = nullptr;
  EXPECT_EQ(prn_put('x'), 0);
}

}  // namespace
