// The window stack: creating, opening, stacking, moving and closing windows, each window's
// list of visible rectangles, and what the environment draws of them itself (the desktop
// between them, frames and title bars; the work areas are the owners' to draw).
//
// Whenever the stack changes, every window's list is recomputed from the windows above it;
// what became visible that was not before is painted blank and sent to the window's owner as
// message 20, one message per rectangle (all of a window that was opened or moved).
#include "host/xol/env_window_stack.h"

#include <algorithm>

#include "host/xol/env_event_queue.h"
#include "host/xol/env_font.h"
#include "host/xol/env_layout.h"
#include "host/xol/env_text.h"
#include "platform/abi/trap.h"

bool env_has_title_bar(int16_t kind) {
  return (kind & (xol_kind_title | xol_kind_close | xol_kind_move)) != 0;
}

namespace {

constexpr int desktop_pattern = 4;

// The desktop's dots are colour 3, or black on fewer planes.
uint8_t desktop_dots(const env_screen& screen) {
  return screen.planes() >= 4 ? screen.colour(3) : screen.black();
}

// Outer rectangle from work area (dir 0) or back (dir 1).
env_rect calc_rect(int dir, int16_t kind, const env_rect& r) {
  // The top edge takes env_title_h with a title bar, otherwise 1 pixel like the other sides.
  // Without a bar, work area 10,10,100,50 gives outer 9,9,102,52, and dir 1 turns that back.
  int top = env_has_title_bar(kind) ? env_title_h : 1;
  if (dir == 0) return {r.x - 1, r.y - top, r.w + 2, r.h + top + 1};
  return {r.x + 1, r.y + top, std::max(0, r.w - 2), std::max(0, r.h - top - 1)};
}

// Word 0 is left alone: the trap stores the operation's result there.
void rect_out(int16_t* out, const env_rect& r) {
  out[1] = static_cast<int16_t>(r.x);
  out[2] = static_cast<int16_t>(r.y);
  out[3] = static_cast<int16_t>(r.w);
  out[4] = static_cast<int16_t>(r.h);
}

}  // namespace

env_window_stack::env_window_stack(env_screen& screen, env_event_queue& events)
    : screen_(screen), events_(events) {}

int env_window_stack::at(int x, int y) const {
  for (int h : stack_) {
    if (windows_[h].outer.contains(x, y)) return h;
  }
  return 0;
}

env_rect env_window_stack::work(int handle) const {
  const window& w = windows_[handle];
  return calc_rect(1, w.kind, w.outer);
}

env_rect env_window_stack::title_bar_rect(int handle) const {
  if (!valid(handle)) return {};
  const window& w = windows_[handle];
  if (!env_has_title_bar(w.kind)) return {};
  // One pixel inside the outer edge; the height leaves a row above the work area for the line
  // draw_frame puts under the bar.
  return {w.outer.x + 1, w.outer.y + 1, w.outer.w - 2, env_title_h - 2};
}

env_rect env_window_stack::close_box_rect(int handle) const {
  env_rect bar = title_bar_rect(handle);
  if (bar.empty() || !(windows_[handle].kind & xol_kind_close)) return {};
  return {bar.x, bar.y, std::min(bar.h, bar.w), bar.h};
}

std::vector<env_window_info> env_window_stack::windows() const {
  std::vector<env_window_info> out;
  for (int h : stack_) out.push_back({h, env_bounded(windows_[h].title, 80), outer(h), work(h)});
  return out;
}

std::vector<env_window_frame> env_window_stack::window_frames() const {
  std::vector<env_window_frame> out;
  for (int h : stack_) out.push_back({h, outer(h), work(h)});
  return out;
}

env_region env_window_stack::visible_rects(int handle) const {
  if (!valid(handle)) return {};
  return windows_[handle].visible;
}

// Callers change stack_ and the outer rectangles first, since the new lists come from those alone.
// damage is where bare desktop may need painting; changed_whole makes the changed window redraw
// completely, not just where it was uncovered.
void env_window_stack::restack(int changed, const env_region& damage, bool changed_whole) {
  const env_rect desk_area = env_desk_area(screen_);
  env_region old[env_max_windows + 1];
  for (int h = 1; h <= env_max_windows; h++) {
    // The swap keeps the old list for the comparison below and leaves the window's own empty, so a
    // window not in stack_ ends with none. A place in the old list means nothing in the new one,
    // so the accessory's walk starts over.
    old[h].swap(windows_[h].visible);
    windows_[h].next_rect = 0;
  }
  // Gathers outer rectangles from the top down, so each window loses only what lies over it. After
  // the loop it holds every open window, which is what the desktop must leave out.
  env_region above;
  for (int h : stack_) {
    window& w = windows_[h];
    w.visible.clear();
    env_rect area = env_intersect(work(h), desk_area);
    if (!area.empty()) w.visible.push_back(area);
    for (const env_rect& a : above) env_region_subtract(w.visible, a);
    above.push_back(w.outer);
  }
  env_region desk = env_region_clip(damage, desk_area);
  for (const env_rect& a : above) env_region_subtract(desk, a);
  draw_desktop(desk);
  draw_frames();
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    int h = *it;
    window& w = windows_[h];
    // A window 100 wide with only its left 40 visible before hears just of the other 60 when
    // raised. An opened or moved one takes its whole list, as its old pixels are not at the new
    // place.
    env_region exposed =
        (h == changed && changed_whole) ? w.visible : env_region_minus(w.visible, old[h]);
    for (const env_rect& r : exposed) {
      // Blanked before the message goes out, so the owner draws on white.
      screen_.fill(r, screen_.white(), r);
      events_.send(w.owner, {msg_redraw, env_desktop_app, 0, static_cast<int16_t>(h),
                             static_cast<int16_t>(r.x), static_cast<int16_t>(r.y),
                             static_cast<int16_t>(r.w), static_cast<int16_t>(r.h)});
    }
  }
}

// Neither the lists nor next_rect change here, so an accessory's walk through the rectangles keeps
// its place.
void env_window_stack::expose(const env_rect& area) {
  for (int h : stack_) {
    const window& w = windows_[h];
    for (const env_rect& v : w.visible) {
      env_rect r = env_intersect(v, area);
      if (r.empty()) continue;
      events_.send(w.owner, {msg_redraw, env_desktop_app, 0, static_cast<int16_t>(h),
                             static_cast<int16_t>(r.x), static_cast<int16_t>(r.y),
                             static_cast<int16_t>(r.w), static_cast<int16_t>(r.h)});
    }
  }
}

void env_window_stack::redraw_all() {
  // With the old lists empty, restack finds every visible rectangle new, so all are blanked and
  // announced. Handle 0 matches no window in the stack.
  for (int h = 1; h <= env_max_windows; h++) windows_[h].visible.clear();
  restack(0, {env_desk_area(screen_)}, false);
}

void env_window_stack::close(int handle) {
  if (!is_open(handle)) return;
  window& w = windows_[handle];
  w.open = false;
  // Must come before restack, or the closed window would still cover those below it.
  std::erase(stack_, handle);
  restack(0, {w.outer}, false);
  w.visible.clear();
}

void env_window_stack::to_top(int handle) {
  if (!is_open(handle) || top() == handle) return;
  std::erase(stack_, handle);
  stack_.insert(stack_.begin(), handle);
  // Raising a window uncovers no desktop, so there is no damage, and only its formerly covered
  // parts are redrawn.
  restack(handle, {}, false);
}

// Needs a valid handle. A closed window just takes the new rectangle; for an open one the old
// place is damage too, since desktop may show there.
void env_window_stack::move(int handle, const env_rect& outer) {
  window& w = windows_[handle];
  env_rect old = w.outer;
  w.outer = {outer.x, outer.y, std::max(0, outer.w), std::max(0, outer.h)};
  if (w.open) restack(handle, {old, w.outer}, true);
}

void env_window_stack::remove_owned_by(int16_t app) {
  for (int h = 1; h <= env_max_windows; h++) {
    if (!windows_[h].created || windows_[h].owner != app) continue;
    // Before the slot is reset, because close does nothing once the created and open marks are
    // gone.
    close(h);
    windows_[h] = window{};
  }
}

void env_window_stack::draw_desktop(const env_region& region) {
  const env_rect desk_area = env_desk_area(screen_);
  for (const env_rect& r : region) {
    // The pattern is laid over the whole desk area each time and r only clips it, so the way the
    // damage is split does not shift the dots.
    screen_.fill_pattern(desk_area, desktop_pattern, desktop_dots(screen_), screen_.white(), r);
  }
}

// Draws the complete frame and bar on each call and leaves it to clip to keep to one visible
// piece. Later steps paint over earlier ones: pattern, close box, then the title on its blank
// strip.
void env_window_stack::draw_frame(int handle, const env_rect& clip) {
  const window& w = windows_[handle];
  uint8_t black = screen_.black(), white = screen_.white();
  screen_.frame(w.outer, 1, black, clip);
  env_rect bar = title_bar_rect(handle);
  if (bar.empty()) return;
  bool is_top = top() == handle;
  // The bar's pattern depends on being on top, so a change of the top window must also repaint the
  // bar of the one that was there before.
  screen_.fill_pattern(bar, is_top ? 3 : 0, black, white, clip);
  screen_.fill({bar.x, bar.bottom(), bar.w, 1}, black, clip);
  env_rect box = close_box_rect(handle);
  int left = bar.x;
  if (!box.empty()) {
    screen_.fill(box, white, clip);
    screen_.fill({box.right(), box.y, 1, box.h}, black, clip);
    screen_.frame({box.x + box.w / 2 - 5, box.y + box.h / 2 - 5, 10, 10}, 1, black, clip);
    left = box.right() + 1;
  }
  std::string title = env_bounded(w.title, 80);
  // Two characters' width stays free for the blank strip's margins. With 160 pixels left and a
  // font 8 wide, room is 18; a title of 10 then starts 40 pixels in, on a strip 88 wide.
  int room = (bar.right() - left) / env_font_w - 2;
  if (room <= 0 || title.empty()) return;
  if (static_cast<int>(title.size()) > room) title.resize(static_cast<size_t>(room));
  int tw = static_cast<int>(title.size()) * env_font_w;
  int tx = left + (bar.right() - left - tw) / 2;
  int ty = bar.y + (bar.h - env_font_h) / 2;
  screen_.fill({tx - env_font_w / 2, bar.y, tw + env_font_w, bar.h}, white, clip);
  screen_.text(tx, ty, title.c_str(), 80, black, white, env_intersect(clip, bar));
}

// A window's share is its outer rectangle less the windows above and its own work area, so the
// owner's drawing is untouched. The visible lists are not used or changed.
void env_window_stack::draw_frames() {
  const env_rect desk_area = env_desk_area(screen_);
  env_region above;
  for (int h : stack_) {
    env_region vis;
    env_rect outer = env_intersect(windows_[h].outer, desk_area);
    if (!outer.empty()) vis.push_back(outer);
    for (const env_rect& a : above) env_region_subtract(vis, a);
    env_region_subtract(vis, work(h));
    for (const env_rect& r : vis) draw_frame(h, r);
    above.push_back(windows_[h].outer);
  }
}

// Hands out the lowest free handle. The reset slot has the default owner, env_accessory_app, and
// the window stays out of stack_ until op_open.
int16_t env_window_stack::op_create(env_op_args& a) {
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

int16_t env_window_stack::op_open(env_op_args& a) {
  int h = a.in[0];
  if (!valid(h) || windows_[h].open) return 0;
  window& w = windows_[h];
  env_rect r = env_rect_from(&a.in[1]);
  // Negative sizes become 0, so the window opens but has no visible rectangles.
  w.outer = {r.x, r.y, std::max(0, r.w), std::max(0, r.h)};
  w.open = true;
  stack_.insert(stack_.begin(), h);
  restack(h, {w.outer}, true);
  return 1;
}

int16_t env_window_stack::op_close(env_op_args& a) {
  int h = a.in[0];
  if (!is_open(h)) return 0;
  close(h);
  return 1;
}

int16_t env_window_stack::op_delete(env_op_args& a) {
  int h = a.in[0];
  if (!valid(h)) return 0;
  // Does nothing for a window already closed; the reset then frees the handle for op_create to
  // give out again.
  close(h);
  windows_[h] = window{};
  return 1;
}

int16_t env_window_stack::op_get(env_op_args& a) {
  int h = a.in[0];
  int16_t field = a.in[1];
  // Answered before the handle is checked, so in[0] does not matter here.
  if (field == xol_wf_top) {
    a.out[1] = static_cast<int16_t>(top());
    a.out[2] = top() != 0 ? windows_[top()].owner : 0;
    return 1;
  }
  if (h == 0) {
    if (field == xol_wf_work || field == xol_wf_outer) {
      rect_out(a.out, env_desk_area(screen_));
      return 1;
    }
    return 0;
  }
  if (!valid(h)) return 0;
  window& w = windows_[h];
  switch (field) {
    case xol_wf_work:
      rect_out(a.out, work(h));
      return 1;
    case xol_wf_outer:
      rect_out(a.out, w.outer);
      return 1;
    case xol_wf_first:
      w.next_rect = 0;
      [[fallthrough]];
    case xol_wf_next:
      // Past the last rectangle the result is still 1, but the four words stay at the 0 the trap
      // filled them with; a width of 0 marks the end.
      if (w.next_rect < w.visible.size()) rect_out(a.out, w.visible[w.next_rect++]);
      return 1;
    default:
      return 0;
  }
}

int16_t env_window_stack::op_set(env_op_args& a) {
  int h = a.in[0];
  if (!valid(h)) return 0;
  window& w = windows_[h];
  switch (a.in[1]) {
    case xol_wf_title:
      // Only the pointer is kept, so the accessory's text must stay in place while the window has
      // it. It is read again at each drawing, and null counts as no title.
      w.title = static_cast<const char*>(a.addr[0]);
      if (w.open) draw_frames();
      return 1;
    case xol_wf_outer:
      move(h, env_rect_from(&a.in[2]));
      return 1;
    case xol_wf_top:
      // Has no effect on a closed window, which answers 0; one already on top answers 1 with
      // nothing repainted.
      to_top(h);
      return w.open ? 1 : 0;
    default:
      return 0;
  }
}

// Works from the kind alone, so no window need exist. Another direction answers 0 and writes no
// rectangle.
int16_t env_window_stack::op_calc(env_op_args& a) {
  int dir = a.in[0];
  if (dir != 0 && dir != 1) return 0;
  rect_out(a.out, calc_rect(dir, a.in[1], env_rect_from(&a.in[2])));
  return 1;
}

// Uses the same pattern and colours as draw_desktop, so both must change together.
uint8_t env_desktop_pixel(const env_screen& screen, int x, int y) {
  return env_screen::pattern_pixel(desktop_pattern, x, y, desktop_dots(screen), screen.white());
}
