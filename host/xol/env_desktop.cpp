// The desktop's own input: presses on the menu bar, on frames and title bars and on windows
// below the top one, and what the menus' entries do. The front (env_core) runs it over the
// parts: the menus are the desk's, the windows the stack's, the messages the event queue's;
// the quit request is the front's own.
#include <algorithm>

#include "host/xol/env_core.h"
#include "host/xol/env_text.h"
#include "platform/abi/trap.h"

// A press that no modal interaction takes: the menu bar, a frame or title bar, or the work
// area of the window on top (the only press the accessory hears of).
void env_core::desktop_press(const env_input& ev) {
  if (ev.y < env_menu_bar_h) {
    std::vector<env_menu_info> ms = menus();
    for (size_t m = 0; m < ms.size(); m++) {
      if (ms[m].title_rect.contains(ev.x, ev.y)) return run_menu(static_cast<int>(m), false);
    }
    return;
  }
  int h = windows_.at(ev.x, ev.y);
  if (h == 0) return;
  int16_t owner = windows_.owner(h);
  int16_t hw = static_cast<int16_t>(h);
  if (h != windows_.top()) return events_.send(owner, {msg_topped, 0, 0, hw, 0, 0, 0, 0});
  if (windows_.close_box_rect(h).contains(ev.x, ev.y)) {
    return events_.send(owner, {msg_closed, 0, 0, hw, 0, 0, 0, 0});
  }
  if (windows_.title_bar_rect(h).contains(ev.x, ev.y)) {
    if (windows_.kind(h) & xol_kind_move) drag_window(h);
    return;
  }
  if (windows_.work(h).contains(ev.x, ev.y) && owner == env_accessory_app) events_.queue_press(ev);
}

// A person's quit is asked about when the question has something to say (files still
// waiting to print); only the first button goes on to quit.
void env_core::quit(bool ask) {
  if (ask && quit_question_) {
    std::string question = quit_question_();
    if (!question.empty()) {
      size_t buttons = question.rfind('[');
      int last = 1 + static_cast<int>(std::count(question.begin() + static_cast<long>(buttons),
                                                 question.end(), '|'));
      if (alert(last, question) != 1) return;
    }
  }
  quit_requested_ = true;
  quit_chosen_ = ask;
  if (quit_handler_) quit_handler_();
}

bool env_core::choose_menu(std::string_view text) {
  std::string want = env_trim(text);
  for (const env_menu_info& m : menus()) {
    for (size_t e = 0; e < m.entries.size(); e++) {
      if (env_trim(m.entries[e]) != want) continue;
      env_rect t = m.title_rect, r = m.entry_rects[e];
      feed_click(t.x + t.w / 2, t.y + t.h / 2);
      feed_click(r.x + r.w / 2, r.y + r.h / 2);
      return true;
    }
  }
  return false;
}

void env_core::menu_action(int menu, int entry) {
  if (menu == env_menu_desk) {
    const std::vector<env_desk::entry>& entries = desk_.entries();
    if (entry < 0 || entry >= static_cast<int>(entries.size())) return;
    const env_desk::entry& d = entries[static_cast<size_t>(entry)];
    events_.send(d.owner, {msg_desk_entry, env_desktop_app, 0, 0, d.id, 0, 0, 0});
    return;
  }
  const std::vector<env_menu_info> ms = menus();
  const std::vector<std::string>& file = ms[env_menu_file].entries;
  if (entry < 0 || entry >= static_cast<int>(file.size())) return;
  std::string chosen = env_trim(file[static_cast<size_t>(entry)]);
  if (chosen == "Print File...") {
    print_file();
  } else if (chosen == "Printer...") {
    if (printer_chooser_) printer_chooser_();
  } else if (chosen == "Close Accessories") {
    close_accessories();
  } else if (chosen == "Keys...") {
    show_keys();
  } else if (chosen == "Quit") {
    quit(true);
  }
}

void env_core::set_printer_chooser(std::function<void()> action) {
  printer_chooser_ = std::move(action);
  desk_.set_printer_entry(static_cast<bool>(printer_chooser_));
}

// The desktop's own keys. F10 opens the menu bar (the menu then goes by the arrows, Return
// and Escape); F6 brings another window to the front and Ctrl+W closes the top one; Ctrl+Q
// takes File > Quit's own path, so it asks first when that asks; Ctrl+C copies (when there is
// something to copy) and Ctrl+V pastes. The key word's character tells them; the keys of a
// modal interaction are its own.
bool env_core::desktop_key(const env_input& ev) {
  if (ev.key == env_key_f10) {
    run_menu(env_menu_desk, true);
    return true;
  }
  if (ev.key == env_key_f6) {
    next_window((ev.shift & 3) != 0);
    return true;
  }
  switch (ev.key & 0xFF) {
    case env_char_ctrl_q: {
      const std::vector<std::string> file = menus()[env_menu_file].entries;
      for (size_t e = 0; e < file.size(); e++)
        if (env_trim(file[e]) == "Quit") menu_action(env_menu_file, static_cast<int>(e));
      return true;
    }
    case env_char_ctrl_c: {
      // Nothing to copy: the key is the window's in front.
      std::string text = copy_source_ ? copy_source_() : std::string();
      if (text.empty()) return false;
      env_frontend* f = events_.frontend();
      if (f != nullptr) f->set_clipboard(text);
      return true;
    }
    case env_char_ctrl_w:
      close_top_window();
      return true;
    case env_char_ctrl_v: {
      env_frontend* f = events_.frontend();
      if (f != nullptr) paste_text(f->clipboard());
      return true;
    }
    default:
      return false;
  }
}

void env_core::paste_text(std::string_view text) {
  if (!paste_keys_ || text.empty()) return;
  std::vector<uint16_t> keys = paste_keys_(text);
  if (keys.size() > paste_max_keys) keys.resize(paste_max_keys);
  events_.input_keys_first(keys);
}

// The accessory's windows go first, then each of its desk entries hears message 41.
void env_core::close_accessories() {
  windows_.remove_owned_by(env_accessory_app);
  for (const env_desk::entry& d : desk_.entries()) {
    if (d.owner != env_accessory_app) continue;
    events_.send(d.owner, {msg_accessories_gone, env_desktop_app, 0, 0, d.id, 0, 0, 0});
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
