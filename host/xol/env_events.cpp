// Events: the accessory's event wait, the raw input the desktop handles itself, messages
// between applications, idle hooks and the front end's waits.
//
// Raw input is taken one event at a time and only until something the accessory waits for
// is pending, so that the rest (a button's release after a press) is left for the modal
// interaction the accessory may start next.
#include <algorithm>
#include <climits>
#include <cstring>

#include "host/xol/env_core.h"
#include "platform/abi/far.h"
#include "platform/abi/trap.h"

namespace {

constexpr size_t max_messages = 256;
constexpr size_t max_keys = 64;
constexpr size_t max_presses = 16;
constexpr int64_t idle_due_floor_us = 1000;

}  // namespace

void env_core::queue_message(int16_t to_app, const env_message& m,
                             std::shared_ptr<std::string> payload) {
  if (to_app != env_accessory_app) return desk_.deliver(to_app, m);
  if (messages_.size() >= max_messages) return;
  messages_.push_back({m, std::move(payload)});
}

void env_core::release_payload() {
  if (delivered_segment_ != 0) far_unmap(delivered_segment_);
  delivered_segment_ = 0;
  delivered_payload_.reset();
}

void env_core::run_idle_hooks() {
  int64_t now = clock_.now_us();
  for (auto& h : idle_hooks_) h.run(now);
}

int64_t env_core::idle_due_us() const {
  int64_t due = INT64_MAX;
  for (const auto& h : idle_hooks_) {
    if (h.next_due_us) due = std::min(due, h.next_due_us());
  }
  return due;
}

void env_core::present() {
  if (screen_.dirty().empty()) return;
  if (frontend_ != nullptr) frontend_->present(screen_, screen_.dirty());
  screen_.clear_dirty();
}

// The front end's wait, cut short when an idle hook falls due, which then runs; the front
// end's answer (false: no input will ever come again).
bool env_core::frontend_wait(int64_t deadline_us) {
  int64_t due = idle_due_us();
  if (due != INT64_MAX) {
    int64_t now = clock_.now_us();
    if (due <= now) {
      run_idle_hooks();
      // A hook that is due again at once is looked at again a little later, not in a spin.
      due = std::max(idle_due_us(), now + idle_due_floor_us);
    }
  }
  bool more = frontend_->wait(*this, std::min(deadline_us, due));
  if (due != INT64_MAX && clock_.now_us() >= due) run_idle_hooks();
  return more;
}

// The timer-0 loop has found nothing pending for a while: now and then the front end gets to
// look for input, and when the spinning gets nowhere the core rests briefly on it.
void env_core::spin_check() {
  spin_passes_ = 0;
  if (frontend_ == nullptr) return;
  if (!real_clock_) {  // a script's clock stands still while the accessory spins: no rest
    frontend_->poll(*this);
    return;
  }
  int64_t now = clock_.now_us();
  if (now - last_poll_us_ < config_.spin.poll_us) return;
  last_poll_us_ = now;
  frontend_->poll(*this);
  if (!raw_.empty() || posted_flag_.load(std::memory_order_relaxed)) {
    spin_since_us_ = -1;
    return;
  }
  if (spin_since_us_ < 0) spin_since_us_ = now;
  int64_t rest_after = config_.spin.rest_after_us;
  if (spin_progress_) {
    uint64_t progress = spin_progress_();
    if (progress != last_progress_) {
      last_progress_ = progress;
      spin_since_us_ = now;  // getting somewhere: no rest
      return;
    }
    rest_after = config_.spin.stalled_rest_after_us;
  }
  if (now - spin_since_us_ >= rest_after) frontend_wait(now + config_.spin.rest_us);
}

bool env_core::wait_input(int64_t deadline_us) {
  if (frontend_ == nullptr) {
    int64_t due = idle_due_us();
    int64_t until = std::min(deadline_us, due);
    if (until == INT64_MAX) return false;
    clock_.wait_until_us(until);
    if (clock_.now_us() >= due) run_idle_hooks();
    return true;
  }
  bool more = frontend_wait(deadline_us);
  if (posted_flag_.load(std::memory_order_acquire)) run_posted();
  if (!more && raw_.empty()) {
    dispatch_input({env_input_kind::quit});
    return false;
  }
  return true;
}

void env_core::apply_pointer(const env_input& ev) {
  switch (ev.kind) {
    case env_input_kind::move:
      ptr_x_ = ev.x;
      ptr_y_ = ev.y;
      break;
    case env_input_kind::button_down:
    case env_input_kind::button_up:
      ptr_x_ = ev.x;
      ptr_y_ = ev.y;
      buttons_ = ev.kind == env_input_kind::button_down ? (buttons_ | 1) : (buttons_ & ~1);
      shift_ = ev.shift;
      break;
    case env_input_kind::key:
      shift_ = ev.shift;
      break;
    case env_input_kind::quit:
      break;
  }
}

void env_core::dispatch_input(const env_input& ev) {
  apply_pointer(ev);
  switch (ev.kind) {
    case env_input_kind::key:
      queue_key(ev);
      break;
    case env_input_kind::button_down:
      desktop_press(ev);
      break;
    case env_input_kind::quit:
      quit_requested_ = true;
      if (quit_handler_) quit_handler_();
      break;
    default:
      break;
  }
}

void env_core::queue_key(const env_input& ev) {
  if (keys_.size() < max_keys) keys_.push_back({ev.key, ev.shift});
}

// A press that no modal interaction takes: the menu bar, a frame or title bar, or the work
// area of the window on top (the only press the accessory hears of).
void env_core::desktop_press(const env_input& ev) {
  if (ev.y < env_menu_bar_h) {
    std::vector<env_menu_info> ms = menus();
    for (size_t m = 0; m < ms.size(); m++) {
      if (ms[m].title_rect.contains(ev.x, ev.y)) return run_menu(static_cast<int>(m));
    }
    return;
  }
  for (int h : stack_) {
    window& w = windows_[h];
    if (!w.outer.contains(ev.x, ev.y)) continue;
    int16_t hw = static_cast<int16_t>(h);
    if (h != top_window()) return queue_message(w.owner, {msg_topped, 0, 0, hw, 0, 0, 0, 0});
    if (close_box_rect(h).contains(ev.x, ev.y)) {
      return queue_message(w.owner, {msg_closed, 0, 0, hw, 0, 0, 0, 0});
    }
    if (title_bar_rect(h).contains(ev.x, ev.y)) {
      if (w.kind & xol_kind_move) drag_window(h);
      return;
    }
    if (work_of(w).contains(ev.x, ev.y) && w.owner == env_accessory_app &&
        presses_.size() < max_presses) {
      presses_.push_back({ev.x, ev.y, ev.shift});
    }
    return;
  }
}

bool env_core::nothing_queued() const {
  return raw_.empty() && messages_.empty() && keys_.empty() && presses_.empty() &&
         screen_.dirty().empty();
}

bool env_core::nothing_pending() const {
  return nothing_queued() && delivered_segment_ == 0 &&
         !posted_flag_.load(std::memory_order_acquire);
}

bool env_core::hooks_due() const {
  return config_.spin.hooks_each_pass || spin_passes_ + 1 >= config_.spin.poll_passes;
}

void env_core::put_pointer(int16_t* out) const {
  out[1] = static_cast<int16_t>(ptr_x_);
  out[2] = static_cast<int16_t>(ptr_y_);
  out[3] = static_cast<int16_t>(buttons_);
  out[4] = static_cast<int16_t>(shift_);
}

// 25: mask, clicks, button mask and state, two mouse rectangles (not watched), timer; the
// message buffer -> event bits; x, y, buttons, shift, key word, clicks.
//
// The idle pass of printing comes millions of times a second, so it is answered first, in
// few steps: a timer of 0, nothing pending, nothing posted and no payload to let go. It
// answers exactly as event_wait would.
int16_t env_core::op_event_multi(op_args& a) {
  const bool timer_zero = a.in[14] == 0 && a.in[15] == 0 && (a.in[0] & xol_ev_timer);
  if (!timer_zero || !nothing_pending()) return event_wait(a, false);
  if (hooks_due() && !idle_hooks_.empty()) {
    run_idle_hooks();
    // A hook may have brought something (input, posted work) that the full wait answers.
    if (!nothing_pending()) return event_wait(a, true);
  }
  put_pointer(a.out);
  if (++spin_passes_ >= config_.spin.poll_passes) spin_check();
  return xol_ev_timer;
}

int16_t env_core::event_wait(op_args& a, bool hooks_ran) {
  if (delivered_segment_ != 0) release_payload();
  if (posted_flag_.load(std::memory_order_acquire)) run_posted();
  const int16_t mask = a.in[0];
  const uint32_t ms = static_cast<uint16_t>(a.in[14]) |
                      (static_cast<uint32_t>(static_cast<uint16_t>(a.in[15])) << 16);
  // On the idle passes of printing the hooks may wait for the front end's turn.
  const bool may_spin = ms == 0 && (mask & xol_ev_timer);
  const bool hooks_now = hooks_ran || !may_spin || hooks_due();
  if (!idle_hooks_.empty() && hooks_now && !hooks_ran) run_idle_hooks();
  int16_t* out = a.out;
  put_pointer(out);

  // The idle pass of printing: a timer of 0 and nothing else to do.
  if (may_spin && nothing_queued()) {
    if (++spin_passes_ >= config_.spin.poll_passes) spin_check();
    return xol_ev_timer;
  }
  spin_since_us_ = -1;
  if (!hooks_now && !idle_hooks_.empty()) run_idle_hooks();

  void* buf = a.addr[0];  // written with memcpy: any alignment will do
  const bool wants_press = (a.in[2] & 1) && (a.in[3] & 1);
  const int64_t deadline =
      (mask & xol_ev_timer) ? clock_.now_us() + static_cast<int64_t>(ms) * 1000 : INT64_MAX;
  auto deliverable = [&] {
    return ((mask & xol_ev_message) && buf != nullptr && !messages_.empty()) ||
           ((mask & xol_ev_key) && !keys_.empty()) ||
           ((mask & xol_ev_button) && wants_press && !presses_.empty());
  };
  for (;;) {
    while (!raw_.empty() && !deliverable()) {
      env_input ev = raw_.front();
      raw_.pop_front();
      dispatch_input(ev);
    }
    int16_t bits = 0;
    put_pointer(out);
    if ((mask & xol_ev_message) && buf != nullptr && !messages_.empty()) {
      env_queued_message m = std::move(messages_.front());
      messages_.pop_front();
      if (m.payload) {
        release_payload();
        delivered_payload_ = std::move(m.payload);
        delivered_segment_ = far_map(delivered_payload_->data(),
                                     static_cast<uint32_t>(delivered_payload_->size() + 1));
        m.words[4] = 0;
        m.words[5] = static_cast<int16_t>(delivered_segment_);
      }
      std::memcpy(buf, m.words.data(), sizeof m.words);
      bits |= xol_ev_message;
    }
    if ((mask & xol_ev_key) && !keys_.empty()) {
      out[5] = static_cast<int16_t>(keys_.front().key);
      out[4] = static_cast<int16_t>(keys_.front().shift);
      keys_.pop_front();
      bits |= xol_ev_key;
    }
    if (mask & xol_ev_button) {
      if (wants_press && !presses_.empty()) {
        const env_press_event& p = presses_.front();
        out[1] = static_cast<int16_t>(p.x);
        out[2] = static_cast<int16_t>(p.y);
        out[3] = 1;
        out[4] = static_cast<int16_t>(p.shift);
        out[6] = 1;
        presses_.pop_front();
        bits |= xol_ev_button;
      } else if (!wants_press && (a.in[2] & 1) && (buttons_ & 1) == (a.in[3] & 1)) {
        bits |= xol_ev_button;  // waiting for a release that has already happened
      }
    }
    if ((mask & xol_ev_timer) && clock_.now_us() >= deadline) bits |= xol_ev_timer;
    present();
    if (bits != 0) return bits;
    if (!raw_.empty()) continue;
    if (!wait_input(deadline)) {
      return (mask & xol_ev_timer) ? xol_ev_timer : 0;
    }
  }
}

// 12: receiver, length in bytes; the message. To the accessory itself it is queued; to
// another application it goes to that application's receiver at once.
int16_t env_core::op_send(op_args& a) {
  int16_t to = a.in[0];
  int length = a.in[1];
  const void* words = a.addr[0];
  if (words == nullptr || length <= 0 || !desk_.known(to)) return 0;
  env_message m{};
  std::memcpy(m.data(), words, static_cast<size_t>(std::min<int>(length, sizeof m)));
  size_t before = messages_.size();
  queue_message(to, m);
  return (to != env_accessory_app || messages_.size() > before) ? 1 : 0;
}

// 24: milliseconds, low word and high word.
int16_t env_core::op_wait_ms(op_args& a) {
  uint32_t ms = static_cast<uint16_t>(a.in[0]) |
                (static_cast<uint32_t>(static_cast<uint16_t>(a.in[1])) << 16);
  present();
  if (ms > 0) clock_.wait_until_us(clock_.now_us() + static_cast<int64_t>(ms) * 1000);
  return 1;
}
