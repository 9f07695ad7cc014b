// The desktop in a terminal, through ncurses: for a machine without a display.
//
// The screen is shown as a grid of character cells (tty_grid), one terminal cell for each
// 8x16 cell of the screen, in the terminal's 16 colours where it has them (8 where it has
// only those), and in black and white otherwise: paper as the terminal's own background,
// dark areas in reverse video; dimmed text dim, the label of the button Return chooses bold.
// A terminal smaller than the screen shows a line saying so until it is made larger (keys
// still reach the desktop meanwhile); a
// larger one shows the screen in its middle, and around it blanks in the terminal's own
// colours: the terminal's, not the desktop's, so that nothing there looks as if it could be
// worked, and nothing of an earlier size stays there.
//
// The mouse works through the terminal's mouse reporting: a click goes to the middle of the
// cell clicked, a drag follows the cells. Keys become PC key words (tty_keys), F10 and the
// arrows included, with which the window environment works its menus. The bell is the
// terminal's bell. The terminal is raw: Ctrl-C copies (OSC 52), Ctrl-V pastes what was
// copied, Ctrl-Q quits; a bracketed paste types its text as Ctrl-V does. A hang-up or
// termination signal quits as "Quit" does: the program's handling of the quit signals hands
// it to the core (see main). What the program says on standard error
// meanwhile is held back and written out, once, when the terminal is given back; the
// program's own lines show on the desktop as they are said (at the menu bar's right end).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/ui/tty/tty_grid.h"
#include "host/xol/env_frontend.h"
#include "host/xol/env_screen.h"

class env_core;

class tty_frontend final : public env_frontend {
 public:
  // Takes over the terminal on standard input and output. Null, with a one-line reason in
  // error, when they are not a terminal curses can use.
  static std::unique_ptr<tty_frontend> open(env_core& core, std::string& error);
  ~tty_frontend() override;
  tty_frontend(const tty_frontend&) = delete;
  tty_frontend& operator=(const tty_frontend&) = delete;

  void present(const env_screen& screen, const env_region& dirty) override;
  void bell() override;
  // The keyboard pointer's cell is shown in reverse.
  void key_pointer(bool on, int x, int y) override;
  bool key_pointer_step(env_point at, int cols, int rows, env_point& to) override;
  void poll(env_core& core) override;
  bool wait(env_core& core, int64_t deadline_us) override;
  void wake() override;
  // The bell, and the terminal's title says it until the next key.
  void attention(const std::string& title, const std::string& text) override;
  void set_clipboard(const std::string& text) override;
  std::string clipboard() override { return copied_; }

 private:
  explicit tty_frontend(env_core& core);

  // What the terminal sent, as curses read it: a key, or one mouse report (value KEY_MOUSE).
  struct tty_input {
    bool is_code = false;
    uint32_t value = 0;
    int col = 0, row = 0;  // a report's cell on the terminal
    int button = 0;        // 1 the left button pressed, -1 released, 0 moved
    uint16_t shift = 0;
  };

  // Reads whatever input the terminal has and hands the environment the keys up to the next
  // mouse report, or that report alone (a press with its release right behind it: a click);
  // the rest waits for the next call. True when any of it went to the environment.
  bool read_input(env_core& core);
  void read_terminal();
  // A key or a report came: whatever the title told of has been seen.
  void seen();
  void key(env_core& core, bool is_code, uint32_t value);
  void mouse(env_core& core, const tty_input& report);
  bool fits() const;
  void pointer_follows_cells();
  void paint();
  void paint_cell(int col, int row, const tty_cell& cell, bool marked = false);
  short pair_for(int fg, int bg);

  env_core& core_;
  const env_screen* screen_ = nullptr;  // as the cells are read: without outlines
  std::optional<env_screen> clean_;     // the screen without its outlines, while it has any
  tty_grid grid_;
  std::vector<tty_cell> drawn_;
  std::vector<bool> drawn_valid_;
  bool told_too_small_ = false;
  int origin_col_ = 0, origin_row_ = 0;
  bool utf8_ = false;
  int colours_ = 0;           // 0: black and white
  std::vector<short> pairs_;  // by terminal fg * 16 + bg; 0 not yet made
  short next_pair_ = 1;
  int wake_read_ = -1, wake_write_ = -1;
  bool pasting_ = false;  // between a bracketed paste's marks
  std::string pasted_;
  std::string copied_;                       // the text Ctrl-C copied last
  bool titled_ = false;                      // the title tells of an alarm
  int pointer_col_ = -1, pointer_row_ = -1;  // the keyboard pointer's cell; -1 while off
  bool held_ = false;                        // the desktop took a press, not yet its release
  env_point held_at_{};                      // where the last report went
  // The cell a pointer was last put in (by the keys or the mouse), and the point there.
  int placed_col_ = -1, placed_row_ = -1;
  env_point placed_at_{-1, -1};
  std::deque<tty_input> unread_;  // read from curses, not yet handed over
};
