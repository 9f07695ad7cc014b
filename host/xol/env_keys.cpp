// File > "Keys...": the keys of the tools (as the program gives them) and of the desktop, in
// a box drawn as an alert is, left by its OK button, Return or Escape.
#include <algorithm>

#include "host/xol/env_core.h"
#include "host/xol/env_dialog.h"
#include "host/xol/env_font.h"
#include "host/xol/env_modal.h"

namespace {

constexpr int cw = env_font_w, ch = env_font_h;

// clang-format off
const char* const desktop_keys[] = {
  "Desktop",
  "  F10       menus: arrows, Return chooses, Escape closes",
  "  Ctrl+C    copy the display    Ctrl+V  paste into the tool in front",
  "  Ctrl+Q    quit    Ctrl+W  close the window in front    F6  next window",
  "  F9        keyboard pointer on, off; arrows move it (Shift: by 4),",
  "            Space, Return click, D holds the button, Escape: off",
};
// clang-format on

// Handed the dialog, the pointer and its one button.
class keys_modal : public env_modal {
 public:
  keys_modal(env_dialog& d, env_screen& screen, const env_pointer& pointer, int button)
      : d_(d), screen_(screen), pointer_(pointer), button_(button) {}

  bool feed(const env_input& ev) override {
    const bool on_button = d_.rect_of(button_).contains(pointer_.x, pointer_.y);
    switch (ev.kind) {
      case env_input_kind::button_down:
        pressed_ = on_button;
        show(pressed_);
        return true;
      case env_input_kind::move:
        if (pressed_) show(on_button);
        return true;
      case env_input_kind::button_up:
        if (pressed_ && on_button) done = true;
        if (pressed_) show(false);
        pressed_ = false;
        return true;
      case env_input_kind::key: {
        auto c = static_cast<uint8_t>(ev.key & 0xFF);
        if (c == '\r' || c == 0x1B) done = true;
        return true;
      }
      default:
        return true;
    }
  }

 private:
  void show(bool selected) {
    d_.at(button_).state = selected ? state_selected : 0;
    d_.draw(screen_, button_);
  }
  env_dialog& d_;
  env_screen& screen_;
  const env_pointer& pointer_;
  int button_;
  bool pressed_ = false;
};

}  // namespace

std::vector<std::string> env_core::keys_lines() const {
  std::vector<std::string> lines = tool_keys_;
  lines.insert(lines.end(), std::begin(desktop_keys), std::end(desktop_keys));
  return lines;
}

void env_core::show_keys() {
  std::vector<std::string> lines = keys_lines();
  // As many lines as the screen has room for, each as wide as the screen allows.
  const int max_chars = screen_.width() / cw - 6;
  const int max_lines = std::max(1, screen_.height() / ch - 6);
  if (static_cast<int>(lines.size()) > max_lines) lines.resize(static_cast<size_t>(max_lines));
  size_t chars = 0;
  for (std::string& l : lines) {
    if (static_cast<int>(l.size()) > max_chars) l.resize(static_cast<size_t>(max_chars));
    chars = std::max(chars, l.size());
  }
  const int w = static_cast<int>(chars) * cw + 4 * cw;
  const int h = ch + static_cast<int>(lines.size()) * ch + ch + ch + 6 + ch;
  env_dialog d(w, h);
  for (size_t i = 0; i < lines.size(); i++) {
    d.add_text(0, obj_text, 0, lines[i],
               {2 * cw, ch + static_cast<int>(i) * ch, static_cast<int>(lines[i].size()) * cw, ch});
  }
  const int bw = 4 * cw;
  int button = d.add_text(0, obj_button, flag_selectable | flag_exit | flag_default, "OK",
                          {w - 2 * cw - bw, h - ch - ch - 6, bw, ch + 6});
  d.show(screen_, screen_.bounds());
  keys_modal m(d, screen_, events_.pointer(), button);
  env_dialog* outer = dialog_;
  dialog_ = &d;
  events_.run_modal(m);
  dialog_ = outer;
  d.hide(screen_);
  // What lies below is back; the windows there draw it again, so that a front end that reads
  // characters as they are drawn (the terminal) reads them afresh.
  windows_.expose(d.area());
}
