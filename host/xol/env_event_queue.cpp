// The event queue's queues: raw input, keys, presses and messages, and the routing of
// messages between applications; env_event_queue.h says what the queue owns.
#include "host/xol/env_event_queue.h"

#include <algorithm>
#include <cstring>

#include "host/xol/env_desk.h"
#include "platform/abi/far.h"
#include "platform/abi/trap.h"

namespace {

// What arrives beyond these limits is dropped, not kept for later. Only for messages can the
// sender find out, by way of post_message() or op_send().
constexpr size_t max_messages = 256;
constexpr size_t max_keys = 64;
constexpr size_t max_presses = 16;

}  // namespace

// Holds one payload at a time, letting go of the previous one first. The shared pointer keeps the
// bytes alive for as long as the segment maps them.
uint16_t env_far_payload::hold(std::shared_ptr<std::string> payload) {
  release();
  payload_ = std::move(payload);
  // The extra byte takes in the string's terminating zero.
  segment_ = far_map(payload_->data(), static_cast<uint32_t>(payload_->size() + 1));
  return segment_;
}

void env_far_payload::release() {
  // Unmapped before the string is let go, as the segment refers to its bytes. Segment 0 means
  // nothing is held, so a repeated release does no harm.
  if (segment_ != 0) far_unmap(segment_);
  segment_ = 0;
  payload_.reset();
}

env_event_queue::env_event_queue(env_core& core, host_clock& clock, const env_spin_policy& spin,
                                 env_screen& screen, env_desk& desk, env_desktop_input& desktop)
    : core_(core),
      clock_(clock),
      screen_(screen),
      desk_(desk),
      desktop_(desktop),
      spin_(spin, !clock.is_virtual()) {}

void env_event_queue::feed_click(int x, int y, uint16_t shift) {
  input({env_input_kind::move, x, y, 0, shift});
  input({env_input_kind::button_down, x, y, 0, shift});
  input({env_input_kind::button_up, x, y, 0, shift});
}

void env_event_queue::feed_drag(int x1, int y1, int x2, int y2) {
  input({env_input_kind::move, x1, y1, 0, 0});
  input({env_input_kind::button_down, x1, y1, 0, 0});
  // A stop halfway gives the drag an intermediate position: from (10, 20) to (50, 40) it passes
  // (30, 30).
  input({env_input_kind::move, (x1 + x2) / 2, (y1 + y2) / 2, 0, 0});
  input({env_input_kind::move, x2, y2, 0, 0});
  input({env_input_kind::button_up, x2, y2, 0, 0});
}

void env_event_queue::send(int16_t to_app, const env_message& m,
                           std::shared_ptr<std::string> payload) {
  // Other applications are called at once, within this call, and get the eight words only; the
  // payload goes no further.
  if (to_app != env_accessory_app) return desk_.deliver(to_app, m);
  // The drop is silent here. Callers that must report it compare the queue's size before and
  // after.
  if (messages_.size() >= max_messages) return;
  messages_.push_back({m, std::move(payload)});
  quiet_ = false;
}

bool env_event_queue::post_message(int16_t from_app, const env_message& message,
                                   std::string_view payload) {
  if (!desk_.known(from_app)) return false;
  env_message m = message;
  // The sender's word is overwritten with the id checked above, whatever the caller had put there.
  m[1] = from_app;
  std::shared_ptr<std::string> copy;
  if (!payload.empty()) {
    // The payload ends at its first zero byte, or runs whole if it has none.
    std::string_view name = payload.substr(0, payload.find('\0'));
    // The length travels in word 3, a signed 16-bit value, so a longer name is refused before
    // anything is queued.
    if (name.size() > 0x7FFF) return false;
    copy = std::make_shared<std::string>(name);
    m[3] = static_cast<int16_t>(name.size());
    m[4] = m[5] = 0;
  }
  size_t before = messages_.size();
  send(env_accessory_app, m, std::move(copy));
  // A full queue leaves the size unchanged, which is reported as false.
  return messages_.size() > before;
}

std::vector<env_message> env_event_queue::pending_messages() const {
  std::vector<env_message> out;
  for (const env_queued_message& m : messages_) out.push_back(m.words);
  return out;
}

void env_event_queue::queue_key(const env_input& ev) {
  if (keys_.size() < max_keys) keys_.push_back({ev.key, ev.shift});
  quiet_ = false;
}

void env_event_queue::queue_press(const env_input& ev) {
  if (presses_.size() < max_presses) presses_.push_back({ev.x, ev.y, ev.shift});
  quiet_ = false;
}

void env_event_queue::apply_pointer(const env_input& ev) {
  switch (ev.kind) {
    // A move leaves buttons and shift as they were, so a button held during a drag still reads as
    // held.
    case env_input_kind::move:
      pointer_.x = ev.x;
      pointer_.y = ev.y;
      break;
    case env_input_kind::button_down:
    case env_input_kind::button_up:
      pointer_.x = ev.x;
      pointer_.y = ev.y;
      // Bit 0 is the button: set on the press and cleared on the release, with the other bits
      // untouched.
      pointer_.buttons =
          ev.kind == env_input_kind::button_down ? (pointer_.buttons | 1) : (pointer_.buttons & ~1);
      pointer_.shift = ev.shift;
      break;
    case env_input_kind::key:
      pointer_.shift = ev.shift;
      break;
    case env_input_kind::quit:
      break;
  }
}

void env_event_queue::dispatch_input(const env_input& ev) {
  // The pointer is brought up to date first, so that whatever the desktop runs in response finds
  // the position and buttons of this event.
  apply_pointer(ev);
  switch (ev.kind) {
    case env_input_kind::key:
      // The desktop has first refusal. A key it declines, such as Ctrl+C with nothing to copy,
      // goes to the key queue.
      if (!desktop_.desktop_key(ev)) queue_key(ev);
      break;
    case env_input_kind::button_down:
      desktop_.desktop_press(ev);
      break;
    case env_input_kind::quit:
      desktop_.quit(ev.key == env_quit_asking);
      break;
    default:
      break;
  }
}

// To the accessory itself it is queued; to another application it goes to that
// application's receiver at once.
int16_t env_event_queue::op_send(env_op_args& a) {
  int16_t to = a.in[0];
  int length = a.in[1];
  const void* words = a.addr[0];
  // The length must be positive before it becomes a size_t, where a negative value would turn into
  // a huge count.
  if (words == nullptr || length <= 0 || !desk_.known(to)) return 0;
  env_message m{};
  // The message starts zeroed, so a short one leaves its remaining words 0: length 6 fills the
  // first three. Anything beyond the message's own size is cut off.
  std::memcpy(m.data(), words, static_cast<size_t>(std::min<int>(length, sizeof m)));
  size_t before = messages_.size();
  send(to, m);
  // Another known application counts as reached whether or not it has a receiver; the accessory
  // only if the message found room.
  return (to != env_accessory_app || messages_.size() > before) ? 1 : 0;
}

// A release already queued right behind the press counts as done, so a click handed over at
// once reads as a click, not as a press still held.
int16_t env_event_queue::op_pointer_state(env_op_args& a) {
  int buttons = pointer_.buttons;
  // Only the reported copy changes; pointer_ keeps the button down until the release itself is
  // dispatched. Input queued ahead of the release, such as a move, keeps the button reading as
  // held.
  if (!raw_.empty() && raw_.front().kind == env_input_kind::button_up) buttons &= ~1;
  a.out[1] = static_cast<int16_t>(pointer_.x);
  a.out[2] = static_cast<int16_t>(pointer_.y);
  a.out[3] = static_cast<int16_t>(buttons);
  a.out[4] = static_cast<int16_t>(pointer_.shift);
  return 1;
}
