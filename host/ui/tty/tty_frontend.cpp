#include "host/ui/tty/tty_frontend.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/ui/tty/tty_keys.h"
#include "host/ui/tty/tty_paint.h"
#include "host/xol/env_core.h"
#include "host/xol/env_font.h"

namespace {

// The terminal in use, for the exit handler.
SCREEN* active_screen = nullptr;
// While curses has the terminal, what the program writes on standard error goes to a file
// instead (it would land in the middle of the desktop), and is shown once the terminal is
// given back.
int saved_stderr = -1;
FILE* held_stderr = nullptr;

void hold_stderr() {
  held_stderr = std::tmpfile();
  if (held_stderr == nullptr) return;
  std::fflush(stderr);
  saved_stderr = dup(STDERR_FILENO);
  if (saved_stderr < 0 || dup2(fileno(held_stderr), STDERR_FILENO) < 0) {
    std::fclose(held_stderr);
    held_stderr = nullptr;
  }
}

void release_stderr() {
  if (held_stderr == nullptr) return;
  std::fflush(stderr);
  dup2(saved_stderr, STDERR_FILENO);
  close(saved_stderr);
  std::rewind(held_stderr);
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, held_stderr)) > 0) {
    ssize_t ignored = write(STDERR_FILENO, buf, n);
    static_cast<void>(ignored);
  }
  std::fclose(held_stderr);
  held_stderr = nullptr;
}

// Button-event mouse tracking: presses, releases and moves while a button is held.
constexpr const char* mouse_drag_on = "\033[?1002h";
constexpr const char* mouse_drag_off = "\033[?1002l";
// The keypad sends digits, not the codes of its application mode.
constexpr const char* keypad_numeric = "\033>";
// Bracketed paste: the terminal marks what it pastes, so that it can be told from typing.
constexpr const char* paste_marks_on = "\033[?2004h";
constexpr const char* paste_marks_off = "\033[?2004l";
constexpr int key_paste_begin = KEY_MAX + 1, key_paste_end = KEY_MAX + 2;
constexpr size_t paste_max_bytes = 4096;

void restore_terminal() {
  if (active_screen == nullptr) return;
  // The desktop's screen is left blank: a terminal that gives the normal screen back at the
  // size it had (tmux does) moves what the desktop's screen still shows into the normal
  // screen's history when it has grown meanwhile.
  attr_set(A_NORMAL, 0, nullptr);
  clear();
  refresh();
  std::fputs(paste_marks_off, stdout);
  std::fputs(mouse_drag_off, stdout);
  std::fflush(stdout);
  endwin();
  delscreen(active_screen);
  active_screen = nullptr;
  release_stderr();
}

constexpr uint16_t shift_of(mmask_t state) {
  return static_cast<uint16_t>(((state & BUTTON_SHIFT) ? 2 : 0) | ((state & BUTTON_CTRL) ? 4 : 0) |
                               ((state & BUTTON_ALT) ? 8 : 0));
}

}  // namespace

tty_frontend::tty_frontend(env_core& core)
    : core_(core), grid_(core.screen().width(), core.screen().height()) {
  drawn_.resize(static_cast<size_t>(grid_.cols()) * grid_.rows());
  drawn_valid_.assign(drawn_.size(), false);
  pairs_.assign(256, 0);
}

std::unique_ptr<tty_frontend> tty_frontend::open(env_core& core, std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "the terminal front end needs a terminal on standard input and output";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || term[0] == 0) {
    error = "TERM is not set, so the terminal's kind is unknown";
    return nullptr;
  }
  // Only the character type: numbers and everything else keep the C locale's forms.
  std::setlocale(LC_CTYPE, "");
  set_escdelay(25);
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    error = std::string("cannot use the terminal '") + term + "'";
    return nullptr;
  }
  active_screen = screen;
  std::atexit(restore_terminal);
  hold_stderr();

  std::unique_ptr<tty_frontend> f(new tty_frontend(core));
  f->utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  // Raw: Ctrl-C, Ctrl-V and Ctrl-Q are keys (copy, paste, quit), not the terminal's signal
  // and flow control.
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  curs_set(0);
  const char* no_colour = std::getenv("NO_COLOR");
  if (has_colors() && (no_colour == nullptr || no_colour[0] == 0)) {
    start_color();
    // Pair 0, the blanks around the desktop and the line that asks for a larger terminal,
    // in the terminal's own colours.
    use_default_colors();
    if (COLORS >= 8) f->colours_ = COLORS >= 16 ? 16 : 8;
  }
  mouseinterval(0);
  mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | REPORT_MOUSE_POSITION, nullptr);
  std::fputs(mouse_drag_on, stdout);
  std::fputs(keypad_numeric, stdout);
  std::fputs(paste_marks_on, stdout);
  define_key("\033[200~", key_paste_begin);
  define_key("\033[201~", key_paste_end);
  std::fflush(stdout);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = "cannot make a pipe to wake the terminal front end";
    return nullptr;
  }
  f->wake_read_ = fds[0];
  f->wake_write_ = fds[1];

  // Text drawn from now on is told to the grid; everything is drawn again so that it is.
  tty_grid* grid = &f->grid_;
  core.set_glyph_observer(
      [grid](int x, int y, uint8_t ch, uint8_t, int) { grid->glyph_drawn(x, y, ch); });
  core.redraw_all();
  return f;
}

tty_frontend::~tty_frontend() {
  core_.set_glyph_observer(nullptr);
  if (wake_read_ >= 0) close(wake_read_);
  if (wake_write_ >= 0) close(wake_write_);
  restore_terminal();
}

bool tty_frontend::fits() const { return COLS >= grid_.cols() && LINES >= grid_.rows(); }

// The cells are read from the screen without the outlines over it (XOR's lines would stripe
// whatever they cross), and each outline is shown as a frame of cells. A window dragged (the
// one on top, the outline its size) has its outline on the grid its frame would have there.
void tty_frontend::present(const env_screen& screen, const env_region& dirty) {
  std::vector<tty_outline> outlines;
  if (screen.outlines().empty()) {
    clean_.reset();
    screen_ = &screen;
  } else {
    if (clean_) {
      *clean_ = screen;
    } else {
      clean_.emplace(screen);
    }
    clean_->set_glyph_observer(nullptr);
    const std::vector<env_window_frame> frames = core_.window_frames();
    for (const env_screen::outline& o : screen.outlines()) {
      clean_->xor_outline(o.r, o.clip);
      env_point origin{o.r.x, o.r.y};
      if (!frames.empty() && frames[0].outer.w == o.r.w && frames[0].outer.h == o.r.h)
        origin = {o.r.x + frames[0].work.x - frames[0].outer.x,
                  o.r.y + frames[0].work.y - frames[0].outer.y};
      outlines.push_back({o.r, origin, o.clip});
    }
    screen_ = &*clean_;
  }
  if (grid_.set_layers(tty_layers_of(core_))) {
    grid_.update_all(*screen_);
    pointer_follows_cells();
  } else {
    for (const env_rect& r : dirty) grid_.update(*screen_, r);
  }
  grid_.set_outlines(outlines, screen.black(), screen.white());
  paint();
}

// A menu opened or closed over the keyboard pointer standing in a cell: it clicks what the
// cell shows now, at once, not only from its next step.
void tty_frontend::pointer_follows_cells() {
  if (pointer_col_ < 0 || pointer_col_ != placed_col_ || pointer_row_ != placed_row_) return;
  const env_point p = grid_.cell_centre(placed_col_, placed_row_);
  if (p == placed_at_) return;
  placed_at_ = p;
  core_.key_pointer_replaced(p);
}

short tty_frontend::pair_for(int fg, int bg) {
  short& p = pairs_[static_cast<size_t>(fg * 16 + bg)];
  if (p == 0) {
    if (next_pair_ >= COLOR_PAIRS) return 0;  // no more: the terminal's own colours
    p = next_pair_++;
    init_pair(p, static_cast<short>(fg), static_cast<short>(bg));
  }
  return p;
}

void tty_frontend::paint_cell(int col, int row, const tty_cell& cell, bool marked) {
  const env_rgb* palette = screen_->palette();
  const env_rgb& fg = palette[cell.fg & 15];
  const env_rgb& bg = palette[cell.bg & 15];
  attr_t attrs = cell.dim ? A_DIM : cell.bold ? A_BOLD : A_NORMAL;
  short pair = 0;
  if (colours_ > 0) {
    pair = pair_for(tty_terminal_colour(fg, colours_), tty_terminal_colour(bg, colours_));
  } else if (!tty_light(bg)) {
    attrs |= A_REVERSE;
  }
  if (marked) attrs ^= A_REVERSE;
  const int y = origin_row_ + row, x = origin_col_ + col;
  if (utf8_) {
    wchar_t text[2] = {static_cast<wchar_t>(tty_unicode(cell)), 0};
    cchar_t cc;
    setcchar(&cc, text, attrs, pair, nullptr);
    mvadd_wch(y, x, &cc);
    return;
  }
  attr_set(attrs, pair, nullptr);
  chtype ch = static_cast<unsigned char>(tty_ascii(cell));
  if (ch == 0) {
    switch (cell.code & tty_kind_mask) {
      case tty_line:
      case tty_outline_line: {
        // clang-format off
        static const chtype by_arms[16] = {
          ' ',        ACS_VLINE,    ACS_VLINE,    ACS_VLINE,
          ACS_HLINE,  ACS_LRCORNER, ACS_URCORNER, ACS_RTEE,
          ACS_HLINE,  ACS_LLCORNER, ACS_ULCORNER, ACS_LTEE,
          ACS_HLINE,  ACS_BTEE,     ACS_TTEE,     ACS_PLUS,
        };
        // clang-format on
        ch = by_arms[cell.code & 15];
        break;
      }
      case tty_shade:
        ch = ACS_CKBOARD;
        break;
      default:
        ch = 'x';  // the close box
        break;
    }
  }
  mvaddch(y, x, ch);
}

void tty_frontend::paint() {
  if (screen_ == nullptr) return;
  if (!fits()) {
    if (!told_too_small_) {
      attr_set(A_NORMAL, 0, nullptr);
      erase();
      char text[200];
      std::snprintf(text, sizeof text,
                    "desktrio needs a terminal of at least %dx%d characters; this one is %dx%d. "
                    "Make it larger, or press Ctrl-Q to quit. Keys typed meanwhile still reach "
                    "the desktop.",
                    grid_.cols(), grid_.rows(), COLS, LINES);
      // Broken at blanks into lines as wide as the terminal.
      int row = 0;
      const char* at = text;
      while (*at != 0 && row < LINES) {
        int len = static_cast<int>(std::strlen(at));
        int take = std::min(len, std::max(1, COLS));
        if (take < len) {
          int blank = take;
          while (blank > 0 && at[blank] != ' ') blank--;
          if (blank > 0) take = blank;
        }
        mvaddnstr(row++, 0, at, take);
        at += take;
        while (*at == ' ') at++;
      }
      told_too_small_ = true;
      drawn_valid_.assign(drawn_.size(), false);
      refresh();
    }
    return;
  }
  if (told_too_small_) {
    told_too_small_ = false;
    attr_set(A_NORMAL, 0, nullptr);
    erase();
  }
  origin_col_ = (COLS - grid_.cols()) / 2;
  origin_row_ = (LINES - grid_.rows()) / 2;
  for (int row = 0; row < grid_.rows(); row++) {
    for (int col = 0; col < grid_.cols(); col++) {
      size_t i = static_cast<size_t>(row) * grid_.cols() + col;
      const tty_cell cell = grid_.shown_at(col, row);
      // The keyboard pointer's cell is painted afresh each time, and again once it has gone.
      const bool marked = col == pointer_col_ && row == pointer_row_;
      if (!marked && drawn_valid_[i] && drawn_[i] == cell) continue;
      paint_cell(col, row, cell, marked);
      drawn_[i] = cell;
      drawn_valid_[i] = !marked;
    }
  }
  refresh();
}

void tty_frontend::bell() { beep(); }

// The pointer shows in the cell it was put in; one that came to a point otherwise, in the
// cell of the screen's that holds it.
void tty_frontend::key_pointer(bool on, int x, int y) {
  const bool placed = env_point{x, y} == placed_at_;
  pointer_col_ = !on ? -1 : placed ? placed_col_ : x / env_font_w;
  pointer_row_ = !on ? -1 : placed ? placed_row_ : y / env_font_h;
  paint();
}

// The pointer steps through the cells shown, and clicks where a click on its cell would:
// over a menu or a dialog, whose cells lie on a grid of their own, that is not the cell of
// the screen's that the pointer's pixels are in.
bool tty_frontend::key_pointer_step(env_point at, int cols, int rows, env_point& to) {
  if (screen_ != nullptr && grid_.set_layers(tty_layers_of(core_))) grid_.update_all(*screen_);
  const bool placed = at == placed_at_;
  const int col = placed ? placed_col_ : at.x / env_font_w;
  const int row = placed ? placed_row_ : at.y / env_font_h;
  placed_col_ = std::clamp(col + cols, 0, grid_.cols() - 1);
  placed_row_ = std::clamp(row + rows, 0, grid_.rows() - 1);
  to = placed_at_ = grid_.cell_centre(placed_col_, placed_row_);
  return true;
}

void tty_frontend::attention(const std::string& title, const std::string& text) {
  beep();
  std::fputs(("\033]2;desktrio: " + title + " " + text + "\a").c_str(), stdout);
  std::fflush(stdout);
  titled_ = true;
}

// OSC 52 hands the text to the terminal's clipboard (tmux keeps it as a paste buffer); the
// terminal's clipboard cannot be read back, so Ctrl-V pastes what was copied last.
void tty_frontend::set_clipboard(const std::string& text) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string b64;
  for (size_t i = 0; i < text.size(); i += 3) {
    uint32_t v = static_cast<uint8_t>(text[i]) << 16;
    if (i + 1 < text.size()) v |= static_cast<uint8_t>(text[i + 1]) << 8;
    if (i + 2 < text.size()) v |= static_cast<uint8_t>(text[i + 2]);
    b64 += digits[(v >> 18) & 63];
    b64 += digits[(v >> 12) & 63];
    b64 += i + 1 < text.size() ? digits[(v >> 6) & 63] : '=';
    b64 += i + 2 < text.size() ? digits[v & 63] : '=';
  }
  std::fputs(("\033]52;c;" + b64 + "\a").c_str(), stdout);
  std::fflush(stdout);
  copied_ = text;
}

void tty_frontend::wake() {
  if (wake_write_ < 0) return;
  char c = 'w';
  ssize_t ignored = write(wake_write_, &c, 1);
  static_cast<void>(ignored);
}

void tty_frontend::seen() {
  if (!titled_) return;
  std::fputs("\033]2;desktrio\a", stdout);  // the title is desktrio's again
  std::fflush(stdout);
  titled_ = false;
}

void tty_frontend::key(env_core& core, bool is_code, uint32_t value) {
  if (is_code && value == KEY_RESIZE) {
    // Everything drawn afresh on a cleared terminal: nothing of what the terminal kept of the
    // old size, wherever it kept it, stays beside the desktop.
    told_too_small_ = false;
    drawn_valid_.assign(drawn_.size(), false);
    attr_set(A_NORMAL, 0, nullptr);
    clear();
    paint();
    return;
  }
  seen();
  if (is_code && value == key_paste_begin) {
    pasting_ = true;
    pasted_.clear();
    return;
  }
  if (pasting_) {
    if (is_code && value == key_paste_end) {
      pasting_ = false;
      core.paste_text(pasted_);
    } else if (!is_code && value < 0x80 && pasted_.size() < paste_max_bytes) {
      pasted_ += static_cast<char>(value);
    }
    return;
  }
  // Keys (and pastes) reach the desktop whatever the terminal's size: the desktop keeps
  // running while the terminal is too small to show it, so what is typed meanwhile (a
  // calculation, Ctrl-Q) is there, done, once it grows; the line asking for a larger terminal
  // says so. Dropping them would lose typing the person cannot see being lost.
  tty_key k = tty_key_of(is_code, value);
  if (k.word != 0) core.input_key(k.word, k.shift);
}

// A cell is a point of the screen only on the layers shown (an open menu has its entries
// one a row, wherever their pixels lie), so a report is placed when the environment has
// taken everything before it: the press on a menu's title that came with a click on one of
// its entries has opened the menu by then, and the entry clicked is the one shown there.
//
// The blanks around the desktop and a terminal too small for it take no press; while a press
// the desktop took is held, a report there goes to the desktop's nearest cell, or, while the
// terminal is too small, the release goes where the last report went: a drag or a menu held
// open ends when the button is let go, wherever it is.
void tty_frontend::mouse(env_core& core, const tty_input& report) {
  if (!fits()) {
    if (held_ && report.button < 0) {
      held_ = false;
      core.input_button(false, held_at_.x, held_at_.y, report.shift);
    }
    return;
  }
  int col = report.col - origin_col_, row = report.row - origin_row_;
  const bool outside = col < 0 || col >= grid_.cols() || row < 0 || row >= grid_.rows();
  if (outside && !held_) return;
  // The layers as the input taken so far left them, though not yet presented.
  if (screen_ != nullptr && grid_.set_layers(tty_layers_of(core_))) grid_.update_all(*screen_);
  col = std::clamp(col, 0, grid_.cols() - 1);
  row = std::clamp(row, 0, grid_.rows() - 1);
  env_point p = grid_.cell_centre(col, row);
  held_at_ = p;
  placed_col_ = col;
  placed_row_ = row;
  placed_at_ = p;
  core.input_move(p.x, p.y);
  if (report.button != 0) {
    held_ = report.button > 0;
    core.input_button(held_, p.x, p.y, report.shift);
  }
}

// curses hands out the reports it has read newest first: when several came together (a click
// read with the press after it, from a terminal quicker than desktrio), they are taken all
// and kept in the order they happened. A release taken before its press would close a menu
// as it opened.
void tty_frontend::read_terminal() {
  for (;;) {
    wint_t ch = 0;
    int r = get_wch(&ch);
    if (r == ERR) return;
    if (r != KEY_CODE_YES || ch != KEY_MOUSE) {
      unread_.push_back({r == KEY_CODE_YES, static_cast<uint32_t>(ch)});
      continue;
    }
    std::vector<MEVENT> reports;
    MEVENT ev;
    while (getmouse(&ev) == OK) reports.push_back(ev);
    for (auto it = reports.rbegin(); it != reports.rend(); ++it) {
      int button = (it->bstate & BUTTON1_PRESSED) ? 1 : (it->bstate & BUTTON1_RELEASED) ? -1 : 0;
      unread_.push_back({true, KEY_MOUSE, it->x, it->y, button, shift_of(it->bstate)});
    }
  }
}

bool tty_frontend::read_input(env_core& core) {
  read_terminal();
  bool any = false;
  while (!unread_.empty()) {
    const tty_input in = unread_.front();
    const bool report = in.is_code && in.value == KEY_MOUSE;
    if (report && any) break;  // placed once the keys before it are taken
    unread_.pop_front();
    size_t before = core.raw_input_pending();
    if (!report) {
      key(core, in.is_code, in.value);
      any = any || core.raw_input_pending() != before;
      continue;
    }
    seen();
    mouse(core, in);
    if (in.button > 0 && !unread_.empty()) {
      const tty_input& next = unread_.front();
      if (next.is_code && next.value == KEY_MOUSE && next.button < 0 && next.col == in.col &&
          next.row == in.row) {
        mouse(core, next);
        unread_.pop_front();
      }
    }
    if (core.raw_input_pending() != before) return true;
  }
  return any;
}

void tty_frontend::poll(env_core& core) { read_input(core); }

bool tty_frontend::wait(env_core& core, int64_t deadline_us) {
  host_clock& clock = core.clock();
  for (;;) {
    if (read_input(core)) return true;
    int64_t now = clock.now_us();
    if (deadline_us != INT64_MAX && now >= deadline_us) return true;
    int timeout_ms = -1;
    if (deadline_us != INT64_MAX) {
      timeout_ms = static_cast<int>(std::min<int64_t>((deadline_us - now + 999) / 1000, INT_MAX));
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_read_, POLLIN, 0}};
    int n = ::poll(fds, 2, timeout_ms);
    if (n > 0 && (fds[1].revents & POLLIN)) {
      char buf[64];
      while (read(wake_read_, buf, sizeof buf) > 0) {
      }
      read_input(core);
      return true;
    }
    if (n > 0 && (fds[0].revents & (POLLHUP | POLLERR))) {
      // The terminal went away: nobody is left to work the desktop.
      core.input_quit();
      return true;
    }
  }
}
