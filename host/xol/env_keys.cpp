// File > "Keys...": the keys of the tools (as the program gives them) and of the desktop, in
// columns side by side in a box drawn as an alert is, left by its OK button, Return or Escape.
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
  "  F10          menus: arrows, Return",
  "  Escape       closes a menu",
  "  Ctrl+C       copy the display",
  "  Ctrl+V       paste into the tool",
  "  Ctrl+Q       quit",
  "  Ctrl+W       close window in front",
  "  F6, Shift+F6 round the windows",
  "  F9           keyboard pointer",
  "Keyboard pointer (after F9)",
  "  arrows       move (Shift: by 4)",
  "  Space        click (or Return)",
  "  D            press, let go (drag)",
  "  Escape       off, as a dialog does",
  "File picker",
  "  Up, Down     mark a line, scroll",
  "  PgUp, PgDn   ten lines (Home, End)",
  "  Return       open it or take it",
  "  Escape       Cancel",
};
// clang-format on

// The list in columns side by side, a column as tall as the screen has room for. A heading
// and the lines under it stay in one column when they fit there; a group taller than a whole
// column goes on at the top of the next.
std::vector<std::vector<std::string>> keys_columns(const std::vector<std::string>& lines,
                                                   size_t rows) {
  std::vector<std::vector<std::string>> columns(1);
  for (size_t i = 0; i < lines.size();) {
    size_t end = i + 1;
    while (end < lines.size() && !lines[end].empty() && lines[end][0] == ' ') end++;
    const size_t group = end - i;
    if (!columns.back().empty() && columns.back().size() + group > rows && group <= rows)
      columns.emplace_back();
    for (; i < end; i++) {
      if (columns.back().size() == rows) columns.emplace_back();
      columns.back().push_back(lines[i]);
    }
  }
  return columns;
}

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
  // The box on the desk, below the menu bar's row of cells, with its frame and its shadow:
  // a line above the text, and two below it for the OK button. The box is whole lines high
  // and lies on the screen's rows, so that its frame, its text and its button each keep to
  // rows of their own in a front end of character cells.
  const int cell_rows = screen_.height() / ch - 1;
  const env_rect rows_area{0, ch, screen_.width(), cell_rows * ch};
  constexpr int frame_and_shadow = 2 + 2 + 4, button_h = ch + 6, gap_chars = 2;
  const int rows = std::max(1, cell_rows - 2 - 3);
  const std::vector<std::vector<std::string>> columns =
      keys_columns(keys_lines(), static_cast<size_t>(rows));
  // A column that would reach past the screen's edge is cut there; the tests hold the
  // program's own list to one that fits.
  const int room_chars = (screen_.width() - frame_and_shadow) / cw - 4;
  std::vector<int> xs;
  int chars = 0;
  size_t tallest = 0;
  for (const std::vector<std::string>& c : columns) {
    size_t widest = 0;
    for (const std::string& l : c) widest = std::max(widest, l.size());
    xs.push_back(xs.empty() ? 0 : chars + gap_chars);
    chars = xs.back() + static_cast<int>(widest);
    tallest = std::max(tallest, c.size());
  }
  chars = std::min(chars, room_chars);
  const int w = (chars + 4) * cw;
  const int h = (1 + static_cast<int>(tallest) + 2) * ch;
  env_dialog d(w, h);
  for (size_t c = 0; c < columns.size(); c++) {
    if (xs[c] >= chars) break;
    for (size_t i = 0; i < columns[c].size(); i++) {
      std::string l = columns[c][i];
      l.resize(std::min(l.size(), static_cast<size_t>(chars - xs[c])));
      d.add_text(
          0, obj_text, 0, l,
          {(2 + xs[c]) * cw, ch + static_cast<int>(i) * ch, static_cast<int>(l.size()) * cw, ch});
    }
  }
  const int bw = 4 * cw;
  int button = d.add_text(0, obj_button, flag_selectable | flag_exit | flag_default, "OK",
                          {w - 2 * cw - bw, h - 2 * ch + 4, bw, button_h});
  d.show(screen_, rows_area);
  keys_modal m(d, screen_, events_.pointer(), button);
  run_dialog(d, m);
  d.hide(screen_);
  // What lies below is back; the windows there draw it again, so that a front end that reads
  // characters as they are drawn (the terminal) reads them afresh.
  windows_.expose(d.area());
}
