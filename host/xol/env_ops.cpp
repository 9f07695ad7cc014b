// The operations the front answers itself: the application, object trees, the pointer's form
// and the lock. The pointer's form and hiding and the lock depth are the front's (env_core);
// trees belong to their callers and are drawn on the screen.
#include <algorithm>

#include "host/xol/env_core.h"
#include "host/xol/env_font.h"
#include "host/xol/env_render.h"
#include "host/xol/env_text.h"
#include "host/xol/env_tree.h"
#include "platform/abi/trap.h"

namespace {

constexpr int16_t env_version = 0x0140;
constexpr int box_w = 10, box_h = 18;

}  // namespace

// 10: the accessory registers -> its id; the global words (10: the plane count).
int16_t env_core::op_start(op_args& a) {
  if (a.global != nullptr) {
    std::fill(a.global, a.global + xol_global_words, int16_t{0});
    a.global[0] = env_version;
    a.global[1] = 1;
    a.global[2] = env_accessory_app;
    a.global[xol_global_planes] = static_cast<int16_t>(screen_.planes());
  }
  return env_accessory_app;
}

// 42: start object, depth, clip; the tree.
int16_t env_core::op_draw(op_args& a) {
  env_tree tree = env_tree::of(static_cast<xol_object*>(a.addr[0]));
  if (!tree.valid(a.in[0])) return 0;
  env_draw_tree(screen_, tree, a.in[0], std::clamp<int>(a.in[1], 0, env_tree_max),
                env_rect_from(&a.in[2]));
  return 1;
}

// 43: start object, depth, x, y; the tree -> the object hit last in drawing order, -1 none.
int16_t env_core::op_find(op_args& a) {
  env_tree tree = env_tree::of(static_cast<xol_object*>(a.addr[0]));
  if (!tree.valid(a.in[0])) return -1;
  return static_cast<int16_t>(
      env_find(tree, a.in[0], std::clamp<int>(a.in[1], 0, env_tree_max), a.in[2], a.in[3]));
}

// 44: object; the tree -> its screen x and y.
int16_t env_core::op_origin(op_args& a) {
  env_tree tree = env_tree::of(static_cast<xol_object*>(a.addr[0]));
  int x = 0, y = 0;
  if (!tree.origin(a.in[0], x, y)) return 0;
  a.out[1] = static_cast<int16_t>(x);
  a.out[2] = static_cast<int16_t>(y);
  return 1;
}

// 47: object, reserved, clip, new state, redraw; the tree.
int16_t env_core::op_set_state(op_args& a) {
  env_tree tree = env_tree::of(static_cast<xol_object*>(a.addr[0]));
  int obj = a.in[0];
  if (!tree.valid(obj)) return 0;
  tree.at(obj).state = static_cast<uint16_t>(a.in[6]);
  if (a.in[7] != 0) env_draw_tree(screen_, tree, obj, env_tree_max, env_rect_from(&a.in[2]));
  return 1;
}

// 77: -> cell w, h; box w, h.
int16_t env_core::op_cell_size(op_args& a) {
  a.out[1] = env_font_w;
  a.out[2] = env_font_h;
  a.out[3] = box_w;
  a.out[4] = box_h;
  return 1;
}

// 78: form (0 arrow, 2 busy, 256 hide, 257 show; hiding and showing nest).
int16_t env_core::op_pointer(op_args& a) {
  int form = a.in[0];
  if (form == xol_ptr_hide) {
    hide_depth_++;
  } else if (form == xol_ptr_show) {
    if (hide_depth_ > 0) hide_depth_--;
  } else {
    pointer_form_ = form;
  }
  if (events_.frontend() != nullptr) events_.frontend()->pointer(pointer_form_, hide_depth_ == 0);
  return 1;
}

// 107: 1 begin, 0 end of an update of the screen.
int16_t env_core::op_screen_lock(op_args& a) {
  if (a.in[0] == 1) {
    lock_depth_++;
  } else if (a.in[0] == 0) {
    if (lock_depth_ == 0) return 0;
    lock_depth_--;
  } else {
    return 0;
  }
  return 1;
}

// 114: object; the tree: x, y, w, h from cells (low byte) and pixels (high byte) to pixels.
int16_t env_core::op_fix_object(op_args& a) {
  env_tree tree = env_tree::of(static_cast<xol_object*>(a.addr[0]));
  if (!tree.valid(a.in[0])) return 0;
  xol_object& o = tree.at(a.in[0]);
  auto fix = [](int16_t& v, int cell) {
    uint16_t u = static_cast<uint16_t>(v);
    v = static_cast<int16_t>((u & 0xFF) * cell + (u >> 8));
  };
  fix(o.x, env_font_w);
  fix(o.y, env_font_h);
  fix(o.w, env_font_w);
  fix(o.h, env_font_h);
  return 1;
}
