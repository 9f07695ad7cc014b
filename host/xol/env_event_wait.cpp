// The event queue at work: the accessory's event wait, the idle pass of printing and its
// spin policy, the front end's waits, and the modal loop; env_event_queue.h says what the
// queue owns.
#include <sched.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "host/xol/env_event_queue.h"
#include "host/xol/env_modal.h"
#include "platform/abi/trap.h"

namespace {

constexpr int64_t idle_due_floor_us = 1000;

}  // namespace

void env_event_queue::present() {
  if (screen_.dirty().empty()) return;
  if (frontend_ != nullptr) frontend_->present(screen_, screen_.dirty());
  screen_.clear_dirty();
}

// The front end's wait, cut short when an idle hook falls due, which then runs; the front
// end's answer (false: no input will ever come again).
bool env_event_queue::frontend_wait(int64_t deadline_us) {
  int64_t due = hooks_.due_us();
  if (due != INT64_MAX) {
    int64_t now = clock_.now_us();
    if (due <= now) {
      run_idle_hooks();
      // A hook that is due again at once is looked at again a little later, not in a spin.
      due = std::max(hooks_.due_us(), now + idle_due_floor_us);
    }
  }
  bool more = frontend_->wait(core_, std::min(deadline_us, due));
  if (due != INT64_MAX && clock_.now_us() >= due) run_idle_hooks();
  return more;
}

// The timer-0 loop has found nothing pending for a while: now and then the front end gets to
// look for input, and when the spinning gets nowhere the core rests briefly on it.
void env_event_queue::spin_check(int64_t now_us) {
  if (frontend_ == nullptr) return;
  if (!spin_.real_clock()) {
    frontend_->poll(core_);
    return;
  }
  const int64_t now = now_us >= 0 ? now_us : clock_.now_us();
  if (!spin_.poll_due(now)) return;
  frontend_->poll(core_);
  bool input_came = !raw_.empty() || posted_.pending(std::memory_order_relaxed);
  if (spin_.rest_due(now, input_came)) {
    frontend_wait(now + spin_.rest_us());
  } else if (!input_came) {
    // The spin keeps a processor busy: at each look, whoever else is waiting for one (the
    // display server drawing the last key, on a machine of few cores) gets it first, and the
    // printing goes on at once when nobody is.
    sched_yield();
  }
}

bool env_event_queue::wait_input(int64_t deadline_us) {
  if (frontend_ == nullptr) {
    int64_t due = hooks_.due_us();
    int64_t until = std::min(deadline_us, due);
    if (until == INT64_MAX) return false;
    clock_.wait_until_us(until);
    if (clock_.now_us() >= due) run_idle_hooks();
    return true;
  }
  bool more = frontend_wait(deadline_us);
  if (posted_.pending()) run_posted();
  if (!more && raw_.empty()) {
    dispatch_input({env_input_kind::quit});
    return false;
  }
  return true;
}

// Mask, clicks, button mask and state, two mouse rectangles (not watched), timer; the
// message buffer -> event bits; x, y, buttons, shift, key word, clicks.
//
// The idle pass of printing comes millions of times a second, so it is answered first, in
// few steps: a timer of 0, nothing pending, nothing posted and no payload to let go. It
// answers exactly as event_wait would.
int16_t env_event_queue::op_event_multi(env_op_args& a, bool hooks_ran) {
  if (hooks_ran) return event_wait(a, true);
  const bool timer_zero = a.in[14] == 0 && a.in[15] == 0 && (a.in[0] & xol_ev_timer);
  if (!timer_zero || !nothing_pending()) return event_wait(a, false);
  if (spin_.hooks_due() && !hooks_.empty()) {
    run_idle_hooks();
    // A hook may have brought something (input, posted work) that the full wait answers.
    if (!nothing_pending()) return event_wait(a, true);
  }
  put_pointer(a.out);
  if (spin_.pass()) spin_check();
  return xol_ev_timer;
}

// The idle pass (quiet_idle_pass, in the header, so that the trap answers it in its own few
// steps, and this for the pass that has more to do) gives the same answer as
// op_event_multi's first steps, without the trap's copies of the arrays.
bool env_event_queue::idle_pass(const param_block& pb, bool* hooks_ran) {
  if (!idle_request(pb) || !nothing_pending()) return false;
  quiet_ = true;
  // The hooks and the look at the front end come on the same pass, and one reading of the
  // clock serves both.
  int64_t now = -1;
  if (spin_.hooks_due() && !hooks_.empty()) {
    now = clock_.now_us();
    hooks_.run(now);
    // A hook may have brought something (input, posted work) that the full wait answers.
    if (!nothing_pending()) {
      *hooks_ran = true;
      return false;
    }
  }
  answer_idle(pb.int_out);
  if (spin_.pass()) spin_check(now);
  return true;
}

int16_t env_event_queue::event_wait(env_op_args& a, bool hooks_ran) {
  if (payload_.held()) payload_.release();
  if (posted_.pending()) run_posted();
  const int16_t mask = a.in[0];
  const uint32_t ms = static_cast<uint16_t>(a.in[14]) |
                      (static_cast<uint32_t>(static_cast<uint16_t>(a.in[15])) << 16);
  // On the idle passes of printing the hooks may wait for the front end's turn.
  const bool may_spin = ms == 0 && (mask & xol_ev_timer);
  const bool hooks_now = hooks_ran || !may_spin || spin_.hooks_due();
  if (!hooks_.empty() && hooks_now && !hooks_ran) run_idle_hooks();
  int16_t* out = a.out;
  put_pointer(out);

  // The idle pass of printing: a timer of 0 and nothing else to do.
  if (may_spin && nothing_queued()) {
    if (spin_.pass()) spin_check();
    return xol_ev_timer;
  }
  spin_.stopped();
  if (!hooks_now && !hooks_.empty()) run_idle_hooks();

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
        m.words[4] = 0;
        m.words[5] = static_cast<int16_t>(payload_.hold(std::move(m.payload)));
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
      } else if (!wants_press && (a.in[2] & 1) && (pointer_.buttons & 1) == (a.in[3] & 1)) {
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

int16_t env_event_queue::op_wait_ms(env_op_args& a) {
  uint32_t ms = static_cast<uint16_t>(a.in[0]) |
                (static_cast<uint32_t>(static_cast<uint16_t>(a.in[1])) << 16);
  present();
  if (ms > 0) clock_.wait_until_us(clock_.now_us() + static_cast<int64_t>(ms) * 1000);
  return 1;
}

void env_event_queue::run_modal(env_modal& m) {
  modal_depth_++;
  while (!m.done) {
    if (posted_.pending()) run_posted();
    if (raw_.empty()) {
      present();
      bool more = frontend_ != nullptr && frontend_wait(INT64_MAX);
      if (posted_.pending()) run_posted();
      if (!more && raw_.empty()) {
        m.cancel();
        break;
      }
      continue;
    }
    env_input ev = raw_.front();
    if (ev.kind == env_input_kind::quit) {
      m.cancel();  // the quit itself is left for the event wait
      break;
    }
    raw_.pop_front();
    apply_pointer(ev);
    if (!m.feed(ev) && ev.kind == env_input_kind::key) queue_key(ev);
  }
  present();
  modal_depth_--;
}
