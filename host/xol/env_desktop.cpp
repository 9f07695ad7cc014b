// What the environment draws itself: the desktop, the menu bar and the windows' frames and
// title bars (the work areas are the owners' to draw).
#include <algorithm>

#include "host/xol/env_core.h"
#include "host/xol/env_font.h"
#include "host/xol/env_text.h"
#include "platform/abi/trap.h"

namespace {

// clang-format off
const char* const menu_titles[] = {" Desk ", " File "};
const char* const file_entries[] = {"  Print File...  ", "  Close Accessories  ", "  Quit"};
// clang-format on

constexpr int desktop_pattern = 4;
constexpr int entry_h = env_font_h;

}  // namespace

std::vector<env_menu_info> env_core::menus() const {
  std::vector<env_menu_info> out(2);
  int x = 8;
  for (int m = 0; m < 2; m++) {
    out[m].title = menu_titles[m];
    int w = static_cast<int>(out[m].title.size()) * env_font_w;
    out[m].title_rect = {x, 0, w, env_menu_bar_h - 1};
    x += w;
  }
  for (const desk_entry& d : desk_) out[0].entries.push_back(d.text);
  for (const char* e : file_entries) out[1].entries.push_back(e);
  for (env_menu_info& m : out) {
    size_t chars = 0;
    for (const std::string& e : m.entries) chars = std::max(chars, e.size());
    int w = std::max(m.title_rect.w, static_cast<int>(chars) * env_font_w + 2 * env_font_w);
    for (size_t e = 0; e < m.entries.size(); e++) {
      m.entry_rects.push_back(
          {m.title_rect.x + 1, env_menu_bar_h + 1 + static_cast<int>(e) * entry_h, w, entry_h});
    }
  }
  return out;
}

void env_core::draw_menu_bar() {
  env_rect bar{0, 0, screen_.width(), env_menu_bar_h};
  screen_.fill(bar, screen_.white(), bar);
  screen_.fill({0, env_menu_bar_h - 1, screen_.width(), 1}, screen_.black(), bar);
  for (const env_menu_info& m : menus()) {
    const env_rect& t = m.title_rect;
    screen_.text(t.x, t.y + (t.h - env_font_h) / 2, m.title.c_str(), 40, screen_.black(), -1, bar);
  }
}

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
