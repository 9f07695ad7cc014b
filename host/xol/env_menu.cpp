// The menu bar at work: a press on a title opens its menu; a click on an entry (or a release
// on one after dragging from the title) chooses it; a press anywhere else closes the menu.
// The menu is drawn over the screen and what it covered is put back when it closes.
#include <algorithm>

#include "host/xol/env_core.h"
#include "host/xol/env_font.h"
#include "host/xol/env_modal.h"

class env_menu_modal : public env_modal {
 public:
  env_menu_modal(env_core& core, int menu) : menus_(core.menus()) { open(core, menu); }

  bool feed(env_core& core, const env_input& ev) override {
    int x = core.ptr_x_, y = core.ptr_y_;
    switch (ev.kind) {
      case env_input_kind::move:
        if (!menus_[menu_].title_rect.contains(x, y)) moved_ = true;
        highlight(core, entry_at(x, y));
        return true;
      case env_input_kind::button_down: {
        int e = entry_at(x, y);
        if (e >= 0) return choose(core, e);
        int t = title_at(x, y);
        close(core);
        if (t >= 0 && t != menu_) {
          open(core, t);
        } else {
          done = true;
        }
        return true;
      }
      case env_input_kind::button_up: {
        int e = entry_at(x, y);
        if (e >= 0 && moved_) return choose(core, e);
        return true;
      }
      case env_input_kind::key:
        if ((ev.key & 0xFF) != 0x1B) return false;
        close(core);
        done = true;
        return true;
      default:
        return true;
    }
  }
  void cancel(env_core& core) override {
    close(core);
    done = true;
  }
  // The menu and the entry chosen (both -1 when nothing was).
  int menu() const { return menu_chosen_; }
  int chosen() const { return chosen_; }

 private:
  void open(env_core& core, int menu) {
    menu_ = menu;
    hover_ = -1;
    moved_ = false;
    const env_menu_info& m = menus_[menu];
    core.screen_.invert(m.title_rect, m.title_rect);
    drop_ = {};
    for (const env_rect& r : m.entry_rects) drop_ = env_union(drop_, r);
    if (drop_.empty()) return;
    drop_ = {drop_.x - 1, drop_.y - 1, drop_.w + 3, drop_.h + 3};  // frame and shadow
    saved_ = core.screen_.save(drop_);
    env_screen& s = core.screen_;
    env_rect box{drop_.x, drop_.y, drop_.w - 1, drop_.h - 1};
    s.fill(box, s.white(), drop_);
    s.frame(box, 1, s.black(), drop_);
    s.fill({box.right(), box.y + 2, 1, box.h}, s.black(), drop_);
    s.fill({box.x + 2, box.bottom(), box.w - 1, 1}, s.black(), drop_);
    for (size_t e = 0; e < m.entries.size(); e++) {
      const env_rect& r = m.entry_rects[e];
      s.text(r.x, r.y, m.entries[e].c_str(), 40, s.black(), -1, r);
    }
  }
  void close(env_core& core) {
    if (menu_ < 0) return;
    if (!drop_.empty()) core.screen_.restore(drop_, saved_);
    const env_rect& t = menus_[menu_].title_rect;
    core.screen_.invert(t, t);
    drop_ = {};
    menu_ = -1;
  }
  bool choose(env_core& core, int entry) {
    int menu = menu_;
    close(core);
    menu_chosen_ = menu;
    chosen_ = entry;
    done = true;
    return true;
  }
  void highlight(env_core& core, int entry) {
    if (entry == hover_) return;
    const env_menu_info& m = menus_[menu_];
    if (hover_ >= 0) core.screen_.invert(m.entry_rects[hover_], drop_);
    hover_ = entry;
    if (hover_ >= 0) core.screen_.invert(m.entry_rects[hover_], drop_);
  }
  int entry_at(int x, int y) const {
    if (menu_ < 0) return -1;
    const env_menu_info& m = menus_[menu_];
    for (size_t e = 0; e < m.entry_rects.size(); e++) {
      if (m.entry_rects[e].contains(x, y)) return static_cast<int>(e);
    }
    return -1;
  }
  int title_at(int x, int y) const {
    for (size_t m = 0; m < menus_.size(); m++) {
      if (menus_[m].title_rect.contains(x, y)) return static_cast<int>(m);
    }
    return -1;
  }

  std::vector<env_menu_info> menus_;
  int menu_ = -1, hover_ = -1, chosen_ = -1;
  bool moved_ = false;
  env_rect drop_;
  std::vector<uint8_t> saved_;
  int menu_chosen_ = -1;
};

void env_core::run_menu(int menu) {
  env_menu_modal m(*this, menu);
  run_modal(m);
  if (m.chosen() >= 0) menu_action(m.menu(), m.chosen());
}

void env_core::menu_action(int menu, int entry) {
  if (menu == env_menu_desk) {
    const std::vector<env_desk::entry>& entries = desk_.entries();
    if (entry < 0 || entry >= static_cast<int>(entries.size())) return;
    const env_desk::entry& d = entries[static_cast<size_t>(entry)];
    queue_message(d.owner, {msg_desk_entry, env_desktop_app, 0, 0, d.id, 0, 0, 0});
    return;
  }
  switch (entry) {
    case 0:  // "Print File..."
      print_file();
      break;
    case 1:  // "Close Accessories"
      close_accessories();
      break;
    case 2:  // "Quit"
      dispatch_input({env_input_kind::quit});
      break;
    default:
      break;
  }
}

// The accessory's windows go first, then each of its desk entries hears message 41.
void env_core::close_accessories() {
  for (int h = 1; h <= env_max_windows; h++) {
    if (!windows_[h].created || windows_[h].owner != env_accessory_app) continue;
    close_window(h);
    windows_[h] = window{};
  }
  for (const env_desk::entry& d : desk_.entries()) {
    if (d.owner != env_accessory_app) continue;
    queue_message(d.owner, {msg_accessories_gone, env_desktop_app, 0, 0, d.id, 0, 0, 0});
  }
}

// "Print File...": the desktop's own application picks a file and asks the accessory to
// print it, one copy, kept afterwards; the reply (101) is counted off when it comes.
void env_core::print_file() {
  std::string name;
  std::string& mask = desk_.print_mask();
  if (!pick_file(mask, name, 67, 13) || name.empty()) return;
  std::string path = mask.substr(0, mask.find_last_of("\\:") + 1) + name;
  if (post_message(env_desktop_app, {msg_print_file, env_desktop_app, 0, 0, 0, 0, 1, 0}, path)) {
    desk_.print_requested();
  }
}
