// The event queue: the raw input a front end hands over, the keys, presses and messages
// waiting for the accessory, the work other threads post, and the accessory's event wait
// with its spin policy; the modal loop takes its input from here too.
//
// It owns the raw input, the pointer's state, the queues of keys, presses and messages, the
// far segment of the payload last delivered, the posted work and its lock, the idle hooks,
// the spin policy's state and the count of modal interactions running. It talks to the front
// end (waits, polls, presents the screen) and hands the desktop what it takes itself: a press
// outside the accessory's work area, the desktop's own keys, and a quit request.
//
// Raw input is taken one event at a time and only until something the accessory waits for
// is pending, so that the rest (a button's release after a press) is left for the modal
// interaction the accessory may start next.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/clock/clock.h"
#include "host/xol/env_frontend.h"
#include "host/xol/env_idle_hooks.h"
#include "host/xol/env_input.h"
#include "host/xol/env_op_args.h"
#include "host/xol/env_posted.h"
#include "host/xol/env_screen.h"
#include "host/xol/env_spin.h"
#include "platform/abi/trap.h"

class env_core;
class env_desk;
class env_modal;

// What the event queue hands on to the desktop.
class env_desktop_input {
 public:
  // A press the accessory's event wait does not take as its own: the menu bar, a frame, a
  // title bar, a window below the top one (the work area of the top window comes back as
  // queue_press).
  virtual void desktop_press(const env_input& ev) = 0;
  // A key outside any modal interaction, before the accessory hears of it; true when the
  // desktop took it as its own (F10, F6, Ctrl+Q, Ctrl+C, Ctrl+V, Ctrl+W).
  virtual bool desktop_key(const env_input& ev) = 0;
  // A quit from the front end, or a front end that will never give input again; ask: a
  // person's quit (the window closed, Ctrl-C), which may be asked about first.
  virtual void quit(bool ask) = 0;

 protected:
  ~env_desktop_input() = default;
};

// The payload of the message last delivered (message 100's file name), readable by the
// accessory through a far segment until its next event wait.
class env_far_payload {
 public:
  env_far_payload() = default;
  env_far_payload(const env_far_payload&) = delete;
  env_far_payload& operator=(const env_far_payload&) = delete;
  ~env_far_payload() { release(); }

  bool held() const { return segment_ != 0; }
  // Lets the one before go; the segment that holds the text and its zero byte.
  uint16_t hold(std::shared_ptr<std::string> payload);
  void release();

 private:
  std::shared_ptr<std::string> payload_;
  uint16_t segment_ = 0;
};

class env_event_queue {
 public:
  // core is what the front end and posted work are handed.
  env_event_queue(env_core& core, host_clock& clock, const env_spin_policy& spin,
                  env_screen& screen, env_desk& desk, env_desktop_input& desktop);
  env_event_queue(const env_event_queue&) = delete;
  env_event_queue& operator=(const env_event_queue&) = delete;

  void set_frontend(env_frontend* frontend) { frontend_ = frontend; }
  env_frontend* frontend() const { return frontend_; }
  int add_idle_hook(std::function<void(int64_t)> hook, std::function<int64_t()> next_due_us) {
    return hooks_.add(std::move(hook), std::move(next_due_us));
  }
  void remove_idle_hook(int id) { hooks_.remove(id); }
  void set_hooks_each_pass(bool on) { spin_.set_hooks_each_pass(on); }
  void set_spin_poll_passes(uint32_t passes) { spin_.set_poll_passes(passes); }
  void set_spin_progress(std::function<uint64_t()> progress) {
    spin_.set_progress(std::move(progress));
  }

  // Raw input, queued in order.
  void input(const env_input& ev) {
    raw_.push_back(ev);
    quiet_ = false;
  }
  void input_key(uint16_t key, uint16_t shift) {
    input({env_input_kind::key, pointer_.x, pointer_.y, key, shift});
  }
  void input_button(bool down, int x, int y, uint16_t shift) {
    input({down ? env_input_kind::button_down : env_input_kind::button_up, x, y, 0, shift});
  }
  // Keys that go before any raw input not yet taken, in this order.
  void input_keys_first(const std::vector<uint16_t>& keys) {
    for (auto k = keys.rbegin(); k != keys.rend(); ++k)
      raw_.push_front({env_input_kind::key, pointer_.x, pointer_.y, *k, 0});
    quiet_ = false;
  }
  void feed_click(int x, int y, uint16_t shift);
  void feed_drag(int x1, int y1, int x2, int y2);
  size_t raw_pending() const { return raw_.size(); }
  const env_pointer& pointer() const { return pointer_; }

  // A message to an application: the accessory's wait in its queue (dropped when the queue is
  // full), another application's receiver gets it at once.
  void send(int16_t to_app, const env_message& m, std::shared_ptr<std::string> payload = {});
  // From an application to the accessory (see env_core::post_message).
  bool post_message(int16_t from_app, const env_message& message, std::string_view payload);
  // Any thread.
  void post(env_posted_work::work work) {
    posted_.post(std::move(work));
    if (frontend_ != nullptr) frontend_->wake();
  }
  std::vector<env_message> pending_messages() const;
  // A key for the accessory's event wait; dropped when the queue is full.
  void queue_key(const env_input& ev);
  // A press in the work area of the accessory's window on top; dropped when the queue is full.
  void queue_press(const env_input& ev);

  // Runs a modal interaction inside the trap call that started it: raw input is taken one
  // event at a time (the front end asked to wait for more when there is none) and fed to it
  // until it is done. Keys it does not use are kept for the accessory. A quit request, or a
  // front end that will never give input again, cancels it.
  void run_modal(env_modal& m);
  bool modal_active() const { return modal_depth_ > 0; }
  // Hands the screen's changes to the front end.
  void present();

  // 12: receiver, length in bytes; the message.
  int16_t op_send(env_op_args& a);
  // 24: milliseconds, low word and high word.
  int16_t op_wait_ms(env_op_args& a);
  // 25: the event wait; hooks_ran when the idle hooks have run on this pass already.
  int16_t op_event_multi(env_op_args& a, bool hooks_ran = false);
  // 25 on the idle pass of printing, read straight from the parameter block before the trap
  // unpacks it: int_in and int_out whole, a timer of 0 asked for, and nothing pending.
  //
  // quiet_idle_pass answers the usual such pass, one that neither runs the idle hooks nor
  // looks at the front end, in a straight line that calls nothing; true when answered so.
  // idle_pass answers the others too (out of line), running what is due; false leaves the
  // pass to the full wait, with *hooks_ran set when the idle hooks ran here and brought
  // something. Both answer exactly as event_wait would.
  bool quiet_idle_pass(const param_block& pb) {
    if (!idle_request(pb) || !quiet_ || !nothing_else_pending()) return false;
    if (!spin_.quiet_pass(hooks_.empty())) return false;
    answer_idle(pb.int_out);
    spin_.count_quiet_pass();
    return true;
  }
  bool idle_pass(const param_block& pb, bool* hooks_ran);
  // 79: -> x, y, buttons, shift.
  int16_t op_pointer_state(env_op_args& a);

 private:
  int16_t event_wait(env_op_args& a, bool hooks_ran);
  // The event wait with int_in and int_out whole and a timer of 0.
  static bool idle_request(const param_block& pb) {
    const int16_t* control = pb.control;
    const int16_t* in = pb.int_in;
    if (control[0] != xol_op_event_multi || control[1] != xol_int_in_words ||
        control[2] != xol_int_out_words || in == nullptr || pb.int_out == nullptr) {
      return false;
    }
    return in[14] == 0 && in[15] == 0 && (in[0] & xol_ev_timer);
  }
  // The timer alone, the pointer, no key and no clicks.
  void answer_idle(int16_t* out) const {
    out[0] = xol_ev_timer;
    put_pointer(out);
    out[5] = 0;
    out[6] = 0;
  }
  // Nothing queued: no raw input, message, key or press, and nothing to present.
  bool nothing_queued() const {
    return raw_.empty() && messages_.empty() && keys_.empty() && presses_.empty() &&
           screen_.dirty().empty();
  }
  // ... and no payload to let go and no posted work.
  bool nothing_pending() const { return nothing_queued() && nothing_else_pending(); }
  // Nothing to present, no payload and no posted work: what quiet_ does not cover.
  bool nothing_else_pending() const {
    return screen_.dirty().empty() && !payload_.held() && !posted_.pending();
  }
  // The pointer's x, y, buttons and shift state into out[1] to out[4].
  void put_pointer(int16_t* out) const {
    out[1] = static_cast<int16_t>(pointer_.x);
    out[2] = static_cast<int16_t>(pointer_.y);
    out[3] = static_cast<int16_t>(pointer_.buttons);
    out[4] = static_cast<int16_t>(pointer_.shift);
  }
  void run_idle_hooks() { hooks_.run(clock_.now_us()); }
  void run_posted() { posted_.run(core_); }
  void dispatch_input(const env_input& ev);
  void apply_pointer(const env_input& ev);
  bool frontend_wait(int64_t deadline_us);
  // now_us: the clock as just read, or -1 to read it.
  void spin_check(int64_t now_us = -1);
  bool wait_input(int64_t deadline_us);

  env_core& core_;
  host_clock& clock_;
  env_screen& screen_;
  env_desk& desk_;
  env_desktop_input& desktop_;
  env_frontend* frontend_ = nullptr;

  std::deque<env_input> raw_;
  env_pointer pointer_;
  // True while the four queues are known to be empty: set by an idle pass that looked at
  // each, cleared by everything that adds to one of them, so that the usual idle pass looks
  // at this word alone. Every pass that does more than the quiet one looks at the queues
  // themselves, so input is never missed for long even where this word were wrong.
  bool quiet_ = false;
  std::deque<env_key_event> keys_;
  std::deque<env_press_event> presses_;
  std::deque<env_queued_message> messages_;
  env_far_payload payload_;
  env_posted_work posted_;
  env_idle_hooks hooks_;
  env_spin spin_;
  int modal_depth_ = 0;
};
