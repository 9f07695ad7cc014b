// The menu bar at work: a press on a title opens its menu; a click on an entry (or a release
// on one after dragging from the title) chooses it; a press anywhere else closes the menu.
// The keyboard works it too, whether the menu opened by a press or by F10: Left and Right go
// from menu to menu, Up and Down through the entries, Return or Space chooses the entry
// shown, Escape or F10 closes. A menu the keys open (F10, Left, Right) shows its first entry
// highlighted, so that Return chooses it at once; one a press opens shows none until the
// pointer or a key moves there. The menu is drawn over the screen and what it covered is put
// back when it closes. The interaction owns the menus as they were when it opened, what is
// open and what it covers.
#include <algorithm>

#include "host/xol/env_core.h"
#include "host/xol/env_font.h"
#include "host/xol/env_modal.h"

// Handed the screen, the pointer, the menus as they are when it opens, and the place to
// tell where its entries show.
class env_menu_modal : public env_modal {
 public:
  env_menu_modal(env_screen& screen, const env_pointer& pointer, std::vector<env_menu_info> menus,
                 int menu, bool by_key, env_overlay& shown)
      : screen_(screen), pointer_(pointer), menus_(std::move(menus)), shown_(shown) {
    open(menu, by_key);
  }

  bool feed(const env_input& ev) override {
    int x = pointer_.x, y = pointer_.y;
    switch (ev.kind) {
      case env_input_kind::move:
        if (!menus_[menu_].title_rect.contains(x, y)) moved_ = true;
        highlight(entry_at(x, y));
        return true;
      case env_input_kind::button_down: {
        int e = entry_at(x, y);
        if (e >= 0) return choose(e);
        int t = title_at(x, y);
        close();
        if (t >= 0 && t != menu_) {
          open(t, false);
        } else {
          done = true;
        }
        return true;
      }
      case env_input_kind::button_up: {
        int e = entry_at(x, y);
        if (e >= 0 && moved_) return choose(e);
        return true;
      }
      case env_input_kind::key:
        return key(ev.key);
      default:
        return true;
    }
  }
  void cancel() override {
    close();
    done = true;
  }
  // The menu and the entry chosen (both -1 when nothing was).
  int menu() const { return menu_chosen_; }
  int chosen() const { return chosen_; }

 private:
  // Scan codes of the arrows, and the characters of Return, Space and Escape.
  static constexpr uint8_t scan_up = 0x48, scan_left = 0x4B, scan_right = 0x4D, scan_down = 0x50;

  // While the menu is open every key is its own: those it does not use do nothing.
  bool key(uint16_t word) {
    const auto ch = static_cast<uint8_t>(word & 0xFF), scan = static_cast<uint8_t>(word >> 8);
    const int count = static_cast<int>(menus_.size());
    if (ch == 0x1B || word == env_key_f10) {
      close();
      done = true;
    } else if (ch == 0 && (scan == scan_left || scan == scan_right)) {
      int next = (menu_ + (scan == scan_left ? count - 1 : 1)) % count;
      close();
      open(next, true);
    } else if (ch == 0 && (scan == scan_up || scan == scan_down)) {
      const int entries = static_cast<int>(menus_[menu_].entries.size());
      if (entries == 0) return true;
      int e = hover_ < 0 ? (scan == scan_up ? entries - 1 : 0)
                         : (hover_ + (scan == scan_up ? entries - 1 : 1)) % entries;
      highlight(e);
    } else if ((ch == '\r' || ch == ' ') && hover_ >= 0) {
      return choose(hover_);
    }
    return true;
  }

  void open(int menu, bool by_key) {
    menu_ = menu;
    hover_ = -1;
    moved_ = false;
    const env_menu_info& m = menus_[menu];
    screen_.invert(m.title_rect, m.title_rect);
    drop_ = {};
    for (const env_rect& r : m.entry_rects) drop_ = env_union(drop_, r);
    if (drop_.empty()) return;
    drop_ = {drop_.x - 1, drop_.y - 1, drop_.w + 3, drop_.h + 3};  // frame and shadow
    saved_ = screen_.save(drop_);
    env_screen& s = screen_;
    env_rect box{drop_.x, drop_.y, drop_.w - 1, drop_.h - 1};
    s.fill(box, s.white(), drop_);
    s.frame(box, 1, s.black(), drop_);
    s.fill({box.right(), box.y + 2, 1, box.h}, s.black(), drop_);
    s.fill({box.x + 2, box.bottom(), box.w - 1, 1}, s.black(), drop_);
    for (size_t e = 0; e < m.entries.size(); e++) {
      const env_rect& r = m.entry_rects[e];
      s.text(r.x, r.y, m.entries[e].c_str(), 40, s.black(), -1, r);
    }
    // The frame and shadow are the menu's; the entries are laid out from the first.
    shown_ = {drop_, {m.entry_rects[0].x, drop_.y + 1}, 1};
    if (by_key) highlight(0);
  }
  void close() {
    if (menu_ < 0) return;
    if (!drop_.empty()) screen_.restore(drop_, saved_);
    const env_rect& t = menus_[menu_].title_rect;
    screen_.invert(t, t);
    drop_ = {};
    shown_ = {};
    menu_ = -1;
  }
  bool choose(int entry) {
    int menu = menu_;
    close();
    menu_chosen_ = menu;
    chosen_ = entry;
    done = true;
    return true;
  }
  void highlight(int entry) {
    if (entry == hover_) return;
    const env_menu_info& m = menus_[menu_];
    if (hover_ >= 0) screen_.invert(m.entry_rects[hover_], drop_);
    hover_ = entry;
    if (hover_ >= 0) screen_.invert(m.entry_rects[hover_], drop_);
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

  env_screen& screen_;
  const env_pointer& pointer_;
  std::vector<env_menu_info> menus_;
  int menu_ = -1, hover_ = -1, chosen_ = -1;
  bool moved_ = false;
  env_overlay& shown_;
  env_rect drop_;
  std::vector<uint8_t> saved_;
  int menu_chosen_ = -1;
};

void env_core::run_menu(int menu, bool by_key) {
  env_menu_modal m(screen_, events_.pointer(), desk_.menus(), menu, by_key, menu_shown_);
  events_.run_modal(m);
  // What the menu covered is back; the windows there draw it again, so that a front end
  // that reads characters as they are drawn (the terminal) reads them afresh.
  for (const env_menu_info& info : desk_.menus()) {
    env_rect drop;
    for (const env_rect& r : info.entry_rects) drop = env_union(drop, r);
    if (!drop.empty()) windows_.expose({drop.x - 1, drop.y - 1, drop.w + 3, drop.h + 3});
  }
  if (m.chosen() >= 0) menu_action(m.menu(), m.chosen());
}
