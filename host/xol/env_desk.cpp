// The desk: the application registry, the desk menu's entries, and the menu bar.
#include "host/xol/env_desk.h"

#include <algorithm>

#include "host/xol/env_font.h"
#include "host/xol/env_layout.h"
#include "host/xol/env_text.h"

namespace {

// clang-format off
const char* const menu_titles[] = {" Desk ", " File "};
// The order matters to menus(), which counts entries to place "Printer...". env_core::menu_action
// compares the trimmed wording, so the spaces are only padding, but a changed word must change
// there too.
const char* const file_entries[] = {"  Print File...  ", "  Close Accessories  ", "  Keys...",
                                    "  Quit"};
// clang-format on

constexpr int entry_h = env_font_h;

}  // namespace

env_desk::env_desk(env_screen& screen) : screen_(screen) {
  // The receiver captures this, which stays valid because a desk cannot be copied. A reply with
  // nothing awaited is ignored, so the count never falls below zero.
  apps_[env_desktop_app] = {"desktop", [this](const env_message& m) {
                              if (m[0] == msg_print_reply && print_awaiting_ > 0) print_awaiting_--;
                            }};
  // With no receiver, deliver() does nothing for the accessory; env_event_queue::send queues its
  // messages instead.
  apps_[env_accessory_app] = {"accessory", nullptr};
}

// Ids go round from 2, skipping those in use, so a long-running program that registers and
// unregisters many clients never runs out.
int16_t env_desk::register_app(std::string name, env_app_receiver receiver) {
  // This limit also makes the search below end: at most 255 ids are taken when it runs, out of the
  // 32766 from 2 to 0x7FFF.
  if (apps_.size() >= static_cast<size_t>(env_max_apps)) return -1;
  while (apps_.count(next_app_id_) != 0) {
    next_app_id_ = static_cast<int16_t>(next_app_id_ >= 0x7FFF ? 2 : next_app_id_ + 1);
  }
  int16_t id = next_app_id_;
  // Moving past the id just given keeps a freed id from being handed out again until the numbers
  // have gone round.
  next_app_id_ = static_cast<int16_t>(id >= 0x7FFF ? 2 : id + 1);
  apps_[id] = {std::move(name), std::move(receiver)};
  return id;
}

void env_desk::unregister_app(int16_t id) {
  if (id == env_desktop_app || id == env_accessory_app) return;
  apps_.erase(id);
}

void env_desk::deliver(int16_t to_app, const env_message& m) const {
  auto it = apps_.find(to_app);
  if (it != apps_.end() && it->second.receiver) it->second.receiver(m);
}

std::vector<std::string> env_desk::entry_texts() const {
  std::vector<std::string> out;
  for (const entry& d : entries_) out.push_back(d.text);
  return out;
}

std::vector<env_menu_info> env_desk::menus() const {
  // Titles run left to right from x = 8 without gaps: " Desk " has six characters, so File starts
  // at 8 + 6 * env_font_w.
  std::vector<env_menu_info> out(2);
  int x = 8;
  for (int m = 0; m < 2; m++) {
    out[m].title = menu_titles[m];
    int w = static_cast<int>(out[m].title.size()) * env_font_w;
    out[m].title_rect = {x, 0, w, env_menu_bar_h - 1};
    x += w;
  }
  for (const entry& d : entries_) out[env_menu_desk].entries.push_back(d.text);
  for (const char* e : file_entries) {
    out[env_menu_file].entries.push_back(e);
    // The size is 2 right after "Close Accessories" goes in, so "Printer..." lands third, ahead of
    // "Keys...". The size is then 3, and the test cannot hold again.
    if (printer_entry_ && out[env_menu_file].entries.size() == 2)  // before Quit
      out[env_menu_file].entries.push_back("  Printer...  ");
  }
  for (env_menu_info& m : out) {
    size_t chars = 0;
    for (const std::string& e : m.entries) chars = std::max(chars, e.size());
    // The open menu is as wide as its longest entry plus two cells, but never narrower than its
    // title.
    int w = std::max(m.title_rect.w, static_cast<int>(chars) * env_font_w + 2 * env_font_w);
    for (size_t e = 0; e < m.entries.size(); e++) {
      // One rectangle per entry at the same index; env_core::choose_menu relies on this to find
      // where to click.
      m.entry_rects.push_back(
          {m.title_rect.x + 1, env_menu_bar_h + 1 + static_cast<int>(e) * entry_h, w, entry_h});
    }
  }
  return out;
}

void env_desk::draw_menu_bar() {
  env_rect bar{0, 0, screen_.width(), env_menu_bar_h};
  // This wipes the status as well, which is why draw_status() has to run at the end.
  screen_.fill(bar, screen_.white(), bar);
  screen_.fill({0, env_menu_bar_h - 1, screen_.width(), 1}, screen_.black(), bar);
  for (const env_menu_info& m : menus()) {
    const env_rect& t = m.title_rect;
    screen_.text(t.x, t.y + (t.h - env_font_h) / 2, m.title.c_str(), 40, screen_.black(), -1, bar);
  }
  draw_status();
}

// The status sits at the right end, a cell from the edge, and starts no nearer the menus'
// titles than two cells.
env_rect env_desk::status_rect() const {
  std::vector<env_menu_info> ms = menus();
  int left = ms.back().title_rect.right() + 2 * env_font_w;
  // On a narrow screen the width becomes 0 rather than negative; status_shown() converts it to an
  // unsigned count, and draw_status() then draws nothing.
  return {left, 0, std::max(0, screen_.width() - env_font_w - left), env_menu_bar_h - 1};
}

std::string env_desk::status_shown() const {
  size_t room = static_cast<size_t>(status_rect().w / env_font_w);
  if (status_.size() <= room) return status_;
  if (room < 3) return std::string();
  // The dots count towards the room: with 10 cells, a status of 14 characters shows its first 7
  // and "...".
  return status_.substr(0, room - 3) + "...";
}

void env_desk::draw_status() {
  env_rect r = status_rect();
  if (r.w <= 0) return;
  // The old text may have been longer than the new one, so the whole area is cleared first.
  screen_.fill(r, screen_.white(), r);
  std::string text = status_shown();
  int x = r.right() - static_cast<int>(text.size()) * env_font_w;
  screen_.text(x, r.y + (r.h - env_font_h) / 2, text.c_str(), static_cast<int>(text.size()),
               screen_.black(), -1, r);
}

void env_desk::set_status(const std::string& text) {
  if (text == status_) return;
  status_ = text;
  draw_status();
}

int16_t env_desk::op_desk_entry(env_op_args& a) {
  int16_t owner = a.in[0];
  const char* text = static_cast<const char*>(a.addr[0]);
  if (!known(owner) || text == nullptr ||
      entries_.size() >= static_cast<size_t>(env_max_desk_entries)) {
    return -1;
  }
  // The id is separate from the entry's position. menu_action sends it to the owner in word 4 of
  // msg_desk_entry, so the owner can tell its entries apart.
  entries_.push_back({env_bounded(text, 40), owner, next_menu_id_});
  return next_menu_id_++;
}
