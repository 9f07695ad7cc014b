// The core's set-up, its applications, posted work, raw input and inspection.
#include "host/xol/env_core.h"

#include "host/xol/env_text.h"

env_core::env_core(host_clock& clock, env_config config)
    : clock_(clock),
      real_clock_(!clock.is_virtual()),
      config_(config),
      screen_(config.width, config.height, config.planes),
      desk_(screen_) {
  draw_desktop({desk_area()});
  desk_.draw_menu_bar();
}

env_core::~env_core() {
  release_payload();
  if (installed_ == this) installed_ = nullptr;  // nobody serves the trap once this core is gone
}

void env_core::set_frontend(env_frontend* frontend) {
  frontend_ = frontend;
  screen_.mark(screen_.bounds());
  if (frontend_ != nullptr) frontend_->pointer(pointer_form_, hide_depth_ == 0);
}

int env_core::add_idle_hook(std::function<void(int64_t)> hook,
                            std::function<int64_t()> next_due_us) {
  idle_hooks_.push_back({next_hook_id_, std::move(hook), std::move(next_due_us)});
  return next_hook_id_++;
}

void env_core::remove_idle_hook(int id) {
  std::erase_if(idle_hooks_, [id](const idle_hook& h) { return h.id == id; });
}

bool env_core::post_message(int16_t from_app, const env_message& message,
                            std::string_view payload) {
  if (!desk_.known(from_app)) return false;
  env_message m = message;
  m[1] = from_app;
  std::shared_ptr<std::string> copy;
  if (!payload.empty()) {
    std::string_view name = payload.substr(0, payload.find('\0'));
    if (name.size() > 0x7FFF) return false;
    copy = std::make_shared<std::string>(name);
    m[3] = static_cast<int16_t>(name.size());
    m[4] = m[5] = 0;
  }
  size_t before = messages_.size();
  queue_message(env_accessory_app, m, std::move(copy));
  return messages_.size() > before;
}

void env_core::post(std::function<void(env_core&)> work) {
  {
    std::lock_guard<std::mutex> lock(posted_mutex_);
    posted_.push_back(std::move(work));
  }
  posted_flag_.store(true, std::memory_order_release);
  if (frontend_ != nullptr) frontend_->wake();
}

void env_core::run_posted() {
  std::vector<std::function<void(env_core&)>> work;
  {
    std::lock_guard<std::mutex> lock(posted_mutex_);
    work.swap(posted_);
    posted_flag_.store(false, std::memory_order_relaxed);
  }
  for (auto& w : work) w(*this);
}

void env_core::input_key(uint16_t key, uint16_t shift) {
  raw_.push_back({env_input_kind::key, ptr_x_, ptr_y_, key, shift});
}

void env_core::input_move(int x, int y) { raw_.push_back({env_input_kind::move, x, y, 0, 0}); }

void env_core::input_button(bool down, int x, int y) {
  raw_.push_back({down ? env_input_kind::button_down : env_input_kind::button_up, x, y, 0, shift_});
}

void env_core::input_button(bool down, int x, int y, uint16_t shift) {
  raw_.push_back({down ? env_input_kind::button_down : env_input_kind::button_up, x, y, 0, shift});
}

void env_core::input_quit() { raw_.push_back({env_input_kind::quit, 0, 0, 0, 0}); }

void env_core::feed_click(int x, int y, uint16_t shift) {
  raw_.push_back({env_input_kind::move, x, y, 0, shift});
  raw_.push_back({env_input_kind::button_down, x, y, 0, shift});
  raw_.push_back({env_input_kind::button_up, x, y, 0, shift});
}

void env_core::feed_drag(int x1, int y1, int x2, int y2) {
  raw_.push_back({env_input_kind::move, x1, y1, 0, 0});
  raw_.push_back({env_input_kind::button_down, x1, y1, 0, 0});
  raw_.push_back({env_input_kind::move, (x1 + x2) / 2, (y1 + y2) / 2, 0, 0});
  raw_.push_back({env_input_kind::move, x2, y2, 0, 0});
  raw_.push_back({env_input_kind::button_up, x2, y2, 0, 0});
}

bool env_core::choose_menu(std::string_view text) {
  std::string want = env_trim(text);
  for (const env_menu_info& m : menus()) {
    for (size_t e = 0; e < m.entries.size(); e++) {
      if (env_trim(m.entries[e]) != want) continue;
      env_rect t = m.title_rect, r = m.entry_rects[e];
      feed_click(t.x + t.w / 2, t.y + t.h / 2);
      feed_click(r.x + r.w / 2, r.y + r.h / 2);
      return true;
    }
  }
  return false;
}

void env_core::ring_bell() {
  bells_++;
  if (frontend_ != nullptr) frontend_->bell();
}

std::vector<env_window_info> env_core::windows() const {
  std::vector<env_window_info> out;
  for (int h : stack_) {
    const window& w = windows_[h];
    out.push_back({h, env_bounded(w.title, 80), w.outer, work_of(w)});
  }
  return out;
}

std::vector<env_window_frame> env_core::window_frames() const {
  std::vector<env_window_frame> out;
  for (int h : stack_) out.push_back({h, windows_[h].outer, work_of(windows_[h])});
  return out;
}

env_region env_core::visible_rects(int handle) const {
  if (!window_valid(handle)) return {};
  return windows_[handle].visible;
}

env_point env_core::close_box_point(int handle) const {
  env_rect r = close_box_rect(handle);
  return {r.x + r.w / 2, r.y + r.h / 2};
}

env_point env_core::title_point(int handle) const {
  env_rect r = title_bar_rect(handle);
  env_rect c = close_box_rect(handle);
  int left = c.empty() ? r.x : c.right();
  return {left + (r.right() - left) / 2, r.y + r.h / 2};
}

std::vector<env_message> env_core::pending_messages() const {
  std::vector<env_message> out;
  for (const env_queued_message& m : messages_) out.push_back(m.words);
  return out;
}
