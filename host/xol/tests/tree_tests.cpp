// Object trees: fixing cells to pixels, origins, hit-testing order and depth, drawing clipped
// to its rectangle, states, and trees that are not what they should be.
#include <cstring>
#include <vector>

#include "host/xol/env_tree.h"
#include "host/xol/tests/env_fixture.h"

namespace {

// clang-format off
//  next head tail type            flags      state spec                          x    y    w    h
xol_object test_tree[] = {
  {-1,  1,   2,  obj_box,        0,         0, look_word(0, -1, 0x1100),       100, 100, 200, 100},
  { 2, -1,  -1,  obj_char_box,   0,         0, look_word('A', -1, 0x1170),      10,  10,  60,  30},
  { 0,  3,   3,  obj_box,        0,         0, look_word(0, -2, 0x1173),        40,  20,  80,  50},
  { 2, -1,  -1,  obj_char_box,   flag_last, 0, look_word('B', 0, 0x1100),        5,   5,  20,  10},
};
// clang-format on

class Trees : public EnvTest {
 protected:
  void SetUp() override {
    EnvTest::SetUp();
    std::memcpy(tree, test_tree, sizeof tree);
  }
  std::vector<uint8_t> pixels() const {
    const env_screen& s = core->screen();
    return {s.pixels(), s.pixels() + static_cast<size_t>(s.width()) * s.height()};
  }
  xol_object tree[4];
};

TEST_F(Trees, FixObjectTurnsCellsAndPixelsIntoPixels) {
  xol_object t[1] = {
      {-1, -1, -1, obj_box, flag_last, 0, 0, cells(2, 3), cells(1, 4), cells(3), cells(1, 3)}};
  EXPECT_EQ(xol_fix_object(t, 0), 1);
  EXPECT_EQ(t[0].x, 2 * 8 + 3);
  EXPECT_EQ(t[0].y, 16 + 4);
  EXPECT_EQ(t[0].w, 24);
  EXPECT_EQ(t[0].h, 19);
  EXPECT_EQ(xol_fix_object(t, 1), 0);  // past the last object: untouched
}

TEST_F(Trees, OriginAddsEveryAncestor) {
  int16_t x, y;
  EXPECT_EQ(xol_origin(tree, 3, &x, &y), 1);
  EXPECT_EQ((env_point{x, y}), (env_point{145, 125}));
  EXPECT_EQ(xol_origin(tree, 0, &x, &y), 1);
  EXPECT_EQ((env_point{x, y}), (env_point{100, 100}));
}

TEST_F(Trees, FindGivesTheLastObjectHitWithinTheDepth) {
  struct find_case {
    int16_t start, depth, x, y, expected;
  };
  // clang-format off
  const find_case cases[] = {
    {0, 8, 150, 126, 3},   // inside 1, 2 and 2's child 3: the child, drawn last
    {0, 1, 150, 126, 2},   // the child lies below the depth: 2 is drawn after 1
    {0, 0, 150, 126, 0},   // depth 0: the start alone
    {0, 8, 115, 115, 1},   // only in 1
    {0, 8, 290, 190, 0},   // only in the root
    {0, 8, 300, 150, -1},  // right edge: outside
    {0, 8,  50,  50, -1},  // outside the root
    {2, 8, 115, 115, -1},  // outside the start object
    {2, 8, 200, 160, 2},
  };
  // clang-format on
  for (const find_case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "start " << c.start << " depth " << c.depth << " at " << c.x << "," << c.y);
    EXPECT_EQ(xol_find(tree, c.start, c.depth, c.x, c.y), c.expected);
  }
}

TEST_F(Trees, DrawStaysInsideItsClip) {
  std::vector<uint8_t> before = pixels();
  env_rect clip{120, 115, 50, 40};
  EXPECT_EQ(xol_draw(tree, 0, 8, clip.x, clip.y, clip.w, clip.h), 1);
  std::vector<uint8_t> after = pixels();
  int w = core->screen().width();
  int changed_inside = 0;
  for (size_t i = 0; i < after.size(); i++) {
    int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
    if (clip.contains(x, y)) {
      changed_inside += after[i] != before[i];
    } else {
      ASSERT_EQ(after[i], before[i]) << "at " << x << "," << y;
    }
  }
  EXPECT_GT(changed_inside, 0);
}

TEST_F(Trees, DrawFromAnObjectDrawsItsChildrenButNotItsSiblings) {
  xol_draw(tree, 0, 8, 0, 0, 640, 400);
  const env_screen& s = core->screen();
  uint8_t in_one = s.pixel(112, 112);  // object 1's fill, not its frame
  xol_draw(tree, 2, 8, 0, 0, 640, 400);
  EXPECT_EQ(s.pixel(112, 112), in_one);
  // Object 3 has no frame and a hollow fill: white around its character.
  EXPECT_EQ(s.pixel(146, 126), s.white());
}

TEST_F(Trees, SelectedStateInvertsAndRedrawsWithinTheClip) {
  xol_draw(tree, 0, 8, 0, 0, 640, 400);
  const env_screen& s = core->screen();
  env_rect r{110, 110, 30, 30};  // part of object 1 that object 2 does not cover
  std::vector<uint8_t> before;
  for (int y = r.y; y < r.bottom(); y++)
    for (int x = r.x; x < r.right(); x++) before.push_back(s.pixel(x, y));
  EXPECT_EQ(xol_set_state(tree, 1, 0, r.x, r.y, r.w, r.h, state_selected, 1), 1);
  EXPECT_EQ(tree[1].state, state_selected);
  size_t i = 0;
  for (int y = r.y; y < r.bottom(); y++)
    for (int x = r.x; x < r.right(); x++) ASSERT_EQ(s.pixel(x, y), before[i++] ^ s.plane_mask());
  // Without redraw only the state changes.
  std::vector<uint8_t> now = pixels();
  EXPECT_EQ(xol_set_state(tree, 1, 0, r.x, r.y, r.w, r.h, 0, 0), 1);
  EXPECT_EQ(tree[1].state, 0);
  EXPECT_EQ(pixels(), now);
}

TEST_F(Trees, BrokenTreesAndIndicesAnswerWithoutHarm) {
  int16_t x = 7, y = 7;
  EXPECT_EQ(xol_draw(nullptr, 0, 8, 0, 0, 640, 400), 0);
  EXPECT_EQ(xol_find(nullptr, 0, 8, 1, 1), -1);
  EXPECT_EQ(xol_origin(nullptr, 0, &x, &y), 0);
  EXPECT_EQ(xol_draw(tree, 4, 8, 0, 0, 640, 400), 0);
  EXPECT_EQ(xol_draw(tree, -1, 8, 0, 0, 640, 400), 0);
  EXPECT_EQ(xol_find(tree, 9, 8, 150, 150), -1);
  EXPECT_EQ(xol_set_state(tree, 4, 0, 0, 0, 640, 400, 1, 1), 0);
  EXPECT_EQ(xol_track_press(tree, 4, 1, 0), 0);
  EXPECT_EQ(xol_fix_object(nullptr, 0), 0);
  // No last-object flag within reach: not a tree.
  std::vector<xol_object> flagless(env_tree_max);
  EXPECT_EQ(xol_draw(flagless.data(), 0, 8, 0, 0, 640, 400), 0);
  EXPECT_EQ(xol_find(flagless.data(), 0, 8, 0, 0), -1);
  // Links out of range or in a loop end the walk.
  tree[2].head = 40;
  tree[1].next = 1;
  EXPECT_EQ(xol_find(tree, 0, 8, 115, 115), 1);
  tree[1].next = 2;
  tree[2].head = 2;
  tree[2].next = 2;
  EXPECT_EQ(xol_draw(tree, 0, 200, 0, 0, 640, 400), 1);
  EXPECT_GE(xol_find(tree, 0, 200, 150, 126), 0);
  // Text objects whose specs hold no address draw their box only.
  xol_object texts[3] = {
      {-1, 1, 2, obj_box, 0, 0, 0, 10, 30, 100, 40},
      {2, -1, -1, obj_boxed_text, 0, 0, 3, 0, 0, 50, 20},
      {0, -1, -1, obj_button, flag_last, 0, far_none, 50, 0, 50, 20},
  };
  EXPECT_EQ(xol_draw(texts, 0, 8, 0, 0, 640, 400), 1);
}

}  // namespace
