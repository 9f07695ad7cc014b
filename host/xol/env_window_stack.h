// The window stack: the windows, their order on the screen, and each window's list of
// visible rectangles.
//
// It owns the windows (handles 1 to env_max_windows; 0 is the desktop), their kinds, places,
// titles and owners, the stacking order, each window's visible rectangles and the place of
// the accessory's walk through them. It paints what a change of the stack uncovers: the
// desktop pattern, the frames and title bars, and blank work areas, each of which the owner
// hears of as message 20 through the event queue.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/xol/env_geometry.h"
#include "host/xol/env_input.h"
#include "host/xol/env_op_args.h"
#include "host/xol/env_screen.h"

class env_event_queue;

constexpr int env_max_windows = 8;

struct env_window_info {
  int handle = 0;
  std::string title;
  env_rect outer, work;
};

// Where an open window lies, without its title.
struct env_window_frame {
  int handle = 0;
  env_rect outer, work;
};

class env_window_stack {
 public:
  env_window_stack(env_screen& screen, env_event_queue& events);
  env_window_stack(const env_window_stack&) = delete;
  env_window_stack& operator=(const env_window_stack&) = delete;

  bool valid(int handle) const {
    return handle >= 1 && handle <= env_max_windows && windows_[handle].created;
  }
  bool is_open(int handle) const { return valid(handle) && windows_[handle].open; }
  int top() const { return stack_.empty() ? 0 : stack_.front(); }
  // The open window under a point, the top one first; 0 for none.
  int at(int x, int y) const;
  // These take a valid handle.
  int16_t kind(int handle) const { return windows_[handle].kind; }
  int16_t owner(int handle) const { return windows_[handle].owner; }
  env_rect outer(int handle) const { return windows_[handle].outer; }
  env_rect work(int handle) const;
  // The title bar and the close box; empty for a window without them (or no window).
  env_rect title_bar_rect(int handle) const;
  env_rect close_box_rect(int handle) const;

  std::vector<env_window_info> windows() const;         // open windows, top first
  std::vector<env_window_frame> window_frames() const;  // the same, without the titles
  env_region visible_rects(int handle) const;

  // Changes of the stack; each recomputes the lists and paints and announces what it
  // uncovered.
  void close(int handle);
  void to_top(int handle);
  void move(int handle, const env_rect& outer);
  // Closes and frees every window of an application.
  void remove_owned_by(int16_t app);
  // The desktop and every frame painted again, and message 20 for every visible rectangle.
  void redraw_all();
  // Each window's visible part inside the area hears message 20 for it, its pixels left as
  // they are (put back after a menu or a dialog): its owner draws the same again.
  void expose(const env_rect& area);
  void draw_desktop(const env_region& region);

  // 100: kind, largest outer rectangle -> handle, -1 when every handle is taken.
  int16_t op_create(env_op_args& a);
  // 101: handle, outer rectangle: shown on top.
  int16_t op_open(env_op_args& a);
  // 102: handle: off the screen, still created.
  int16_t op_close(env_op_args& a);
  // 103: handle: freed (closed first if it is open).
  int16_t op_delete(env_op_args& a);
  // 104: handle, field -> four words. Window 0 is the desktop.
  int16_t op_get(env_op_args& a);
  // 105: handle, field, four words (addr_in[0] for the title).
  int16_t op_set(env_op_args& a);
  // 108: 0 outer from work area, 1 work area from outer; kind; rectangle -> the other one.
  static int16_t op_calc(env_op_args& a);

 private:
  struct window {
    bool created = false, open = false;
    int16_t kind = 0;
    int16_t owner = env_accessory_app;
    env_rect max, outer;
    const char* title = nullptr;
    env_region visible;  // parts of the work area not covered, clipped to the desk
    size_t next_rect = 0;
  };

  void restack(int changed, const env_region& damage, bool changed_whole);
  void draw_frame(int handle, const env_rect& clip);
  void draw_frames();

  env_screen& screen_;
  env_event_queue& events_;
  window windows_[env_max_windows + 1];
  std::vector<int> stack_;  // open windows, top first
};
