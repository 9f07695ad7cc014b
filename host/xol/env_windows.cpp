// Windows: creating, opening, stacking, moving and closing them, and each window's list of
// visible rectangles. Handles run from 1 to env_max_windows; 0 is the desktop.
//
// Whenever the stack changes, every window's list is recomputed from the windows above it;
// what became visible that was not before is painted blank and sent to the window's owner as
// message 20, one message per rectangle (all of a window that was opened or moved).
#include <algorithm>

#include "host/xol/env_core.h"
#include "platform/abi/trap.h"

bool env_has_title_bar(int16_t kind) {
  return (kind & (xol_kind_title | xol_kind_close | xol_kind_move)) != 0;
}

namespace {

// Outer rectangle from work area (dir 0) or back (dir 1).
env_rect calc_rect(int dir, int16_t kind, const env_rect& r) {
  int top = env_has_title_bar(kind) ? env_title_h : 1;
  if (dir == 0) return {r.x - 1, r.y - top, r.w + 2, r.h + top + 1};
  return {r.x + 1, r.y + top, std::max(0, r.w - 2), std::max(0, r.h - top - 1)};
}

void rect_out(int16_t* out, const env_rect& r) {
  out[1] = static_cast<int16_t>(r.x);
  out[2] = static_cast<int16_t>(r.y);
  out[3] = static_cast<int16_t>(r.w);
  out[4] = static_cast<int16_t>(r.h);
}

}  // namespace

bool env_core::window_valid(int handle) const {
  return handle >= 1 && handle <= env_max_windows && windows_[handle].created;
}

env_rect env_core::work_of(const window& w) const { return calc_rect(1, w.kind, w.outer); }

void env_core::restack(int changed, const env_region& damage, bool changed_whole) {
  env_region old[env_max_windows + 1];
  for (int h = 1; h <= env_max_windows; h++) {
    old[h].swap(windows_[h].visible);
    windows_[h].next_rect = 0;
  }
  env_region above;
  for (int h : stack_) {
    window& w = windows_[h];
    w.visible.clear();
    env_rect work = env_intersect(work_of(w), desk_area());
    if (!work.empty()) w.visible.push_back(work);
    for (const env_rect& a : above) env_region_subtract(w.visible, a);
    above.push_back(w.outer);
  }
  env_region desk = env_region_clip(damage, desk_area());
  for (const env_rect& a : above) env_region_subtract(desk, a);
  draw_desktop(desk);
  draw_frames();
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    int h = *it;
    window& w = windows_[h];
    env_region exposed =
        (h == changed && changed_whole) ? w.visible : env_region_minus(w.visible, old[h]);
    for (const env_rect& r : exposed) {
      screen_.fill(r, screen_.white(), r);
      queue_message(w.owner, {msg_redraw, env_desktop_app, 0, static_cast<int16_t>(h),
                              static_cast<int16_t>(r.x), static_cast<int16_t>(r.y),
                              static_cast<int16_t>(r.w), static_cast<int16_t>(r.h)});
    }
  }
}

void env_core::redraw_all() {
  desk_.draw_menu_bar();
  for (int h = 1; h <= env_max_windows; h++) windows_[h].visible.clear();
  restack(0, {desk_area()}, false);
}

void env_core::close_window(int handle) {
  if (!window_valid(handle) || !windows_[handle].open) return;
  window& w = windows_[handle];
  w.open = false;
  std::erase(stack_, handle);
  restack(0, {w.outer}, false);
  w.visible.clear();
}

void env_core::top_window(int handle) {
  if (!window_valid(handle) || !windows_[handle].open || top_window() == handle) return;
  std::erase(stack_, handle);
  stack_.insert(stack_.begin(), handle);
  restack(handle, {}, false);
}

void env_core::move_window(int handle, const env_rect& outer) {
  window& w = windows_[handle];
  env_rect old = w.outer;
  w.outer = {outer.x, outer.y, std::max(0, outer.w), std::max(0, outer.h)};
  if (w.open) restack(handle, {old, w.outer}, true);
}

// 100: kind, largest outer rectangle -> handle, -1 when every handle is taken.
int16_t env_core::op_win_create(op_args& a) {
  for (int h = 1; h <= env_max_windows; h++) {
    window& w = windows_[h];
    if (w.created) continue;
    w = window{};
    w.created = true;
    w.kind = a.in[0];
    w.max = env_rect_from(&a.in[1]);
    w.outer = w.max;
    return static_cast<int16_t>(h);
  }
  return -1;
}

// 101: handle, outer rectangle: shown on top.
int16_t env_core::op_win_open(op_args& a) {
  int h = a.in[0];
  if (!window_valid(h) || windows_[h].open) return 0;
  window& w = windows_[h];
  env_rect r = env_rect_from(&a.in[1]);
  w.outer = {r.x, r.y, std::max(0, r.w), std::max(0, r.h)};
  w.open = true;
  stack_.insert(stack_.begin(), h);
  restack(h, {w.outer}, true);
  return 1;
}

// 102: handle: off the screen, still created.
int16_t env_core::op_win_close(op_args& a) {
  int h = a.in[0];
  if (!window_valid(h) || !windows_[h].open) return 0;
  close_window(h);
  return 1;
}

// 103: handle: freed (closed first if it is open).
int16_t env_core::op_win_delete(op_args& a) {
  int h = a.in[0];
  if (!window_valid(h)) return 0;
  close_window(h);
  windows_[h] = window{};
  return 1;
}

// 104: handle, field -> four words. Window 0 is the desktop.
int16_t env_core::op_win_get(op_args& a) {
  int h = a.in[0];
  int16_t field = a.in[1];
  if (field == xol_wf_top) {
    a.out[1] = static_cast<int16_t>(top_window());
    a.out[2] = top_window() != 0 ? windows_[top_window()].owner : 0;
    return 1;
  }
  if (h == 0) {
    if (field == xol_wf_work || field == xol_wf_outer) {
      rect_out(a.out, desk_area());
      return 1;
    }
    return 0;
  }
  if (!window_valid(h)) return 0;
  window& w = windows_[h];
  switch (field) {
    case xol_wf_work:
      rect_out(a.out, work_of(w));
      return 1;
    case xol_wf_outer:
      rect_out(a.out, w.outer);
      return 1;
    case xol_wf_first:
      w.next_rect = 0;
      [[fallthrough]];
    case xol_wf_next:
      if (w.next_rect < w.visible.size()) rect_out(a.out, w.visible[w.next_rect++]);
      return 1;
    default:
      return 0;
  }
}

// 105: handle, field, four words (addr_in[0] for the title).
int16_t env_core::op_win_set(op_args& a) {
  int h = a.in[0];
  if (!window_valid(h)) return 0;
  window& w = windows_[h];
  switch (a.in[1]) {
    case xol_wf_title:
      w.title = static_cast<const char*>(a.addr[0]);
      if (w.open) draw_frames();
      return 1;
    case xol_wf_outer:
      move_window(h, env_rect_from(&a.in[2]));
      return 1;
    case xol_wf_top:
      top_window(h);
      return w.open ? 1 : 0;
    default:
      return 0;
  }
}

// 108: 0 outer from work area, 1 work area from outer; kind; rectangle -> the other one.
int16_t env_core::op_win_calc(op_args& a) {
  int dir = a.in[0];
  if (dir != 0 && dir != 1) return 0;
  rect_out(a.out, calc_rect(dir, a.in[1], env_rect_from(&a.in[2])));
  return 1;
}
