// The front's set-up, the front end, the bell and what scripts and tests inspect; what the
// front owns is listed at the class in env_core.h.
#include "host/xol/env_core.h"

// The parts are built in the order the class declares them, so screen_ exists before desk_,
// events_ and windows_ take it.
env_core::env_core(host_clock& clock, env_config config)
    : clock_(clock),
      effects_(config.effects),
      screen_(config.width, config.height, config.planes),
      desk_(screen_),
      events_(*this, clock, config.spin, screen_, desk_, *this),
      windows_(screen_, events_) {
  windows_.draw_desktop({desk_area()});
  desk_.draw_menu_bar();
}

env_core::~env_core() {
  if (installed_ == this) installed_ = nullptr;  // nobody serves the trap once this core is gone
}

void env_core::set_frontend(env_frontend* frontend) {
  events_.set_frontend(frontend);
  screen_.mark(screen_.bounds());
  // The pointer's form and hiding may have changed before this front end came, so it is told the
  // present state.
  if (frontend != nullptr) frontend->pointer(pointer_form_, hide_depth_ == 0);
}

void env_core::ring_bell() {
  bells_++;
  if (events_.frontend() != nullptr) events_.frontend()->bell();
}

void env_core::set_status_source(std::function<std::string()> source) {
  status_source_ = std::move(source);
  // One hook serves every later source, since refresh_status asks whichever is set now.
  if (status_hook_ == 0) {
    status_hook_ = add_idle_hook(
        [this](int64_t now_us) {
          // The hook can run at any event wait, so the due time keeps the source from being asked
          // each time.
          if (now_us < status_due_us_) return;
          status_due_us_ = now_us + status_check_us;
          refresh_status();
        },
        [this] { return status_due_us_; });
  }
  refresh_status();
  status_due_us_ = clock_.now_us() + status_check_us;
}

void env_core::refresh_status() {
  desk_.set_status(status_source_ ? status_source_() : std::string());
}

void env_core::redraw_all() {
  desk_.draw_menu_bar();
  windows_.redraw_all();
}

env_point env_core::close_box_point(int handle) const {
  env_rect r = windows_.close_box_rect(handle);
  return {r.x + r.w / 2, r.y + r.h / 2};
}

env_point env_core::title_point(int handle) const {
  env_rect r = windows_.title_bar_rect(handle);
  env_rect c = windows_.close_box_rect(handle);
  // Without a close box the whole bar counts. A bar from x 100 to 300 whose box ends at 116 gives
  // 208.
  int left = c.empty() ? r.x : c.right();
  return {left + (r.right() - left) / 2, r.y + r.h / 2};
}
