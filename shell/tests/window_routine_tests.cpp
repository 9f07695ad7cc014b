// The shared window routines, against a recording environment of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/calc.h"
#include "platform/interrupts.h"
#include "platform/tests/xol_fake.h"
#include "platform/xol.h"
#include "shell/shell.h"

namespace {

std::vector<std::vector<int16_t>> visible;  // what fields 11 and 12 hand out, in turn
size_t next_visible;

// Kind 11 adds a frame of 1 pixel and a title bar of 19 lines.
void fake_env(const xol_fake_call& call, xol_fake_reply& reply) {
  const std::vector<int16_t>& in = call.in;
  int16_t* out = reply.out;
  switch (call.op) {
    case xol_op_win_create:
      out[0] = 3;
      break;
    case xol_op_win_calc:
      // A first word of 0 turns a work area into its outer rectangle, and other values do the
      // reverse. The two are exact inverses: work 33,56,100,50 gives outer 32,36,102,71 and back
      // again.
      if (in[0] == 0) {
        out[1] = static_cast<int16_t>(in[2] - 1);
        out[2] = static_cast<int16_t>(in[3] - 20);
        out[3] = static_cast<int16_t>(in[4] + 2);
        out[4] = static_cast<int16_t>(in[5] + 21);
      } else {
        out[1] = static_cast<int16_t>(in[2] + 1);
        out[2] = static_cast<int16_t>(in[3] + 20);
        out[3] = static_cast<int16_t>(in[4] - 2);
        out[4] = static_cast<int16_t>(in[5] - 21);
      }
      break;
    case xol_op_win_get:
      // Asking for the first rectangle rewinds the list. Once it runs out, an empty rectangle is
      // handed out, which is what ends the walk in win_redraw.
      if (in[1] == xol_wf_first) next_visible = 0;
      if (in[1] == xol_wf_first || in[1] == xol_wf_next) {
        std::vector<int16_t> v = next_visible < visible.size() ? visible[next_visible++]
                                                               : std::vector<int16_t>{0, 0, 0, 0};
        for (int i = 0; i < 4; i++) out[1 + i] = v[i];
      } else if (in[1] == xol_wf_outer) {
        out[1] = 32, out[2] = 40, out[3] = 100, out[4] = 80;
      }
      break;
    default:
      break;
  }
}

// Every call in order, as the environment got it.
const std::vector<xol_fake_call>& calls = xol_fake_calls;

// Reduces the recorded calls to their operation numbers, for tests that care about order before
// arguments.
std::vector<int16_t> ops() {
  std::vector<int16_t> v;
  for (auto& c : calls) v.push_back(c.op);
  return v;
}

// These tests never run acc_startup, so the fixture sets the globals that the routines read: cell
// size, desk area and the tool handles, all closed.
class WindowRoutines : public ::testing::Test {
 protected:
  void SetUp() override {
    xol_fake_install(fake_env);
    visible.clear();
    char_w = 8;
    char_h = 16;
    desk_area[0] = 0, desk_area[1] = 19, desk_area[2] = 640, desk_area[3] = 381;
    calc_wh = clock_wh = spool_wh = 0;
  }
  void TearDown() override { xol_fake_remove(); }
};

// For x the cases turn upward at a remainder of 4, not 8: 35 is 2 * 16 + 3 and goes down to 32,
// while 36 goes up to 48. For y the odd value always drops to the even one below, also for
// negatives, so -1 becomes -2.
TEST(Align, XToSixteenAndYToEven) {
  struct align_case {
    int16_t in, x, y;
  };
  // clang-format off
  const align_case cases[] = {
    {35, 32, 34}, {36, 48, 36}, {51, 48, 50}, {52, 64, 52}, {48, 48, 48},
    {7, 16, 6},   {8, 16, 8},   {3, 0, 2},    {-1, 0, -2},  {-13, -16, -14},
  };
  // clang-format on
  for (const auto& k : cases) {
    EXPECT_EQ(align_x(k.in), k.x) << k.in;
    EXPECT_EQ(align_y(k.in), k.y) << k.in;
  }
}

// The rectangle is clipped in place, with its size taken as the nearer far edge minus the farther
// near edge. Disjoint rectangles therefore leave a negative size, as in 10 - 20 = -10, so callers
// must go by the result, which is 1 only when both width and height are positive.
TEST(RectIntersect, ClipsAndSaysWhetherTheyMeet) {
  struct rect_case {
    std::vector<int16_t> clip, rect, out;
    int16_t meets;
  };
  // clang-format off
  const std::vector<rect_case> cases = {
    {{0, 0, 10, 10},  {5, 5, 10, 10},  {5, 5, 5, 5},     1},
    {{0, 0, 10, 10},  {10, 0, 5, 5},   {10, 0, 0, 5},    0},  // touching edges do not meet
    {{0, 0, 10, 10},  {0, 10, 5, 5},   {0, 10, 5, 0},    0},
    {{0, 0, 10, 10},  {20, 20, 5, 5},  {20, 20, -10, -10}, 0},
    {{2, 2, 4, 4},    {0, 0, 10, 10},  {2, 2, 4, 4},     1},
    {{-5, -5, 10, 10}, {0, 0, 10, 10}, {0, 0, 5, 5},     1},
  };
  // clang-format on
  for (const auto& k : cases) {
    int16_t r[4] = {k.rect[0], k.rect[1], k.rect[2], k.rect[3]};
    EXPECT_EQ(rect_intersect(k.clip[0], k.clip[1], k.clip[2], k.clip[3], r), k.meets);
    EXPECT_EQ(std::vector<int16_t>(r, r + 4), k.out);
  }
}

TEST_F(WindowRoutines, OpenAlignsTheOuterRectangleAndGrows) {
  xol_object tree[1] = {};
  tree[0].x = 35, tree[0].y = 57, tree[0].w = 100, tree[0].h = 50;
  EXPECT_EQ(win_open(tree, " Clock "), 3);
  // The rectangle is calculated twice: from the tree's work area to the outer rectangle, which is
  // then aligned, and from there back to the work area, which is stored in the root.
  EXPECT_EQ(ops(), (std::vector<int16_t>{xol_op_win_create, xol_op_win_set, xol_op_win_calc,
                                         xol_op_win_calc, xol_op_pointer, xol_op_effect_grow,
                                         xol_op_win_open, xol_op_pointer}));
  EXPECT_EQ(calls[0].in, (std::vector<int16_t>{11, 0, 19, 640, 381}));
  // Outer 34, 37 aligns to 32, 36; the work area follows it.
  EXPECT_EQ(calls[3].in, (std::vector<int16_t>{1, 11, 32, 36, 102, 71}));
  EXPECT_EQ(tree[0].x, 33);
  EXPECT_EQ(tree[0].y, 56);
  EXPECT_EQ(tree[0].w, 100);
  EXPECT_EQ(tree[0].h, 50);
  // The effect grows from the small rectangle 16,0,32,16 to the aligned outer one, and the window
  // opens at that same place.
  EXPECT_EQ(calls[5].in, (std::vector<int16_t>{16, 0, 32, 16, 32, 36, 102, 71}));
  EXPECT_EQ(calls[6].in, (std::vector<int16_t>{3, 32, 36, 102, 71}));
  EXPECT_EQ(calls[4].in[0], xol_ptr_busy);
  EXPECT_EQ(calls[7].in[0], xol_ptr_arrow);
}

TEST_F(WindowRoutines, OpenOrTopOnlyTopsAnOpenWindow) {
  xol_object tree[1] = {};
  // A non-zero handle means that the window is open. The result is 1 only when a new window was
  // made, which lets the caller reset its tool just then.
  int16_t handle = 5;
  EXPECT_EQ(win_open_or_top(7, 7, &handle, tree, " Clock "), 0);
  EXPECT_EQ(ops(), std::vector<int16_t>{xol_op_win_set});
  EXPECT_EQ(calls[0].in, (std::vector<int16_t>{5, xol_wf_top, 0, 0, 0, 0}));
  xol_fake_calls.clear();
  EXPECT_EQ(win_open_or_top(7, 8, &handle, tree, " Clock "), 0);
  EXPECT_TRUE(calls.empty()) << "another tool's menu id";
  handle = 0;
  EXPECT_EQ(win_open_or_top(7, 7, &handle, tree, " Clock "), 1);
  EXPECT_EQ(handle, 3);
}

TEST_F(WindowRoutines, RedrawWalksTheVisibleRectanglesUntilAnEmptyOne) {
  calc_wh = 3;
  // The area runs from x 40 to 70 and y 0 to 30. It meets the first rectangle in 40,0,10,30 and
  // the third in 60,0,10,20, and misses the second. The fourth has width 0 and ends the walk
  // despite its height of 7; the fifth would overlap the area and betray a walk that went on.
  visible = {{0, 0, 50, 50}, {100, 100, 10, 10}, {60, 0, 20, 20}, {0, 0, 0, 7}, {0, 0, 99, 99}};
  win_redraw(3, 1, 0, 40, 0, 30, 30);
  std::vector<std::vector<int16_t>> draws;
  for (auto& c : calls)
    if (c.op == xol_op_draw) draws.push_back(c.in);
  EXPECT_EQ(draws,
            (std::vector<std::vector<int16_t>>{{1, 0, 40, 0, 10, 30}, {1, 0, 60, 0, 10, 20}}));
  // The pointer is hidden before the first draw and shown again after the last.
  EXPECT_EQ(calls.front().in[0], xol_ptr_hide);
  EXPECT_EQ(calls.back().in[0], xol_ptr_show);
}

TEST_F(WindowRoutines, RedrawOfNoToolsWindowDrawsNothing) {
  // Closed tools have handle 0 too, so 0 must not be matched with them.
  win_redraw(0, 0, 8, 0, 0, 640, 400);
  calc_wh = 3;
  win_redraw(4, 0, 8, 0, 0, 640, 400);
  EXPECT_TRUE(calls.empty());
}

TEST_F(WindowRoutines, CloseShrinksFromTheOuterRectangle) {
  win_close(3);
  // The outer rectangle is read before the window closes, since the shrink needs it afterwards.
  // There is no delete here: that remains a separate step for the caller.
  EXPECT_EQ(ops(), (std::vector<int16_t>{xol_op_pointer, xol_op_win_get, xol_op_win_close,
                                         xol_op_effect_shrink, xol_op_pointer}));
  EXPECT_EQ(calls[3].in, (std::vector<int16_t>{16, 0, 32, 16, 32, 40, 100, 80}));
}

}  // namespace
