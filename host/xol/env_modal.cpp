// The modal loop, and the interactions that follow the pointer: pressing an object, the
// rubber box, dragging a window by its title, and the grow and shrink effects.
#include "host/xol/env_modal.h"

#include <algorithm>
#include <climits>

#include "host/xol/env_core.h"
#include "host/xol/env_render.h"
#include "platform/abi/records.h"

void env_core::run_modal(env_modal& m) {
  modal_depth_++;
  while (!m.done) {
    if (posted_flag_.load(std::memory_order_acquire)) run_posted();
    if (raw_.empty()) {
      present();
      bool more = frontend_ != nullptr && frontend_wait(INT64_MAX);
      if (posted_flag_.load(std::memory_order_acquire)) run_posted();
      if (!more && raw_.empty()) {
        m.cancel(*this);
        break;
      }
      continue;
    }
    env_input ev = raw_.front();
    if (ev.kind == env_input_kind::quit) {
      m.cancel(*this);  // the quit itself is left for the event wait
      break;
    }
    raw_.pop_front();
    apply_pointer(ev);
    if (!m.feed(*this, ev) && ev.kind == env_input_kind::key) queue_key(ev);
  }
  present();
  modal_depth_--;
}

// Pressing an object: its state is state_in while the pointer is over it and state_out
// otherwise, until the button is let go; the result is whether that happened over it.
class env_track_modal : public env_modal {
 public:
  env_track_modal(env_core& core, xol_object* tree, int obj, uint16_t in, uint16_t out)
      : tree_(tree), obj_(obj), in_(in), out_(out) {
    rect_ = env_object_rect(env_tree::of(tree), obj);
    inside_ = rect_.contains(core.ptr_x_, core.ptr_y_);
    show(core);
    if (!(core.buttons_ & 1)) done = true;
  }
  bool feed(env_core& core, const env_input& ev) override {
    if (ev.kind == env_input_kind::key) return false;
    bool inside = rect_.contains(core.ptr_x_, core.ptr_y_);
    if (inside != inside_) {
      inside_ = inside;
      show(core);
    }
    if (ev.kind == env_input_kind::button_up) done = true;
    return true;
  }
  void cancel(env_core& core) override {
    inside_ = false;
    show(core);
    done = true;
  }
  bool inside() const { return inside_; }

 private:
  void show(env_core& core) {
    tree_[obj_].state = inside_ ? in_ : out_;
    core.redraw_object(tree_, obj_);
  }
  xol_object* tree_;
  int obj_;
  uint16_t in_, out_;
  env_rect rect_;
  bool inside_ = false;
};

// 75: reserved, object, state inside, state outside; the tree -> 1 released over it.
int16_t env_core::op_track_press(op_args& a) {
  auto* objects = static_cast<xol_object*>(a.addr[0]);
  env_tree tree = env_tree::of(objects);
  if (!tree.valid(a.in[1])) return 0;
  env_track_modal m(*this, objects, a.in[1], static_cast<uint16_t>(a.in[2]),
                    static_cast<uint16_t>(a.in[3]));
  run_modal(m);
  return m.inside() ? 1 : 0;
}

// A box from a fixed corner to the pointer, at least the given size, drawn as an XOR
// outline while the button is held.
class env_rubber_modal : public env_modal {
 public:
  env_rubber_modal(env_core& core, int x, int y, int least_w, int least_h)
      : x_(x), y_(y), least_w_(least_w), least_h_(least_h) {
    size(core);
    if (!(core.buttons_ & 1)) {
      done = true;
      return;
    }
    core.screen_.xor_outline(box(), core.screen_.bounds());
    drawn_ = true;
  }
  bool feed(env_core& core, const env_input& ev) override {
    if (ev.kind == env_input_kind::key) return false;
    core.screen_.xor_outline(box(), core.screen_.bounds());
    size(core);
    if (ev.kind == env_input_kind::button_up) {
      drawn_ = false;
      done = true;
      return true;
    }
    core.screen_.xor_outline(box(), core.screen_.bounds());
    return true;
  }
  void cancel(env_core& core) override {
    if (drawn_) core.screen_.xor_outline(box(), core.screen_.bounds());
    drawn_ = false;
    done = true;
  }
  int w() const { return w_; }
  int h() const { return h_; }

 private:
  void size(env_core& core) {
    w_ = std::max(least_w_, core.ptr_x_ - x_);
    h_ = std::max(least_h_, core.ptr_y_ - y_);
  }
  env_rect box() const { return {x_, y_, w_, h_}; }
  int x_, y_, least_w_, least_h_, w_ = 0, h_ = 0;
  bool drawn_ = false;
};

// 70: x, y, least w, h -> w, h.
int16_t env_core::op_rubber_box(op_args& a) {
  env_rubber_modal m(*this, a.in[0], a.in[1], std::max<int>(0, a.in[2]), std::max<int>(0, a.in[3]));
  run_modal(m);
  a.out[1] = static_cast<int16_t>(m.w());
  a.out[2] = static_cast<int16_t>(m.h());
  return 1;
}

// Dragging a window by its title bar: an outline follows the pointer; when the button is let
// go somewhere else, the owner gets message 28 with the new outer rectangle. The title bar
// stays below the menu bar and a part of the window stays on the screen.
class env_drag_modal : public env_modal {
 public:
  env_drag_modal(env_core& core, int handle) : handle_(handle) {
    start_ = core.windows_[handle].outer;
    cur_ = start_;
    px_ = core.ptr_x_;
    py_ = core.ptr_y_;
    if (!(core.buttons_ & 1)) {
      done = true;
      return;
    }
    core.screen_.xor_outline(cur_, core.desk_area());
    drawn_ = true;
  }
  bool feed(env_core& core, const env_input& ev) override {
    if (ev.kind == env_input_kind::key) return false;
    core.screen_.xor_outline(cur_, core.desk_area());
    env_rect desk = core.desk_area();
    cur_.x = std::clamp(start_.x + core.ptr_x_ - px_, desk.x - start_.w + 16, desk.right() - 16);
    cur_.y = std::clamp(start_.y + core.ptr_y_ - py_, desk.y, desk.bottom() - env_title_h);
    if (ev.kind != env_input_kind::button_up) {
      core.screen_.xor_outline(cur_, core.desk_area());
      return true;
    }
    drawn_ = false;
    done = true;
    if (cur_ != start_) {
      const env_core::window& w = core.windows_[handle_];
      core.queue_message(w.owner, {msg_moved, 0, 0, static_cast<int16_t>(handle_),
                                   static_cast<int16_t>(cur_.x), static_cast<int16_t>(cur_.y),
                                   static_cast<int16_t>(cur_.w), static_cast<int16_t>(cur_.h)});
    }
    return true;
  }
  void cancel(env_core& core) override {
    if (drawn_) core.screen_.xor_outline(cur_, core.desk_area());
    drawn_ = false;
    done = true;
  }

 private:
  int handle_;
  env_rect start_, cur_;
  int px_, py_;
  bool drawn_ = false;
};

void env_core::drag_window(int handle) {
  env_drag_modal m(*this, handle);
  run_modal(m);
}

// 73, 74: the small box, the large box: a few outline frames from one to the other, for the
// eye only; none when effects are off (headless runs).
int16_t env_core::op_effect(op_args& a, bool grow) {
  if (!config_.effects) return 1;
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
    present();
    clock_.wait_until_us(clock_.now_us() + frame_us);
    screen_.xor_outline(r, screen_.bounds());
  }
  present();
  return 1;
}
