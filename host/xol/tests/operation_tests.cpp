// Every operation answers through the trap, and the trap itself takes garbage calmly.
#include <cstring>

#include "host/xol/tests/env_fixture.h"
#include "platform/abi/far.h"

namespace {

class Operations : public EnvTest {};

TEST_F(Operations, StartGivesTheIdAndThePlaneCount) {
  EXPECT_EQ(xol_start(), env_accessory_app);
  EXPECT_EQ(xol_global[xol_global_planes], 4);
  EXPECT_EQ(xol_global[2], env_accessory_app);
}

class MonoOperations : public EnvTest {
 protected:
  env_config config() const override {
    env_config c = EnvTest::config();
    c.planes = 1;
    return c;
  }
};

TEST_F(MonoOperations, OnePlaneWithMono) {
  xol_start();
  EXPECT_EQ(xol_global[xol_global_planes], 1);
  // Every colour but white draws black on one plane.
  EXPECT_EQ(core->screen().colour(4), core->screen().colour(1));
  EXPECT_EQ(core->screen().colour(0), 0);
}

TEST_F(Operations, CellSizeIsEightBySixteen) {
  int16_t cw, ch, bw, bh;
  EXPECT_EQ(xol_cell_size(&cw, &ch, &bw, &bh), 1);
  EXPECT_EQ(cw, 8);
  EXPECT_EQ(ch, 16);
  EXPECT_GE(bw, cw);
  EXPECT_GE(bh, ch);
}

TEST_F(Operations, TheWholeLifeOfAWindow) {
  int16_t h = xol_win_create(11, 0, 20, 640, 380);
  ASSERT_GT(h, 0);
  EXPECT_EQ(xol_win_set_title(h, " Calculator "), 1);
  int16_t ox, oy, ow, oh;
  EXPECT_EQ(xol_win_calc(0, 11, 240, 96, 152, 208, &ox, &oy, &ow, &oh), 1);
  EXPECT_EQ(xol_win_open(h, ox, oy, ow, oh), 1);
  EXPECT_EQ(xol_win_open(h, ox, oy, ow, oh), 0);  // already open
  EXPECT_EQ(work_area(h), (env_rect{240, 96, 152, 208}));
  EXPECT_EQ(outer_area(h), (env_rect{ox, oy, ow, oh}));
  EXPECT_EQ(core->windows().at(0).title, " Calculator ");
  EXPECT_FALSE(of_type(messages(), msg_redraw).empty());
  EXPECT_EQ(xol_win_set(h, xol_wf_outer, 32, 40, ow, oh), 1);
  EXPECT_EQ(outer_area(h).x, 32);
  EXPECT_EQ(xol_win_set(h, xol_wf_top, 0, 0, 0, 0), 1);
  EXPECT_EQ(xol_win_set(h, 77, 0, 0, 0, 0), 0);
  int16_t a, b, c, d;
  EXPECT_EQ(xol_win_get(h, 77, &a, &b, &c, &d), 0);
  EXPECT_EQ(xol_win_close(h), 1);
  EXPECT_EQ(xol_win_delete(h), 1);
  EXPECT_EQ(xol_win_delete(h), 0);
  EXPECT_EQ(xol_win_get(h, xol_wf_work, &a, &b, &c, &d), 0);
  EXPECT_EQ(xol_win_set(h, xol_wf_top, 0, 0, 0, 0), 0);
  EXPECT_EQ(xol_win_open(-3, 0, 0, 10, 10), 0);
}

TEST_F(Operations, ScreenLockNests) {
  EXPECT_EQ(xol_screen_lock(1), 1);
  EXPECT_EQ(xol_screen_lock(1), 1);
  EXPECT_EQ(core->lock_depth(), 2);
  EXPECT_EQ(xol_screen_lock(0), 1);
  EXPECT_EQ(xol_screen_lock(0), 1);
  EXPECT_EQ(xol_screen_lock(0), 0);
}

TEST_F(Operations, EventsAndMessagesAnswer) {
  int16_t m[8] = {20, ap, 0, 1, 0, 0, 10, 10};
  EXPECT_EQ(xol_send(ap, 16, m), 1);
  event_result r = wait_event(0x33, 0);
  EXPECT_EQ(r.events, xol_ev_message | xol_ev_timer);
  EXPECT_EQ(r.message[0], 20);
  EXPECT_EQ(xol_wait_ms(10, 0), 1);
  int16_t x, y, bt, s;
  EXPECT_EQ(xol_pointer_state(&x, &y, &bt, &s), 1);
  EXPECT_EQ(xol_pointer(xol_ptr_arrow, nullptr), 1);
}

TEST_F(Operations, SmallNumbersWhereAddressesBelongAreNoAddresses) {
  auto bogus = [](uintptr_t v) { return reinterpret_cast<char*>(v); };
  EXPECT_EQ(xol_desk_entry(ap, bogus(0x20)), -1);
  EXPECT_EQ(xol_draw(reinterpret_cast<xol_object*>(bogus(8)), 0, 8, 0, 0, 640, 400), 0);
  EXPECT_EQ(xol_find(reinterpret_cast<xol_object*>(bogus(3)), 0, 8, 0, 0), -1);
  int16_t h = open_window(100, 100, 50, 50);
  EXPECT_EQ(xol_win_set_title(h, bogus(5)), 1);
  EXPECT_EQ(core->windows().at(0).title, "");
  int16_t m[8] = {};
  EXPECT_EQ(xol_send(ap, 16, reinterpret_cast<int16_t*>(bogus(2))), 0);
  static_cast<void>(m);
  EXPECT_EQ(xol_alert(1, bogus(1)), 1);  // an empty alert, left by the default
  // A tree whose address is not aligned for its records is not read.
  alignas(8) char raw[sizeof(xol_object) * 2 + 1] = {};
  EXPECT_EQ(xol_draw(reinterpret_cast<xol_object*>(raw + 1), 0, 8, 0, 0, 640, 400), 0);
}

TEST_F(Operations, UnknownOpcodesAnswerZero) {
  for (int16_t op : {0, 5, 11, 60, 99, 124}) {
    xol_int_out[0] = 55;
    EXPECT_EQ(xol_call(op), 0) << op;
  }
}

TEST_F(Operations, TheTrapIgnoresCallsItCannotRead) {
  cpu_regs regs{};
  regs.cx = 201;
  core->trap(regs);  // wrong CX: nothing read at all
  regs.cx = 200;
  regs.es = 0;
  core->trap(regs);  // no segment
  regs.es = 63;
  core->trap(regs);  // a segment nobody mapped
  // A parameter block shorter than it should be is not read.
  char small[4] = {};
  uint16_t seg = far_map(small, sizeof small);
  regs.es = seg;
  core->trap(regs);
  far_unmap(seg);
  // Counts larger than the gateway's arrays are cut to their size; missing inputs read 0.
  int16_t control[5] = {xol_op_win_create, 99, 99, 99, 99};
  int16_t in[16] = {11, 0, 20, 640, 380};
  int16_t out[7] = {};
  void* addr[4] = {};
  int16_t global[15] = {};
  param_block pb{control, global, in, out, addr, addr};
  seg = far_map(&pb, sizeof pb);
  regs.es = seg;
  core->trap(regs);
  EXPECT_GT(out[0], 0);
  int16_t short_control[5] = {xol_op_win_calc, 0, 5, 0, 0};  // no inputs given: direction 0
  pb.control = short_control;
  core->trap(regs);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[3], 2);  // the outer width of an empty work area
  pb.control = nullptr;
  core->trap(regs);
  far_unmap(seg);
}

TEST_F(Operations, NoCoreInstalledMeansNoAnswer) {
  int_vectors[int_xol] = env_trap;
  env_core* other = nullptr;
  {
    virtual_clock c2;
    env_core second(c2);
    second.install();
    other = env_core::installed();
    EXPECT_EQ(other, &second);
  }
  EXPECT_EQ(env_core::installed(), nullptr);
  xol_int_out[0] = 9;
  EXPECT_EQ(xol_start(), 9);  // nobody answered: int_out as it was
  core->install();
}

}  // namespace
