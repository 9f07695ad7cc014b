// What the environment draws itself: the desktop, the menu bar and the windows' frames and
// title bars (the work areas are the owners' to draw).
#include <algorithm>

#include "host/xol/env_core.h"
#include "host/xol/env_font.h"
#include "host/xol/env_text.h"
#include "platform/abi/trap.h"

namespace {

constexpr int desktop_pattern = 4;

}  // namespace

void env_core::draw_desktop(const env_region& region) {
  uint8_t fg = screen_.planes() >= 4 ? screen_.colour(3) : screen_.black();
  for (const env_rect& r : region) {
    screen_.fill_pattern(desk_area(), desktop_pattern, fg, screen_.white(), r);
  }
}

env_rect env_core::title_bar_rect(int handle) const {
  if (!window_valid(handle)) return {};
  const window& w = windows_[handle];
  if (!env_has_title_bar(w.kind)) return {};
  return {w.outer.x + 1, w.outer.y + 1, w.outer.w - 2, env_title_h - 2};
}

env_rect env_core::close_box_rect(int handle) const {
  env_rect bar = title_bar_rect(handle);
  if (bar.empty() || !(windows_[handle].kind & xol_kind_close)) return {};
  return {bar.x, bar.y, std::min(bar.h, bar.w), bar.h};
}

void env_core::draw_frame(int handle, const env_rect& clip) {
  const window& w = windows_[handle];
  uint8_t black = screen_.black(), white = screen_.white();
  screen_.frame(w.outer, 1, black, clip);
  env_rect bar = title_bar_rect(handle);
  if (bar.empty()) return;
  bool top = top_window() == handle;
  screen_.fill_pattern(bar, top ? 3 : 0, black, white, clip);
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
  int room = (bar.right() - left) / env_font_w - 2;
  if (room <= 0 || title.empty()) return;
  if (static_cast<int>(title.size()) > room) title.resize(static_cast<size_t>(room));
  int tw = static_cast<int>(title.size()) * env_font_w;
  int tx = left + (bar.right() - left - tw) / 2;
  int ty = bar.y + (bar.h - env_font_h) / 2;
  screen_.fill({tx - env_font_w / 2, bar.y, tw + env_font_w, bar.h}, white, clip);
  screen_.text(tx, ty, title.c_str(), 80, black, white, env_intersect(clip, bar));
}

void env_core::draw_frames() {
  env_region above;
  for (int h : stack_) {
    env_region vis;
    env_rect outer = env_intersect(windows_[h].outer, desk_area());
    if (!outer.empty()) vis.push_back(outer);
    for (const env_rect& a : above) env_region_subtract(vis, a);
    env_region_subtract(vis, work_of(windows_[h]));
    for (const env_rect& r : vis) draw_frame(h, r);
    above.push_back(windows_[h].outer);
  }
}
