// The window routines the three tools share. A tool's tree root holds its window's work
// area while the window is open and the place it will open at while it is closed.
#include "calc/calc.h"
#include "clock/clock.h"
#include "platform/xol.h"
#include "shell/shell.h"
#include "spooler/spooler.h"

namespace {

// Title bar, close box and move bar.
constexpr int16_t win_kind = 11;

// Growing starts from this box and shrinking ends in it.
void small_box(int16_t* x, int16_t* y, int16_t* w, int16_t* h) {
  *x = static_cast<int16_t>(2 * char_w);
  *y = 0;
  *w = static_cast<int16_t>(4 * char_w);
  *h = char_h;
}

}  // namespace

void win_object_state(xol_object* tree, int16_t obj, int16_t state) {
  int16_t x, y;
  xol_origin(tree, obj, &x, &y);
  xol_set_state(tree, obj, 0, x, y, tree[obj].w, tree[obj].h, state, 1);
}

// Returns the handle, or -1 when no window could be created, in which case the tree is left
// unchanged.
int16_t win_open(xol_object* tree, const char* title) {
  int16_t h = xol_win_create(win_kind, desk_area[0], desk_area[1], desk_area[2], desk_area[3]);
  if (h == -1) return -1;
  xol_win_set_title(h, title);
  int16_t ox, oy, ow, oh;
  // The outer box is what gets aligned, so the work area is converted to it first and then
  // recalculated from the aligned box. Without the second conversion the root would keep the
  // unaligned place and objects would be drawn off the window's real work area.
  xol_win_calc(0, win_kind, tree[0].x, tree[0].y, tree[0].w, tree[0].h, &ox, &oy, &ow, &oh);
  ox = align_x(ox);
  oy = align_y(oy);
  xol_win_calc(1, win_kind, ox, oy, ow, oh, &tree[0].x, &tree[0].y, &tree[0].w, &tree[0].h);
  grow_effect(h, ox, oy, ow, oh);
  return h;
}

// Returns 1 only when a window was newly opened; another tool's menu item, a window merely brought
// to the top and a failed opening all give 0.
int16_t win_open_or_top(int16_t menu_id, int16_t tool_menu_id, int16_t* handle, xol_object* tree,
                        const char* title) {
  if (menu_id != tool_menu_id) return 0;
  if (*handle != 0) {
    xol_win_set(*handle, xol_wf_top, 0, 0, 0, 0);
    return 0;
  }
  *handle = win_open(tree, title);
  // A stored -1 would pass the non-zero test above as an open window on the next call.
  if (*handle == -1) {
    *handle = 0;
    return 0;
  }
  return 1;
}

void grow_effect(int16_t handle, int16_t x, int16_t y, int16_t w, int16_t h) {
  int16_t sx, sy, sw, sh;
  small_box(&sx, &sy, &sw, &sh);
  xol_pointer(xol_ptr_busy, nullptr);
  xol_effect_grow(sx, sy, sw, sh, x, y, w, h);
  xol_win_open(handle, x, y, w, h);
  xol_pointer(xol_ptr_arrow, nullptr);
}

void win_close(int16_t handle) {
  int16_t sx, sy, sw, sh;
  small_box(&sx, &sy, &sw, &sh);
  xol_pointer(xol_ptr_busy, nullptr);
  int16_t x, y, w, h;
  // The box must be read before the window closes, since the shrink effect starts from it.
  xol_win_get(handle, xol_wf_outer, &x, &y, &w, &h);
  xol_win_close(handle);
  xol_effect_shrink(sx, sy, sw, sh, x, y, w, h);
  xol_pointer(xol_ptr_arrow, nullptr);
}

xol_object* win_tree(int16_t handle) {
  if (handle == 0) return nullptr;  // 0 is the handle of a closed tool's window
  if (handle == calc_wh) return calc_tree;
  if (handle == clock_wh) return clock_tree;
  if (handle == spool_wh) return spool_tree;
  return nullptr;
}

void win_redraw(int16_t handle, int16_t start, int16_t depth, int16_t x, int16_t y, int16_t w,
                int16_t h) {
  xol_object* tree = win_tree(handle);
  if (tree == nullptr) return;
  xol_pointer(xol_ptr_hide, nullptr);
  int16_t r[4];
  xol_win_get(handle, xol_wf_first, &r[0], &r[1], &r[2], &r[3]);
  // An empty rectangle ends the window's list. rect_intersect overwrites r, which does no harm
  // because the next query refills it.
  while (r[2] != 0 && r[3] != 0) {
    if (rect_intersect(x, y, w, h, r) == 1) xol_draw(tree, start, depth, r[0], r[1], r[2], r[3]);
    xol_win_get(handle, xol_wf_next, &r[0], &r[1], &r[2], &r[3]);
  }
  xol_pointer(xol_ptr_show, nullptr);
}

// Shrinks rect to the overlap and returns 1 if there is any. Edges that only touch do not count: a
// clip at x 0, width 10, against a rect at x 10 gives left = right = 10 and returns 0. Even then
// rect is overwritten, possibly with negative sizes.
int16_t rect_intersect(int16_t clip_x, int16_t clip_y, int16_t clip_w, int16_t clip_h,
                       int16_t* rect) {
  int32_t left = clip_x > rect[0] ? clip_x : rect[0];
  int32_t top = clip_y > rect[1] ? clip_y : rect[1];
  int32_t clip_right = clip_x + clip_w, rect_right = rect[0] + rect[2];
  int32_t clip_bottom = clip_y + clip_h, rect_bottom = rect[1] + rect[3];
  int32_t right = clip_right < rect_right ? clip_right : rect_right;
  int32_t bottom = clip_bottom < rect_bottom ? clip_bottom : rect_bottom;
  rect[0] = static_cast<int16_t>(left);
  rect[1] = static_cast<int16_t>(top);
  rect[2] = static_cast<int16_t>(right - left);
  rect[3] = static_cast<int16_t>(bottom - top);
  return (left < right && top < bottom) ? 1 : 0;
}

// Moves to a multiple of 16: remainders 0 to 3 go down, 4 to 15 go up, so 35 becomes 32 and 36
// becomes 48.
int16_t align_x(int16_t x) {
  uint16_t u = static_cast<uint16_t>(x);
  uint16_t aligned = u & 0xFFF0;
  if (u & 0x000C) aligned = static_cast<uint16_t>(aligned + 16);
  return static_cast<int16_t>(aligned);
}

// Rounds down to an even row, also below zero: 7 becomes 6 and -3 becomes -4.
int16_t align_y(int16_t y) { return static_cast<int16_t>(static_cast<uint16_t>(y) & 0xFFFE); }
