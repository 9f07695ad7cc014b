// The interactions that follow the pointer: pressing an object, the rubber box, dragging a
// window by its title, and the grow and shrink effects. Each owns only where it has got to;
// it reads the pointer from the event queue and draws on the screen.
#include "host/xol/env_modal.h"

#include <algorithm>
#include <climits>

#include "host/xol/env_core.h"
#include "host/xol/env_render.h"
#include "platform/abi/records.h"

namespace {

// Pressing an object: its state is state_in while the pointer is over it and state_out
// otherwise, until the button is let go; the result is whether that happened over it. The
// object is drawn on the screen, clipped to the desk.
class track_modal : public env_modal {
 public:
  track_modal(env_screen& screen, const env_pointer& pointer, xol_object* tree, int obj,
              uint16_t in, uint16_t out)
      : screen_(screen), pointer_(pointer), tree_(tree), obj_(obj), in_(in), out_(out) {
    rect_ = env_object_rect(env_tree::of(tree), obj);
    inside_ = rect_.contains(pointer_.x, pointer_.y);
    show();
    if (!(pointer_.buttons & 1)) done = true;
  }
  bool feed(const env_input& ev) override {
    if (ev.kind == env_input_kind::key) return false;
    bool inside = rect_.contains(pointer_.x, pointer_.y);
    if (inside != inside_) {
      inside_ = inside;
      show();
    }
    if (ev.kind == env_input_kind::button_up) done = true;
    return true;
  }
  void cancel() override {
    inside_ = false;
    show();
    done = true;
  }
  bool inside() const { return inside_; }

 private:
  void show() {
    tree_[obj_].state = inside_ ? in_ : out_;
    env_tree tree = env_tree::of(tree_);
    if (tree.valid(obj_)) env_draw_tree(screen_, tree, obj_, env_tree_max, env_desk_area(screen_));
  }
  env_screen& screen_;
  const env_pointer& pointer_;
  xol_object* tree_;
  int obj_;
  uint16_t in_, out_;
  env_rect rect_;
  bool inside_ = false;
};

// A box from a fixed corner to the pointer, at least the given size, drawn as an XOR
// outline while the button is held.
class rubber_modal : public env_modal {
 public:
  rubber_modal(env_screen& screen, const env_pointer& pointer, int x, int y, int least_w,
               int least_h)
      : screen_(screen), pointer_(pointer), x_(x), y_(y), least_w_(least_w), least_h_(least_h) {
    size();
    if (!(pointer_.buttons & 1)) {
      done = true;
      return;
    }
    screen_.xor_outline(box(), screen_.bounds());
    drawn_ = true;
  }
  bool feed(const env_input& ev) override {
    if (ev.kind == env_input_kind::key) return false;
    screen_.xor_outline(box(), screen_.bounds());
    size();
    if (ev.kind == env_input_kind::button_up) {
      drawn_ = false;
      done = true;
      return true;
    }
    screen_.xor_outline(box(), screen_.bounds());
    return true;
  }
  void cancel() override {
    if (drawn_) screen_.xor_outline(box(), screen_.bounds());
    drawn_ = false;
    done = true;
  }
  int w() const { return w_; }
  int h() const { return h_; }

 private:
  void size() {
    w_ = std::max(least_w_, pointer_.x - x_);
    h_ = std::max(least_h_, pointer_.y - y_);
  }
  env_rect box() const { return {x_, y_, w_, h_}; }
  env_screen& screen_;
  const env_pointer& pointer_;
  int x_, y_, least_w_, least_h_, w_ = 0, h_ = 0;
  bool drawn_ = false;
};

// Dragging a window by its title bar: an outline follows the pointer; when the button is let
// go somewhere else, the owner gets message 28 with the new outer rectangle. The title bar
// stays below the menu bar and a part of the window stays on the screen.
class drag_modal : public env_modal {
 public:
  drag_modal(env_screen& screen, env_event_queue& events, const env_window_stack& windows,
             int handle)
      : screen_(screen),
        events_(events),
        pointer_(events.pointer()),
        handle_(handle),
        owner_(windows.owner(handle)) {
    start_ = windows.outer(handle);
    cur_ = start_;
    px_ = pointer_.x;
    py_ = pointer_.y;
    if (!(pointer_.buttons & 1)) {
      done = true;
      return;
    }
    screen_.xor_outline(cur_, env_desk_area(screen_));
    drawn_ = true;
  }
  bool feed(const env_input& ev) override {
    if (ev.kind == env_input_kind::key) return false;
    env_rect desk = env_desk_area(screen_);
    screen_.xor_outline(cur_, desk);
    cur_.x = std::clamp(start_.x + pointer_.x - px_, desk.x - start_.w + 16, desk.right() - 16);
    cur_.y = std::clamp(start_.y + pointer_.y - py_, desk.y, desk.bottom() - env_title_h);
    if (ev.kind != env_input_kind::button_up) {
      screen_.xor_outline(cur_, desk);
      return true;
    }
    drawn_ = false;
    done = true;
    if (cur_ != start_) {
      events_.send(owner_, {msg_moved, 0, 0, static_cast<int16_t>(handle_),
                            static_cast<int16_t>(cur_.x), static_cast<int16_t>(cur_.y),
                            static_cast<int16_t>(cur_.w), static_cast<int16_t>(cur_.h)});
    }
    return true;
  }
  void cancel() override {
    if (drawn_) screen_.xor_outline(cur_, env_desk_area(screen_));
    drawn_ = false;
    done = true;
  }

 private:
  env_screen& screen_;
  env_event_queue& events_;
  const env_pointer& pointer_;
  int handle_;
  int16_t owner_;
  env_rect start_, cur_;
  int px_, py_;
  bool drawn_ = false;
};

}  // namespace

// 75: reserved, object, state inside, state outside; the tree -> 1 released over it.
int16_t env_core::op_track_press(op_args& a) {
  auto* objects = static_cast<xol_object*>(a.addr[0]);
  env_tree tree = env_tree::of(objects);
  if (!tree.valid(a.in[1])) return 0;
  track_modal m(screen_, events_.pointer(), objects, a.in[1], static_cast<uint16_t>(a.in[2]),
                static_cast<uint16_t>(a.in[3]));
  events_.run_modal(m);
  return m.inside() ? 1 : 0;
}

// 70: x, y, least w, h -> w, h.
int16_t env_core::op_rubber_box(op_args& a) {
  rubber_modal m(screen_, events_.pointer(), a.in[0], a.in[1], std::max<int>(0, a.in[2]),
                 std::max<int>(0, a.in[3]));
  events_.run_modal(m);
  a.out[1] = static_cast<int16_t>(m.w());
  a.out[2] = static_cast<int16_t>(m.h());
  return 1;
}

void env_core::drag_window(int handle) {
  drag_modal m(screen_, events_, windows_, handle);
  events_.run_modal(m);
}

// 73, 74: the small box, the large box: a few outline frames from one to the other, for the
// eye only; none when effects are off (headless runs).
int16_t env_core::op_effect(op_args& a, bool grow) {
  if (!effects_) return 1;
  env_rect small{a.in[0], a.in[1], a.in[2], a.in[3]};
  env_rect large{a.in[4], a.in[5], a.in[6], a.in[7]};
  constexpr int frames = 6;
  constexpr int64_t frame_us = 12000;
  for (int i = 1; i <= frames; i++) {
    int k = grow ? i : frames + 1 - i;
    auto mix = [k](int s, int l) { return s + (l - s) * k / frames; };
    env_rect r{mix(small.x, large.x), mix(small.y, large.y), mix(small.w, large.w),
               mix(small.h, large.h)};
    screen_.xor_outline(r, screen_.bounds());
    events_.present();
    clock_.wait_until_us(clock_.now_us() + frame_us);
    screen_.xor_outline(r, screen_.bounds());
  }
  events_.present();
  return 1;
}
