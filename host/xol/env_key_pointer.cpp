// The keyboard pointer, as a desktop's mouse keys: F9 turns it on and off. While it is on
// the arrows move the pointer a character cell at a time (with Shift four cells), Space and
// Return press and let go the button where it is, D holds the button down until D (or Space
// or Return) lets it go, so that a window is dragged by its title bar, and Escape turns it
// off. Every other key is typed as usual. A dialog takes the keys for itself: as one opens
// the pointer goes off, so that Return there chooses the default button and letters and
// arrows reach the dialog; F9 turns it on inside as anywhere, and as the dialog goes the
// pointer comes back if it was on before.
//
// A menu opened by F10 is worked by the keys as with the pointer off: while it is open the
// arrows, Return and Escape are the menu's (Space still clicks where the pointer is). The
// pointer stays where it was, and clicks what its cell shows over the menu.
//
// Its keys become the same raw input a mouse gives (a move, a press and a release), queued
// in order with the rest, so a click by keys reaches whatever a mouse click there reaches:
// a menu, a frame, a tool's objects, a dialog's buttons.
#include <algorithm>

#include "host/xol/env_core.h"
#include "host/xol/env_font.h"
#include "platform/abi/trap.h"

namespace {

constexpr uint16_t key_up = 0x4800, key_down = 0x5000, key_left = 0x4B00, key_right = 0x4D00;
constexpr uint16_t shift_either = 1 | 2;
constexpr uint16_t control_or_alternate = 4 | 8;
constexpr int long_step = 4;  // cells that Shift and an arrow move

}  // namespace

void env_core::input_key(uint16_t key, uint16_t shift) {
  if (key == env_key_f9 && !(shift & control_or_alternate)) return set_key_pointer(!key_pointer_);
  if (key_pointer_ && !menu_key(key, shift) && key_pointer_key(key, shift)) return;
  events_.input_key(key, shift);
}

// Told at the time each key comes, as the pointer's keys are: F10 opens the menus when
// nothing modal is open (or about to open), and closes a menu it opened; Return and Escape
// end such a menu. True for a key that goes to the menu.
bool env_core::menu_key(uint16_t key, uint16_t shift) {
  if (shift & control_or_alternate) return false;
  if (key == env_key_f10) {
    menu_by_keys_ = !menu_by_keys_ && !events_.modal_active();
    return true;
  }
  if (!menu_by_keys_) return false;
  switch (key) {
    case key_up:
    case key_down:
    case key_left:
    case key_right:
      return true;
    default:
      break;
  }
  const auto ch = static_cast<uint8_t>(key & 0xFF);
  if (ch != '\r' && ch != 0x1B) return false;
  menu_by_keys_ = false;
  return true;
}

// A mouse that moves while the keyboard pointer is on takes it along.
void env_core::moved_to(int x, int y) {
  env_point at{x, y};
  if (at == input_at_) return;
  input_at_ = at;
  if (key_pointer_) key_pointer_shown();
}

// On, the pointer goes to the middle of the cell it is in, so that each step lands on the
// middle of a cell; off, a button still held is let go.
void env_core::set_key_pointer(bool on) {
  if (!on && key_holding_) {
    key_holding_ = false;
    events_.input_button(false, input_at_.x, input_at_.y, 0);
  }
  key_pointer_ = on;
  menu_by_keys_ = false;
  if (on) key_pointer_step(0, 0);
  key_pointer_shown();
}

bool env_core::key_pointer_key(uint16_t key, uint16_t shift) {
  if (shift & control_or_alternate) return false;
  const int step = (shift & shift_either) ? long_step : 1;
  switch (key) {
    case key_up:
      key_pointer_step(0, -step);
      return true;
    case key_down:
      key_pointer_step(0, step);
      return true;
    case key_left:
      key_pointer_step(-step, 0);
      return true;
    case key_right:
      key_pointer_step(step, 0);
      return true;
    default:
      break;
  }
  const int x = input_at_.x, y = input_at_.y;
  switch (key & 0xFF) {
    case ' ':
    case '\r':
      // A click; with the button held by D, the drop. Either chooses or closes a menu.
      menu_by_keys_ = false;
      if (!key_holding_) events_.input_button(true, x, y, 0);
      key_holding_ = false;
      events_.input_button(false, x, y, 0);
      return true;
    case 'd':
    case 'D':
      menu_by_keys_ = false;
      // D holds the button down and lets it go again: a terminal tells no key's release, so
      // holding a key itself cannot hold the button.
      key_holding_ = !key_holding_;
      events_.input_button(key_holding_, x, y, 0);
      return true;
    case 0x1B:
      set_key_pointer(false);
      return true;
    default:
      return false;
  }
}

void env_core::run_dialog(env_dialog& d, env_modal& m) {
  env_dialog* outer = dialog_;
  dialog_ = &d;
  const bool was_on = key_pointer_;
  if (was_on) set_key_pointer(false);
  events_.run_modal(m);
  if (was_on && !key_pointer_) set_key_pointer(true);
  dialog_ = outer;
}

// From the middle of the pointer's cell, so many cells across and down, kept on the screen;
// the cells are the front end's where it has its own.
void env_core::key_pointer_step(int cols, int rows) {
  env_point at;
  env_frontend* f = events_.frontend();
  if (f == nullptr || !f->key_pointer_step(input_at_, cols, rows, at)) {
    const int last_col = std::max(0, screen_.width() / env_font_w - 1);
    const int last_row = std::max(0, screen_.height() / env_font_h - 1);
    const int col = std::clamp(input_at_.x / env_font_w + cols, 0, last_col);
    const int row = std::clamp(input_at_.y / env_font_h + rows, 0, last_row);
    at = {col * env_font_w + env_font_w / 2, row * env_font_h + env_font_h / 2};
  }
  if (at == input_at_) return;
  input_at_ = at;
  events_.input({env_input_kind::move, at.x, at.y, 0, 0});
  key_pointer_shown();
}

void env_core::key_pointer_shown() {
  if (env_frontend* f = events_.frontend()) f->key_pointer(key_pointer_, input_at_.x, input_at_.y);
}

// The window at the back comes to the front (so that F6 again and again goes round them
// all), or with Shift the one just behind the top one; its owner hears message 21, as from a
// click on it.
void env_core::next_window(bool behind) {
  std::vector<env_window_info> open = windows_.windows();
  if (open.size() < 2) return;
  int h = behind ? open[1].handle : open.back().handle;
  events_.send(windows_.owner(h), {msg_topped, 0, 0, static_cast<int16_t>(h), 0, 0, 0, 0});
}

// The top window's owner hears message 22, as from its close box; a window without one
// stays.
void env_core::close_top_window() {
  int h = windows_.top();
  if (h == 0 || !(windows_.kind(h) & xol_kind_close)) return;
  events_.send(windows_.owner(h), {msg_closed, 0, 0, static_cast<int16_t>(h), 0, 0, 0, 0});
}
