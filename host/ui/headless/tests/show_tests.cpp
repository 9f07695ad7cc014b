// What the show commands print, and where `click TOOL OBJ` presses.
#include <gtest/gtest.h>

#include "host/ui/headless/headless.h"
#include "host/ui/headless/show.h"

namespace {

TEST(Show, CalcTrimsTheDisplaysLeadingBlanks) {
  EXPECT_EQ(headless_show_calc({"              0", false}), "calc display=\"0\" memory=off\n");
  // Only the leading blanks go: the eight after -12.5 stay inside the quotes.
  EXPECT_EQ(headless_show_calc({"  -12.5        ", true}),
            "calc display=\"-12.5        \" memory=on\n");
  EXPECT_EQ(headless_show_calc({"         error", false}), "calc display=\"error\" memory=off\n");
  // A display of nothing but blanks trims down to an empty pair of quotes, not to a missing field.
  EXPECT_EQ(headless_show_calc({"   ", false}), "calc display=\"\" memory=off\n");
}

TEST(Show, ClockGivesEachFieldsTwoCharacters) {
  headless_clock_view v{"12", "05", "pm", " 3", " 7", "99", false, false};
  EXPECT_EQ(headless_show_clock(v),
            "clock hour=\"12\" minute=\"05\" ampm=\"pm\" month=\" 3\" day=\" 7\" year=\"99\" "
            "mode=time alarm=off\n");
  // The two flags print apart, as mode and alarm; the six fields stay the same, blanks included.
  v.alarm_mode = v.alarm_on = true;
  EXPECT_EQ(headless_show_clock(v),
            "clock hour=\"12\" minute=\"05\" ampm=\"pm\" month=\" 3\" day=\" 7\" year=\"99\" "
            "mode=alarm alarm=on\n");
}

TEST(Show, SpoolerListsTwelveLinesThenTheButtons) {
  headless_spool_view v;
  v.lines[0] = " MEMO    .TXT ";
  v.lines[1] = " LETTER       ";
  v.selected[1] = true;
  v.add_enabled = true;
  std::string out = headless_show_spooler(v);
  std::string want = "line 0 \" MEMO    .TXT \" -\nline 1 \" LETTER       \" selected\n";
  for (int k = 2; k < 12; k++) want += "line " + std::to_string(k) + " \"\" -\n";
  want += "buttons add=enabled delete=disabled\n";
  EXPECT_EQ(out, want);
}

TEST(Show, WindowsTopFirstWithTheirOuterRectangles) {
  // The list is printed in the order given. Each window carries two rectangles, and only the first
  // reaches the output.
  std::vector<env_window_info> w = {{2, " Clock ", {16, 20, 130, 60}, {17, 40, 128, 39}},
                                    {1, " Calculator ", {240, 66, 154, 229}, {}}};
  EXPECT_EQ(headless_show_windows(w),
            "window 2 \" Clock \" 16 20 130 60\nwindow 1 \" Calculator \" 240 66 154 229\n");
  EXPECT_EQ(headless_show_windows({}), "");
}

TEST(ObjectCentre, AddsTheOriginsOfEveryParent) {
  // Root at 100, 50; object 1 a box at 8, 16 holding objects 2 and 3; object 4 after it.
  xol_object t[5] = {};
  // The last object of a chain has its parent as next: 3 leads back to 1, and 4 to the root. A
  // head and tail of -1 mean no children.
  auto set = [&](int i, int16_t next, int16_t head, int16_t tail, int16_t x, int16_t y, int16_t w,
                 int16_t h) {
    t[i].next = next, t[i].head = head, t[i].tail = tail;
    t[i].x = x, t[i].y = y, t[i].w = w, t[i].h = h;
  };
  set(0, -1, 1, 4, 100, 50, 200, 100);
  set(1, 4, 2, 3, 8, 16, 80, 40);
  set(2, 3, -1, -1, 4, 4, 10, 10);
  set(3, 1, -1, -1, 20, 4, 10, 6);
  set(4, 0, -1, -1, 120, 10, 30, 20);
  // The expected centre is the sum of the origins down to the object plus half its size. Object 2
  // gives x = 100 + 8 + 4 + 5 = 117 and y = 50 + 16 + 4 + 5 = 75.
  struct centre_case {
    int obj;
    bool found;
    int x, y;
  };
  // clang-format off
  const centre_case cases[] = {
    {0, true, 200, 100},
    {1, true, 148,  86},
    {2, true, 117,  75},
    {3, true, 133,  73},
    {4, true, 235,  70},
    {5, false, 0,    0},
    {-1, false, 0,   0},
  };
  // clang-format on
  for (const auto& k : cases) {
    int x = 0, y = 0;
    EXPECT_EQ(headless_object_centre(t, 5, k.obj, &x, &y), k.found) << k.obj;
    if (!k.found) continue;
    EXPECT_EQ(x, k.x) << k.obj;
    EXPECT_EQ(y, k.y) << k.obj;
  }
  // A chain that loops or leaves the tree is no object to click.
  t[3].next = 2;
  // Object 2 now leads to 3 and 3 back to 2, so the way up never reaches a parent.
  int x, y;
  EXPECT_FALSE(headless_object_centre(t, 5, 2, &x, &y));
  // Index 9 lies outside the five objects.
  t[3].next = 9;
  EXPECT_FALSE(headless_object_centre(t, 5, 3, &x, &y));
}

}  // namespace
