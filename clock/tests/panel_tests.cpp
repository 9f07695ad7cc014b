// The clock's tree as the build leaves it, in both colour variants.
#include <gtest/gtest.h>

#include "clock/tests/fake_machine.h"
#include "shell/shell.h"

namespace {

struct object_row {
  int obj, type, flags, mono_state, x, y, w, h;
  int ch, thick;          // of a look word
  uint16_t mono, colour;  // the look's colour word, or for a boxed text its record's
  int text;               // the text record of a boxed text, else -1
};

// Pixels for 8 x 16 cells: row B starts 1 cell and 4 pixels down, fields are 19 high.
// clang-format off
const object_row rows[] = {
  // obj type flags state   x   y    w   h   ch  thick mono    colour  text
  { 0,  25,  0x00, 0,      0,  0, 128, 39,   0,  0,  0x0000, 0x0000, -1},
  { 1,  20,  0x00, 0,      0,  0, 128, 20,   0, -4,  0x1201, 0x1201, -1},
  { 2,  20,  0x00, 0,      0, 20, 128, 20,   0, -4,  0x1201, 0x1201, -1},
  { 3,  27,  0x01, 0,      0,  0,  16, 19,   9,  0,  0x1100, 0x1170, -1},
  { 4,  27,  0x00, 0,     16,  0,   8, 19,  32,  0,  0x1203, 0x1273, -1},
  { 5,  22,  0x01, 0,     24,  0,  24, 19,   0,  0,  0x1103, 0x1173,  0},
  { 6,  27,  0x00, 0,     48,  0,   8, 19,  58,  0,  0x1103, 0x1173, -1},
  { 7,  22,  0x01, 0,     56,  0,  24, 19,   0,  0,  0x1103, 0x1173,  1},
  { 8,  27,  0x00, 0,     80,  0,   8, 19,  32,  0,  0x1103, 0x1173, -1},
  { 9,  22,  0x01, 0,     88,  0,  24, 19,   0,  0,  0x1103, 0x1173,  2},
  {10,  27,  0x00, 0,    112,  0,   8, 19,  32,  0,  0x1203, 0x1273, -1},
  {11,  27,  0x01, 8,    112,  0,  16, 19,  11,  0,  0x1100, 0x1170, -1},
  {12,  22,  0x00, 0,      0, 20,  24, 19,   0,  0,  0x1405, 0x1175,  3},
  {13,  22,  0x01, 0,     24, 20,  24, 19,   0,  0,  0x1405, 0x1175,  4},
  {14,  27,  0x00, 0,     48, 20,   8, 19,  47,  0,  0x1405, 0x1475, -1},
  {15,  22,  0x01, 0,     56, 20,  24, 19,   0,  0,  0x1405, 0x1175,  5},
  {16,  27,  0x00, 0,     80, 20,   8, 19,  47,  0,  0x1405, 0x1475, -1},
  {17,  27,  0x00, 0,    112, 20,  16, 19,  32,  0,  0x1405, 0x1475, -1},
  {18,  22,  0x21, 0,     88, 20,  24, 19,   0,  0,  0x1405, 0x1175,  6},
};
// clang-format on

void expect_tree(int planes) {
  bool colour = planes >= 3;
  for (const object_row& r : rows) {
    SCOPED_TRACE("planes " + std::to_string(planes) + ", object " + std::to_string(r.obj));
    const xol_object& o = clock_tree[r.obj];
    EXPECT_EQ(o.type, r.type);
    EXPECT_EQ(o.flags, r.flags);
    EXPECT_EQ(o.state, colour ? 0 : r.mono_state);
    EXPECT_EQ(o.x, r.x);
    EXPECT_EQ(o.y, r.y);
    EXPECT_EQ(o.w, r.w);
    EXPECT_EQ(o.h, r.h);
    uint16_t want_colour = colour ? r.colour : r.mono;
    if (r.text < 0) {
      EXPECT_EQ(o.spec,
                look_word(static_cast<uint8_t>(r.ch), static_cast<int8_t>(r.thick), want_colour));
      continue;
    }
    const text_info& t = clk_texts[r.text];
    EXPECT_EQ(o.spec, reinterpret_cast<far_addr>(&t));
    EXPECT_EQ(t.text, reinterpret_cast<far_addr>(clk_bufs[r.text]));
    EXPECT_EQ(t.tmplt, far_none);
    EXPECT_EQ(t.valid, far_none);
    EXPECT_EQ(t.font, 3);
    EXPECT_EQ(t.reserved1, 6);
    EXPECT_EQ(t.just, just_centre);
    EXPECT_EQ(static_cast<uint16_t>(t.colour), want_colour);
    EXPECT_EQ(t.reserved2, 0);
    EXPECT_EQ(t.thick, 0);
    EXPECT_EQ(t.text_len, 13);
    EXPECT_EQ(t.tmplt_len, 13);
    EXPECT_STREQ(clk_bufs[r.text], r.text == 3 ? "   " : "  ");
  }
  // The root holds objects 1 to 18 in a chain that ends back at it.
  EXPECT_EQ(clock_tree[0].next, -1);
  EXPECT_EQ(clock_tree[0].head, 1);
  EXPECT_EQ(clock_tree[0].tail, 18);
  for (int i = 1; i < clock_objects; i++) {
    EXPECT_EQ(clock_tree[i].next, i == 18 ? 0 : i + 1) << i;
    EXPECT_EQ(clock_tree[i].head, -1) << i;
    EXPECT_EQ(clock_tree[i].tail, -1) << i;
  }
  EXPECT_EQ(clk_time_look, look_word(9, 0, colour ? 0x1170 : 0x1100));
  EXPECT_EQ(clk_alarm_look, look_word(10, 0, colour ? 0x1270 : 0x1200));
  EXPECT_EQ(clock_tree[clk_obj_mode].spec, clk_time_look);
}

class ClockPanel : public ClockTest {};

TEST_F(ClockPanel, BuildsEveryObjectInBothVariants) {
  // Built again and again from its stored form: a colour build after a monochrome one, and
  // back, leave no trace of each other.
  for (int planes : {1, 2, 3, 4, 1}) {
    start(planes);  // built, and its root placed
    clk_build_tree();
    expect_tree(planes);
  }
}

TEST_F(ClockPanel, FixesEachObjectOnceInIndexOrderAndReturnsTheTree) {
  machine_log.clear();
  EXPECT_EQ(clk_build_tree(), clock_tree);
  std::vector<std::string> want;
  for (int i = 0; i < clock_objects; i++) want.push_back("fix " + std::to_string(i));
  EXPECT_EQ(machine_log, want);
}

}  // namespace
