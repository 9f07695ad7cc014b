// Windows: handles, the rectangle lists under overlap, and the messages 20 that opening,
// topping, moving and closing send.
#include "host/xol/tests/env_fixture.h"

namespace {

class Windows : public EnvTest {};

// False for an empty list too, so a test that expects no overlap also passes when nothing is
// visible.
bool overlaps_any(const std::vector<env_rect>& list, const env_rect& r) {
  for (const env_rect& a : list) {
    if (env_meets(a, r)) return true;
  }
  return false;
}

TEST_F(Windows, HandlesRunOutAtTheLimitAndComeBackWhenDeleted) {
  std::vector<int16_t> handles;
  for (int i = 0; i < env_max_windows; i++) handles.push_back(xol_win_create(11, 0, 20, 640, 380));
  for (int16_t h : handles) EXPECT_GT(h, 0);
  EXPECT_EQ(xol_win_create(11, 0, 20, 640, 380), -1);
  EXPECT_EQ(xol_win_delete(handles[3]), 1);
  // With all other handles still taken, the one just deleted is the only one free, so the same
  // number has to come back.
  EXPECT_EQ(xol_win_create(11, 0, 20, 640, 380), handles[3]);
  EXPECT_EQ(xol_win_delete(99), 0);
}

TEST_F(Windows, OpeningSendsRedrawsCoveringTheWholeWorkArea) {
  int16_t h = open_window(100, 100, 200, 120);
  std::vector<env_message> redraws = of_type(messages(), msg_redraw);
  ASSERT_FALSE(redraws.empty());
  long area = 0;
  for (const env_message& m : redraws) {
    EXPECT_EQ(m[3], h);
    env_rect r{m[4], m[5], m[6], m[7]};
    EXPECT_EQ(env_intersect(r, work_area(h)), r);
    area += static_cast<long>(r.w) * r.h;
  }
  // The work area may arrive in several pieces, so their sizes are summed: 200 * 120 = 24000
  // pixels.
  EXPECT_EQ(area, 200L * 120);
  EXPECT_EQ(rect_list(h), (std::vector<env_rect>{{100, 100, 200, 120}}));
}

TEST_F(Windows, RectangleListsLeaveOutWhatLiesAbove) {
  int16_t a = open_window(100, 100, 200, 120);
  int16_t b = open_window(150, 150, 200, 120);
  messages();
  std::vector<env_rect> list = rect_list(a);
  EXPECT_FALSE(overlaps_any(list, outer_area(b)));
  // b's work area alone hides 150 by 70 pixels of a (columns 150 to 299, rows 150 to 219), and its
  // frame hides more. Areas are compared because the way the rest is split into rectangles is left
  // open.
  env_region expected{work_area(a)};
  env_region_subtract(expected, outer_area(b));
  EXPECT_EQ(area_of(list), env_region_area(expected));
  EXPECT_EQ(rect_list(b), (std::vector<env_rect>{work_area(b)}));
  // Equal areas would still allow two pieces to overlap while another spot is left out, so each
  // pair is checked once.
  for (size_t i = 0; i < list.size(); i++) {
    for (size_t j = i + 1; j < list.size(); j++) EXPECT_FALSE(env_meets(list[i], list[j]));
  }
}

TEST_F(Windows, TouchingEdgesDoNotMeet) {
  int16_t a = open_window(100, 100, 200, 120);
  // b's outer rectangle starts exactly where a's work area ends on the right.
  env_rect wa = work_area(a);
  // a's work area covers columns 100 to 299, so right() is 300. Starting b's work area at 301 puts
  // its one-pixel left border on column 300.
  int16_t b = open_window(wa.right() + 1, 100, 100, 50);
  EXPECT_EQ(outer_area(b).x, wa.right());
  EXPECT_EQ(rect_list(a), (std::vector<env_rect>{wa}));
}

TEST_F(Windows, ListsEndWithAnEmptyRectangle) {
  int16_t h = open_window(100, 100, 50, 50);
  int16_t x, y, w, hh;
  xol_win_get(h, xol_wf_first, &x, &y, &w, &hh);
  EXPECT_EQ(w, 50);
  // The environment remembers where the walk stands between calls. A window with nothing above has
  // one rectangle, so the second call already gives the zero size that ends a caller's loop.
  xol_win_get(h, xol_wf_next, &x, &y, &w, &hh);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(hh, 0);
}

TEST_F(Windows, ToppingRedrawsOnlyWhatWasCovered) {
  int16_t a = open_window(100, 100, 200, 120);
  int16_t b = open_window(150, 150, 200, 120);
  // Takes away the messages of the two openings, as b's redraws among them would fail the check
  // below that all are for a.
  messages();
  env_region covered = env_region_clip({outer_area(b)}, work_area(a));
  xol_win_set(a, xol_wf_top, 0, 0, 0, 0);
  int16_t top, owner, z1, z2;
  xol_win_get(0, xol_wf_top, &top, &owner, &z1, &z2);
  EXPECT_EQ(top, a);
  std::vector<env_message> redraws = of_type(messages(), msg_redraw);
  ASSERT_FALSE(redraws.empty());
  long area = 0;
  for (const env_message& m : redraws) {
    EXPECT_EQ(m[3], a);
    area += static_cast<long>(m[6]) * m[7];
  }
  EXPECT_EQ(area, env_region_area(covered));
  EXPECT_FALSE(overlaps_any(rect_list(b), outer_area(a)));
}

TEST_F(Windows, MovingRedrawsTheWindowAndWhatItUncovered) {
  int16_t a = open_window(100, 100, 200, 120);
  int16_t b = open_window(150, 150, 200, 120);
  messages();
  // Both must be worked out before the move, while b still lies over a.
  env_rect old_b = outer_area(b);
  env_region was_hidden = env_region_clip({old_b}, work_area(a));
  xol_win_set(b, xol_wf_outer, 400, 200, old_b.w, old_b.h);
  EXPECT_EQ(outer_area(b), (env_rect{400, 200, old_b.w, old_b.h}));
  std::vector<env_message> redraws = of_type(messages(), msg_redraw);
  long area_a = 0, area_b = 0;
  for (const env_message& m : redraws)
    (m[3] == a ? area_a : area_b) += static_cast<long>(m[6]) * m[7];
  // b now starts at column 400 and a's work area ends at 300, so this is empty and a gets back all
  // that was hidden.
  env_region still_hidden = env_region_clip({outer_area(b)}, work_area(a));
  EXPECT_EQ(area_a, env_region_area(was_hidden) - env_region_area(still_hidden));
  // The moved window is redrawn in full, not just where it is newly visible.
  EXPECT_EQ(area_b, env_region_area(env_region_clip({work_area(b)}, core->desk_area())));
}

TEST_F(Windows, ClosingRedrawsWhatWasBelowAndTheDesktop) {
  int16_t a = open_window(100, 100, 200, 120);
  int16_t b = open_window(150, 150, 200, 120);
  messages();
  env_rect ob = outer_area(b);
  env_region was_hidden = env_region_clip({ob}, work_area(a));
  EXPECT_EQ(xol_win_close(b), 1);
  std::vector<env_message> redraws = of_type(messages(), msg_redraw);
  long area = 0;
  for (const env_message& m : redraws) {
    EXPECT_EQ(m[3], a);
    area += static_cast<long>(m[6]) * m[7];
  }
  EXPECT_EQ(area, env_region_area(was_hidden));
  // The part of b that covered only the desktop shows the desktop again, not b's frame.
  const env_screen& s = core->screen();
  // A point just inside b's lower right corner, well clear of a. One pixel of four that is not
  // black is enough, so a desktop with some black dots passes too.
  int x = ob.right() - 2, y = ob.bottom() - 2;
  bool desktop_again = false;
  for (int dx = 0; dx < 4; dx++) desktop_again |= s.pixel(x - dx, y) != s.black();
  EXPECT_TRUE(desktop_again);
  EXPECT_EQ(core->top_window(), a);
  EXPECT_EQ(xol_win_close(b), 0);  // already closed
}

TEST_F(Windows, DesktopWorkAreaLiesBelowTheMenuBar) {
  int16_t x, y, w, h;
  EXPECT_EQ(xol_win_get(0, xol_wf_work, &x, &y, &w, &h), 1);
  EXPECT_EQ((env_rect{x, y, w, h}), (env_rect{0, env_menu_bar_h, 640, 400 - env_menu_bar_h}));
  int16_t top, owner, z1, z2;
  xol_win_get(0, xol_wf_top, &top, &owner, &z1, &z2);
  // No window is open, and 0 can't be mistaken for one because handles start above it.
  EXPECT_EQ(top, 0);
}

TEST_F(Windows, CalcGoesBothWays) {
  int16_t ox, oy, ow, oh, wx, wy, ww, wh;
  // Mode 0 goes from work area to outer rectangle and mode 1 back, so the round trip must return
  // the same numbers; any other mode, like the 5 below, is refused.
  xol_win_calc(0, 11, 100, 100, 152, 208, &ox, &oy, &ow, &oh);
  EXPECT_LT(ox, 100);
  EXPECT_LT(oy, 100 - 10);
  xol_win_calc(1, 11, ox, oy, ow, oh, &wx, &wy, &ww, &wh);
  EXPECT_EQ((env_rect{wx, wy, ww, wh}), (env_rect{100, 100, 152, 208}));
  EXPECT_EQ(xol_win_calc(5, 11, 0, 0, 1, 1, &wx, &wy, &ww, &wh), 0);
}

TEST_F(Windows, WindowsListTopFirstWithTitles) {
  int16_t a = open_window(100, 100, 50, 50, " One ");
  int16_t b = open_window(300, 100, 50, 50, " Two ");
  std::vector<env_window_info> ws = core->windows();
  ASSERT_EQ(ws.size(), 2u);
  // The window opened last lies on top and so comes first.
  EXPECT_EQ(ws[0].handle, b);
  EXPECT_EQ(ws[0].title, " Two ");
  EXPECT_EQ(ws[1].handle, a);
  EXPECT_EQ(ws[1].outer, outer_area(a));
}

}  // namespace
