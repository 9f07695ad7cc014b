// The alert: a centred box with an icon, up to five lines and up to three buttons. A click
// on a button (released over it) or Return for the default button ends it; Tab and the
// arrows move the default from button to button. The alert owns
// its dialog and the button being pressed.
#include <algorithm>

#include "host/xol/env_alert_parse.h"
#include "host/xol/env_core.h"
#include "host/xol/env_dialog.h"
#include "host/xol/env_font.h"
#include "host/xol/env_modal.h"

namespace {

constexpr uint8_t icon_chars[4] = {0, '!', '?', 'X'};
constexpr int cw = env_font_w, ch = env_font_h;

env_dialog build(const env_alert_text& t, int default_button, std::vector<int>& buttons) {
  size_t chars = 0, button_chars = 0;
  for (const std::string& l : t.lines) chars = std::max(chars, l.size());
  for (const std::string& b : t.buttons) button_chars = std::max(button_chars, b.size());
  int text_x = t.icon != 0 ? 6 * cw : 2 * cw;
  int bw = static_cast<int>(button_chars + 2) * cw;
  int nb = static_cast<int>(t.buttons.size());
  int row_w = nb * bw + (nb - 1) * 2 * cw;
  int w = std::max(text_x + static_cast<int>(chars) * cw + 2 * cw, row_w + 4 * cw);
  int lines_h = std::max<int>(static_cast<int>(t.lines.size()), t.icon != 0 ? 3 : 1) * ch;
  int h = ch + lines_h + ch + ch + 6 + ch;
  env_dialog d(w, h);
  if (t.icon != 0) {
    d.add(0, obj_char_box, 0, look_word(icon_chars[t.icon], 2, 0x1100),
          {2 * cw, ch, 2 * cw, 2 * ch});
  }
  for (size_t i = 0; i < t.lines.size(); i++) {
    d.add_text(
        0, obj_text, 0, t.lines[i],
        {text_x, ch + static_cast<int>(i) * ch, static_cast<int>(t.lines[i].size()) * cw, ch});
  }
  int bx = w - 2 * cw - row_w, by = ch + lines_h + ch;
  for (int i = 0; i < nb; i++) {
    uint16_t flags = flag_selectable | flag_exit | (i + 1 == default_button ? flag_default : 0);
    buttons.push_back(d.add_text(0, obj_button, flags, t.buttons[static_cast<size_t>(i)],
                                 {bx + i * (bw + 2 * cw), by, bw, ch + 6}));
  }
  return d;
}

// Handed the dialog it shows, the screen and the pointer.
class alert_modal : public env_modal {
 public:
  alert_modal(env_dialog& d, env_screen& screen, const env_pointer& pointer,
              std::vector<int> buttons, int default_button)
      : d_(d),
        screen_(screen),
        pointer_(pointer),
        buttons_(std::move(buttons)),
        default_(default_button) {}

  bool feed(const env_input& ev) override {
    int x = pointer_.x, y = pointer_.y;
    switch (ev.kind) {
      case env_input_kind::button_down: {
        int o = d_.find(x, y);
        for (size_t i = 0; i < buttons_.size(); i++) {
          if (buttons_[i] == o) press(static_cast<int>(i));
        }
        return true;
      }
      case env_input_kind::move:
        if (pressed_ >= 0) show(d_.rect_of(buttons_[pressed_]).contains(x, y));
        return true;
      case env_input_kind::button_up:
        if (pressed_ >= 0 && d_.rect_of(buttons_[pressed_]).contains(x, y)) {
          result = pressed_ + 1;
          done = true;
        }
        if (pressed_ >= 0) show(false);
        pressed_ = -1;
        return true;
      case env_input_kind::key:
        return key(ev.key);
      default:
        return true;
    }
  }
  void cancel() override {
    result = default_ >= 1 && default_ <= static_cast<int>(buttons_.size()) ? default_ : 1;
    done = true;
  }
  int result = 0;

 private:
  // Return chooses the default button; Tab or Right makes the next button the default, Left
  // or Shift+Tab the one before, so that the keyboard reaches every button.
  bool key(uint16_t word) {
    const auto c = static_cast<uint8_t>(word & 0xFF), scan = static_cast<uint8_t>(word >> 8);
    const int n = static_cast<int>(buttons_.size());
    const bool has_default = default_ >= 1 && default_ <= n;
    if (c == '\r' && has_default) {
      result = default_;
      done = true;
    } else if (n > 0 && (c == '\t' || (c == 0 && (scan == 0x4D || scan == 0x4B || scan == 0x0F)))) {
      const bool back = c == 0 && scan != 0x4D;
      int next = !has_default ? (back ? n : 1) : (default_ - 1 + (back ? n - 1 : 1)) % n + 1;
      make_default(next);
    }
    return true;
  }
  void make_default(int button) {
    for (int i = 0; i < static_cast<int>(buttons_.size()); i++) {
      uint16_t& flags = d_.at(buttons_[static_cast<size_t>(i)]).flags;
      flags = static_cast<uint16_t>(i + 1 == button ? flags | flag_default : flags & ~flag_default);
    }
    default_ = button;
    d_.draw(screen_, 0);
  }
  void press(int i) {
    pressed_ = i;
    show(true);
  }
  void show(bool selected) {
    d_.at(buttons_[pressed_]).state = selected ? state_selected : 0;
    d_.draw(screen_, buttons_[pressed_]);
  }
  env_dialog& d_;
  env_screen& screen_;
  const env_pointer& pointer_;
  std::vector<int> buttons_;
  int default_;
  int pressed_ = -1;
};

}  // namespace

int env_core::alert(int default_button, const std::string& text) {
  env_alert_text t = env_alert_parse(text.c_str());
  std::vector<int> buttons;
  env_dialog d = build(t, default_button, buttons);
  d.show(screen_, screen_.bounds());
  alert_modal m(d, screen_, events_.pointer(), buttons, default_button);
  run_dialog(d, m);
  d.hide(screen_);
  return m.result;
}

// 52: default button; the text -> the button chosen, from 1.
int16_t env_core::op_alert(op_args& a) {
  const char* text = static_cast<const char*>(a.addr[0]);
  return static_cast<int16_t>(alert(a.in[0], text != nullptr ? text : ""));
}
