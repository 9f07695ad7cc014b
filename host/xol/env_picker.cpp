// The file picker: the directory and its pattern, a row of the drives there are, a list of
// ten lines (the way up, subdirectories marked with '\', files) with arrows to scroll it, the
// name being chosen, and OK and Cancel. A click on a list line opens a directory or takes a
// file's name; typing edits the name; Return is OK, Escape is Cancel. Up and Down (PgUp and
// PgDn by ten lines, Home and End to the ends) move a mark through the list, scrolling it, and
// the name follows the mark: a file's name, nothing on a directory. Return on a marked
// directory (or the way up) opens it; on a marked file it is OK. Typing takes the mark away.
// OK with the typed name of a directory there (or "..") opens it.
// OK with a typed name that names no file there says so in the picker, which stays open.
// The picker owns its dialog, the first line shown and the mark; where it is, the model.
#include <algorithm>
#include <cstring>

#include "host/xol/env_core.h"
#include "host/xol/env_dialog.h"
#include "host/xol/env_font.h"
#include "host/xol/env_modal.h"
#include "host/xol/env_picker_model.h"

namespace {

constexpr int cw = env_font_w, ch = env_font_h;
constexpr int list_lines = 10;
constexpr int list_chars = 26;
constexpr int max_drive_buttons = 12;
constexpr uint16_t key_up = 0x4800, key_down = 0x5000, key_page_up = 0x4900, key_page_down = 0x5100,
                   key_home = 0x4700, key_end = 0x4F00;

std::string fit(const std::string& s, size_t chars) {
  if (s.size() <= chars) return s;
  return "..." + s.substr(s.size() - (chars - 3));
}

// Handed the model it shows, the screen and the pointer; its dialog is shown from its
// making to its end.
class picker_modal : public env_modal {
 public:
  picker_modal(env_picker_model& model, env_screen& screen, const env_pointer& pointer)
      : model_(model), screen_(screen), pointer_(pointer), d_(44 * cw, 21 * ch) {
    d_.add_text(0, obj_text, 0, "Choose a file", {15 * cw, ch / 2, 13 * cw, ch});
    path_ = d_.add_text(0, obj_text, 0, "", {2 * cw, 2 * ch, 40 * cw, ch});
    int x = 2 * cw;
    for (char letter : model_.drives()) {
      if (static_cast<int>(drive_objs_.size()) >= max_drive_buttons) break;
      drive_objs_.push_back(d_.add_text(0, obj_button, flag_selectable, std::string(1, letter),
                                        {x, 3 * ch + 8, 3 * cw, ch}));
      drive_letters_.push_back(letter);
      x += 3 * cw + cw / 2;
    }
    int list = d_.add(0, obj_box, 0, look_word(0, -1, 0x1100),
                      {2 * cw, 5 * ch, 32 * cw, list_lines * ch + 4});
    for (int i = 0; i < list_lines; i++) {
      lines_.push_back(
          d_.add_text(list, obj_text, flag_selectable, "", {cw, 2 + i * ch, 30 * cw, ch}));
    }
    up_ = d_.add(0, obj_char_box, flag_selectable, look_word(0x18, -1, 0x1100),
                 {35 * cw, 5 * ch, 3 * cw, ch + 4});
    down_ = d_.add(0, obj_char_box, flag_selectable, look_word(0x19, -1, 0x1100),
                   {35 * cw, 5 * ch + list_lines * ch + 4 - (ch + 4), 3 * cw, ch + 4});
    d_.add_text(0, obj_text, 0, "Name:", {2 * cw, 16 * ch + 4, 5 * cw, ch});
    name_ = d_.add_text(0, obj_text, 0, "", {8 * cw, 16 * ch + 4, 16 * cw, ch});
    said_ = d_.add_text(0, obj_text, 0, "", {2 * cw, 17 * ch + 4, 40 * cw, ch});
    ok_ = d_.add_text(0, obj_button, flag_selectable | flag_exit | flag_default, "OK",
                      {22 * cw, 18 * ch + 4, 8 * cw, ch + 6});
    cancel_ = d_.add_text(0, obj_button, flag_selectable | flag_exit, "Cancel",
                          {32 * cw, 18 * ch + 4, 9 * cw, ch + 6});
    update();
    d_.show(screen_, screen_.bounds());
  }
  ~picker_modal() override { d_.hide(screen_); }
  picker_modal(const picker_modal&) = delete;
  picker_modal& operator=(const picker_modal&) = delete;

  env_dialog& dialog() { return d_; }

  bool feed(const env_input& ev) override {
    if (ev.kind == env_input_kind::key) return key(ev.key);
    if (ev.kind != env_input_kind::button_down) return true;
    int o = d_.find(pointer_.x, pointer_.y);
    if (o == ok_) return finish(true);
    if (o == cancel_) return finish(false);
    said_text_.clear();
    if (o == up_) scroll(-1);
    if (o == down_) scroll(1);
    for (size_t i = 0; i < drive_objs_.size(); i++) {
      if (o == drive_objs_[i] && model_.set_drive(drive_letters_[i])) {
        top_ = 0;
        mark_ = -1;
      }
    }
    for (int i = 0; i < list_lines; i++) {
      if (o != lines_[static_cast<size_t>(i)]) continue;
      const int entry = top_ + i;
      if (entry >= static_cast<int>(model_.entries().size())) continue;
      if (model_.entries()[static_cast<size_t>(entry)].is_dir) {
        open(entry);
      } else if (model_.choose(static_cast<size_t>(entry))) {
        mark_ = entry;
      }
    }
    redraw();
    return true;
  }
  void cancel() override { finish(false); }
  bool confirmed = false;

 private:
  bool key(uint16_t key) {
    char c = static_cast<char>(key & 0xFF);
    const int entries = static_cast<int>(model_.entries().size());
    if (c == '\r' && mark_ >= 0 && model_.entries()[static_cast<size_t>(mark_)].is_dir) {
      said_text_.clear();
      open(mark_);
      redraw();
      return true;
    }
    if (c == '\r') return finish(true);
    if (c == 0x1B) return finish(false);
    said_text_.clear();
    const uint16_t scan = key & 0xFF00;
    if (c == 0 && (scan == key_home || scan == key_end)) {
      move_mark(scan == key_home ? 0 : entries - 1);
    } else if (c == 0 && (scan == key_up || scan == key_down || scan == key_page_up ||
                          scan == key_page_down)) {
      // Without a mark, the first line shown is marked first.
      const int by = scan == key_up        ? -1
                     : scan == key_down    ? 1
                     : scan == key_page_up ? -list_lines
                                           : list_lines;
      move_mark(mark_ < 0 ? top_ : mark_ + by);
    } else if (c == '\b') {
      model_.backspace();
      mark_ = -1;
    } else if (model_.type(c)) {
      mark_ = -1;
    }
    redraw();
    return true;
  }
  // The mark on entry e (kept to the list), shown: the list scrolls to it, and the name
  // becomes the file's, or nothing for a directory.
  void move_mark(int e) {
    const int entries = static_cast<int>(model_.entries().size());
    if (entries == 0) return;
    mark_ = std::clamp(e, 0, entries - 1);
    top_ = std::clamp(top_, mark_ - list_lines + 1, mark_);
    if (model_.entries()[static_cast<size_t>(mark_)].is_dir ||
        !model_.choose(static_cast<size_t>(mark_)))
      model_.set_name("");
  }
  // Into the directory of entry e (or up, for the way up), its list from the top, unmarked.
  void open(int e) {
    if (model_.choose(static_cast<size_t>(e))) {
      top_ = 0;
      mark_ = -1;
    }
  }
  // A typed name that names a directory there, or ".." the way up, opens it as a click on its
  // line does, so that the keyboard reaches every directory. One that names no file is
  // refused here, so that only a file that exists is handed on.
  bool finish(bool ok) {
    if (ok && open_typed_directory()) return true;
    const std::string& name = model_.name();
    if (ok && !name.empty() && name != "." && name != ".." && !model_.holds_file(name)) {
      said(fit("There is no file " + name + " here", 40));
      return true;
    }
    confirmed = ok;
    done = true;
    return true;
  }
  bool open_typed_directory() {
    const std::string name = model_.name();
    for (size_t i = 0; i < model_.entries().size(); i++) {
      const env_picker_entry& e = model_.entries()[i];
      bool named = e.is_up
                       ? name == ".."
                       : e.is_dir && e.name.size() == name.size() && env_dos_match(e.name, name);
      if (!named) continue;
      if (model_.choose(i)) {
        top_ = 0;
        mark_ = -1;
        model_.set_name("");
      }
      said_text_.clear();
      redraw();
      return true;
    }
    return false;
  }
  void said(const std::string& text) {
    said_text_ = text;
    redraw();
  }
  void scroll(int by) {
    int most = std::max(0, static_cast<int>(model_.entries().size()) - list_lines);
    top_ = std::clamp(top_ + by, 0, most);
  }
  void update() {
    d_.set_text(path_, fit(model_.mask(), 40));
    for (int i = 0; i < list_lines; i++) {
      size_t e = static_cast<size_t>(top_ + i);
      std::string text;
      if (e < model_.entries().size()) {
        const env_picker_entry& en = model_.entries()[e];
        text = en.is_dir ? en.name + "\\" : en.name;
      }
      d_.set_text(lines_[static_cast<size_t>(i)], fit(text, list_chars));
      d_.at(lines_[static_cast<size_t>(i)]).state = top_ + i == mark_ ? state_selected : 0;
    }
    d_.set_text(name_, model_.name() + "_");
    d_.set_text(said_, said_text_);
  }
  void redraw() {
    update();
    d_.draw(screen_, 0);
  }

  env_picker_model& model_;
  env_screen& screen_;
  const env_pointer& pointer_;
  env_dialog d_;
  int path_ = 0, up_ = 0, down_ = 0, name_ = 0, said_ = 0, ok_ = 0, cancel_ = 0;
  std::string said_text_;  // why the name was refused
  std::vector<int> lines_, drive_objs_;
  std::vector<char> drive_letters_;
  int top_ = 0;
  int mark_ = -1;  // the entry marked by the keys or a click on a file, -1 for none
};

}  // namespace

bool env_core::pick_file(std::string& mask, std::string& name, size_t max_mask, size_t max_name) {
  env_picker_model model(files_, mask, name, max_mask, max_name);
  bool confirmed = false;
  {
    picker_modal m(model, screen_, events_.pointer());
    run_dialog(m.dialog(), m);
    confirmed = m.confirmed;
  }
  mask = model.mask();
  std::string picked = model.name();
  if (confirmed) name = (picked == "." || picked == "..") ? std::string() : picked;
  return confirmed;
}

// 90: directory and mask (68 bytes), name (14 bytes), both updated -> int_out[1] 0 when
// cancelled. Neither buffer is read or written past its size.
int16_t env_core::op_pick_file(op_args& a) {
  constexpr size_t mask_bytes = 68, name_bytes = 14;
  auto* path = static_cast<char*>(a.addr[0]);
  auto* name_buf = static_cast<char*>(a.addr[1]);
  if (path == nullptr || name_buf == nullptr) return 0;
  std::string mask(path, strnlen(path, mask_bytes - 1));
  std::string name(name_buf, strnlen(name_buf, name_bytes - 1));
  bool ok = pick_file(mask, name, mask_bytes - 1, name_bytes - 1);
  size_t n = std::min(mask.size(), mask_bytes - 1);
  std::memcpy(path, mask.data(), n);
  path[n] = 0;
  if (ok) {
    n = std::min(name.size(), name_bytes - 1);
    std::memcpy(name_buf, name.data(), n);
    name_buf[n] = 0;
  }
  a.out[1] = ok ? 1 : 0;
  return 1;
}
