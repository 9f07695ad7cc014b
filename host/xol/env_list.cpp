// A list to choose one line from (File > "Printer..."): a title, the lines with the one
// chosen so far marked, and OK and Cancel. The mouse marks a line (a second click on the
// marked line chooses it); Up and Down move the mark, Return is OK, Escape is Cancel. The
// dialog owns its objects; the interaction the mark.
#include <algorithm>

#include "host/xol/env_core.h"
#include "host/xol/env_dialog.h"
#include "host/xol/env_font.h"
#include "host/xol/env_modal.h"

namespace {

constexpr int cw = env_font_w, ch = env_font_h;
constexpr size_t most_lines = 16;
constexpr size_t most_chars = 60;
constexpr uint16_t key_up = 0x4800, key_down = 0x5000;

std::string cut(const std::string& s) {
  // The dots count towards the limit: 61 characters become 57 and "...".
  return s.size() <= most_chars ? s : s.substr(0, most_chars - 3) + "...";
}

// The constructor builds and shows the dialog and the destructor hides it; in between, feed moves
// the mark until finish records the answer.
class list_modal : public env_modal {
 public:
  list_modal(const std::string& title, const std::vector<std::string>& lines, int selected,
             env_screen& screen, const env_pointer& pointer)
      : screen_(screen), pointer_(pointer), d_(1, 1) {
    // Lines past the sixteenth are left out; the rest keep their order, so an index here is also
    // the caller's index.
    size_t n = std::min(lines.size(), most_lines);
    size_t chars = std::max<size_t>(cut(title).size(), 24);
    for (size_t i = 0; i < n; i++) chars = std::max(chars, cut(lines[i]).size());
    int w = static_cast<int>(chars + 4) * cw;
    int list_h = static_cast<int>(n) * ch + 4;
    // Half a row, the title, half a row, the list, a row, the buttons, half a row: three lines
    // make list_h 52 and h 130, with the buttons at 100 to 122.
    int h = ch / 2 + ch + ch / 2 + list_h + ch + (ch + 6) + ch / 2;
    // The size depends on the texts, so the 1 by 1 dialog from the initialiser is replaced before
    // anything is added.
    d_ = env_dialog(w, h);
    d_.add_text(0, obj_text, 0, cut(title), {2 * cw, ch / 2, static_cast<int>(chars) * cw, ch});
    int box = d_.add(0, obj_box, 0, look_word(0, -1, 0x1100),
                     {cw, 2 * ch, static_cast<int>(chars + 2) * cw, list_h});
    for (size_t i = 0; i < n; i++) {
      lines_.push_back(
          d_.add_text(box, obj_text, flag_selectable, cut(lines[i]),
                      {cw, 2 + static_cast<int>(i) * ch, static_cast<int>(chars) * cw, ch}));
    }
    int by = 2 * ch + list_h + ch;
    cancel_ = d_.add_text(0, obj_button, flag_selectable | flag_exit, "Cancel",
                          {w - 11 * cw, by, 9 * cw, ch + 6});
    ok_ = d_.add_text(0, obj_button, flag_selectable | flag_exit | flag_default, "OK",
                      {w - 21 * cw, by, 8 * cw, ch + 6});
    // An empty list has no mark, and clamp must not see an upper bound of -1. Otherwise a
    // selection out of range goes to the nearest line: 20 of three lines marks 2. Nothing is drawn
    // yet, as show comes next.
    mark(n == 0 ? -1 : std::clamp(selected, 0, static_cast<int>(n) - 1), false);
    d_.show(screen_, screen_.bounds());
  }
  ~list_modal() override { d_.hide(screen_); }
  list_modal(const list_modal&) = delete;
  list_modal& operator=(const list_modal&) = delete;

  env_dialog& dialog() { return d_; }

  bool feed(const env_input& ev) override {
    if (ev.kind == env_input_kind::key) {
      char c = static_cast<char>(ev.key & 0xFF);
      // With an empty list marked_ is -1, so OK gives the same answer as Cancel.
      if (c == '\r') return finish(marked_);
      if (c == 0x1B) return finish(-1);
      int n = static_cast<int>(lines_.size());
      // An arrow's key word has no character in its low byte. The mark stops at either end and
      // does not wrap round.
      if (c == 0 && (ev.key & 0xFF00) == key_up && marked_ > 0) mark(marked_ - 1, true);
      if (c == 0 && (ev.key & 0xFF00) == key_down && marked_ + 1 < n) mark(marked_ + 1, true);
      return true;
    }
    if (ev.kind != env_input_kind::button_down) return true;
    int o = d_.find(pointer_.x, pointer_.y);
    if (o == ok_) return finish(marked_);
    if (o == cancel_) return finish(-1);
    for (size_t i = 0; i < lines_.size(); i++) {
      if (o != lines_[i]) continue;
      if (static_cast<int>(i) == marked_) return finish(marked_);
      mark(static_cast<int>(i), true);
    }
    return true;
  }
  void cancel() override { finish(-1); }
  int chosen = -1;

 private:
  // Returns true so that feed can end with it directly.
  bool finish(int line) {
    chosen = line;
    done = true;
    return true;
  }
  // The old line is cleared before the new one is set, so at most one is selected; -1 stands for
  // no line and is never used as an index.
  void mark(int line, bool draw) {
    if (marked_ >= 0) set(marked_, 0, draw);
    marked_ = line;
    if (marked_ >= 0) set(marked_, state_selected, draw);
  }
  void set(int line, uint16_t state, bool draw) {
    int obj = lines_[static_cast<size_t>(line)];
    d_.at(obj).state = state;
    if (draw) d_.draw(screen_, obj);
  }

  env_screen& screen_;
  // Held by reference: feed reads the position from here, not from the event, so it must outlive
  // this object.
  const env_pointer& pointer_;
  env_dialog d_;
  std::vector<int> lines_;
  int ok_ = 0, cancel_ = 0;
  int marked_ = -1;
};

}  // namespace

// Gives the index of the chosen line, or -1 when cancelled. The dialog is on the screen before
// run_dialog starts and leaves it as m is destroyed on return.
int env_core::choose_from_list(const std::string& title, const std::vector<std::string>& lines,
                               int selected) {
  list_modal m(title, lines, selected, screen_, events_.pointer());
  run_dialog(m.dialog(), m);
  return m.chosen;
}
