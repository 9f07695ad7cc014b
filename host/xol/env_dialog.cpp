// A dialog's objects and texts, which it owns, and the pixels it covers while shown.
#include "host/xol/env_dialog.h"

#include <algorithm>

#include "host/xol/env_core.h"
#include "host/xol/env_render.h"

namespace {
constexpr int margin = 4;      // frame and shadow around the root
constexpr int root_frame = 2;  // the root's frame, outside it; its shadow is twice as wide

// Where a side of length size starts: centred on the span from start, then moved so that
// the frame and the shadow lie inside the span from keep, its near edge first when the span
// is too short for them.
int16_t place(int start, int span, int keep, int keep_span, int size) {
  int at = start + (span - size) / 2;
  at = std::min(at, keep + keep_span - size - root_frame - 2 * root_frame);
  return static_cast<int16_t>(std::max(at, keep + root_frame));
}

}  // namespace

env_dialog::env_dialog(int w, int h) {
  xol_object root{-1,
                  -1,
                  -1,
                  obj_box,
                  flag_last,
                  state_shadowed,
                  look_word(0, root_frame, 0x1100),
                  0,
                  0,
                  static_cast<int16_t>(w),
                  static_cast<int16_t>(h)};
  objects_.push_back(root);
  text_of_.push_back(-1);
}

int env_dialog::add(int parent, uint16_t type, uint16_t flags, far_addr spec, const env_rect& r) {
  int idx = static_cast<int>(objects_.size());
  xol_object o{static_cast<int16_t>(parent),
               -1,
               -1,
               type,
               flags,
               0,
               spec,
               static_cast<int16_t>(r.x),
               static_cast<int16_t>(r.y),
               static_cast<int16_t>(r.w),
               static_cast<int16_t>(r.h)};
  objects_.back().flags &= static_cast<uint16_t>(~flag_last);
  o.flags |= flag_last;
  xol_object& p = objects_[static_cast<size_t>(parent)];
  if (p.tail >= 0) {
    objects_[static_cast<size_t>(p.tail)].next = static_cast<int16_t>(idx);
  } else {
    p.head = static_cast<int16_t>(idx);
  }
  p.tail = static_cast<int16_t>(idx);
  objects_.push_back(o);
  text_of_.push_back(-1);
  return idx;
}

int env_dialog::add_text(int parent, uint16_t type, uint16_t flags, const std::string& text,
                         const env_rect& r) {
  texts_.push_back(text);
  int idx = add(parent, type, flags, reinterpret_cast<far_addr>(texts_.back().c_str()), r);
  text_of_[static_cast<size_t>(idx)] = static_cast<int>(texts_.size()) - 1;
  return idx;
}

void env_dialog::set_text(int obj, const std::string& text) {
  int t = text_of_[static_cast<size_t>(obj)];
  if (t < 0) return;
  texts_[static_cast<size_t>(t)] = text;
  at(obj).spec = reinterpret_cast<far_addr>(texts_[static_cast<size_t>(t)].c_str());
}

xol_object* env_dialog::tree() { return objects_.data(); }

void env_dialog::show(env_screen& screen, const env_rect& area) {
  xol_object& root = objects_[0];
  // On the desk whatever the area: never over the menu bar, nor past the screen's edges.
  const env_rect desk = env_desk_area(screen);
  root.x = place(area.x, area.w, desk.x, desk.w, root.w);
  root.y = place(area.y, area.h, desk.y, desk.h, root.h);
  saved_rect_ = {root.x - margin, root.y - margin, root.w + 3 * margin, root.h + 3 * margin};
  saved_ = screen.save(saved_rect_);
  draw(screen, 0);
}

env_rect env_dialog::area() const {
  const xol_object& root = objects_[0];
  const int shadow = 2 * root_frame;
  return {root.x - root_frame, root.y - root_frame, root.w + 2 * root_frame + shadow,
          root.h + 2 * root_frame + shadow};
}

void env_dialog::hide(env_screen& screen) {
  screen.restore(saved_rect_, saved_);
  saved_.clear();
}

void env_dialog::draw(env_screen& screen, int obj) {
  env_draw_tree(screen, env_tree::of(tree()), obj, env_tree_max, saved_rect_);
}

env_rect env_dialog::rect_of(int obj) { return env_object_rect(env_tree::of(tree()), obj); }

int env_dialog::find(int x, int y) { return env_find(env_tree::of(tree()), 0, env_tree_max, x, y); }

std::vector<env_dialog_object> env_dialog::objects() {
  std::vector<env_dialog_object> out;
  for (size_t i = 0; i < objects_.size(); i++) {
    int t = text_of_[i];
    out.push_back({static_cast<int>(i), objects_[i].type,
                   t < 0 ? std::string() : texts_[static_cast<size_t>(t)],
                   rect_of(static_cast<int>(i)), objects_[i].state, objects_[i].flags});
  }
  return out;
}

std::vector<env_overlay> env_core::overlays() const {
  std::vector<env_overlay> out;
  if (dialog_ != nullptr) out.push_back({dialog_->area(), dialog_->origin(), 2 * root_frame});
  if (!menu_shown_.area.empty()) out.push_back(menu_shown_);
  return out;
}

std::vector<env_dialog_object> env_core::dialog_objects() const {
  return dialog_ != nullptr ? dialog_->objects() : std::vector<env_dialog_object>{};
}
