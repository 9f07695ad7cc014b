// The terminal's size: a larger terminal shows the desktop in its middle on the terminal's
// own blank surround, a smaller one says what it needs until it is made larger, and the
// terminal is handed back with nothing of the desktop on it, whatever was resized meanwhile.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tty_tmux_fixture.h"

namespace {

// A cell of the pane as tmux holds it: the character and whether a background colour of the
// program's own is set on it.
struct shown_cell {
  char32_t ch = ' ';
  bool coloured = false;
};

// The pane's cells, read with their attributes and the trailing blanks kept. tmux writes the
// SGR changes from cell to cell, across the ends of lines too.
std::vector<std::vector<shown_cell>> cells_of(const std::string& captured) {
  std::vector<std::vector<shown_cell>> rows(1);
  bool coloured = false;
  const std::u32string s = decode(captured);
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == U'\n') {
      rows.emplace_back();
      continue;
    }
    if (s[i] != 0x1B || i + 1 >= s.size() || s[i + 1] != U'[') {
      rows.back().push_back({s[i], coloured});
      continue;
    }
    size_t end = i + 2;
    while (end < s.size() && !(s[end] >= U'@' && s[end] <= U'~')) end++;
    if (end < s.size() && s[end] == U'm') {
      std::vector<int> codes;
      std::string code;
      for (size_t k = i + 2; k <= end; k++) {
        if (s[k] == U';' || k == end) {
          codes.push_back(code.empty() ? 0 : std::stoi(code));
          code.clear();
        } else {
          code += static_cast<char>(s[k]);
        }
      }
      for (size_t k = 0; k < codes.size(); k++) {
        const int c = codes[k];
        if (c == 38 || c == 48) {
          if (c == 48) coloured = true;
          k += (k + 1 < codes.size() && codes[k + 1] == 5) ? 2 : 4;  // a colour's numbers
        } else if (c == 0 || c == 49) {
          coloured = false;
        } else if ((c >= 40 && c <= 47) || (c >= 100 && c <= 107)) {
          coloured = true;
        }
      }
    }
    i = end;
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

class TtySize : public TtyTmux {
 protected:
  std::vector<std::vector<shown_cell>> cells() {
    last_ = tmux({"capture-pane", "-p", "-e", "-N", "-t", target_}).out;
    return cells_of(last_);
  }
  // The 80x25 desktop fills the box at (col, row) in a pane of cols x rows, every cell of it
  // in its colours; every cell around it is blank in the terminal's own colours (tmux leaves
  // those out at the ends of lines). Empty when so, else the first cell that is not.
  std::string desktop_alone_at(int col, int row, int cols, int rows) {
    std::vector<std::vector<shown_cell>> shown = cells();
    if (static_cast<int>(shown.size()) > rows) return "rows: " + std::to_string(shown.size());
    shown.resize(static_cast<size_t>(rows));
    for (int r = 0; r < rows; r++) {
      std::vector<shown_cell>& line = shown[static_cast<size_t>(r)];
      if (static_cast<int>(line.size()) > cols) {
        return "row " + std::to_string(r) + " has " + std::to_string(line.size()) + " cells";
      }
      line.resize(static_cast<size_t>(cols));
      for (int c = 0; c < cols; c++) {
        const shown_cell& cell = line[static_cast<size_t>(c)];
        const bool inside = c >= col && c < col + 80 && r >= row && r < row + 25;
        if (inside ? !cell.coloured : (cell.coloured || cell.ch != U' ')) {
          return "cell " + std::to_string(c) + "," + std::to_string(r) +
                 (inside ? " of the desktop is not in its colours" : " around it is not blank");
        }
      }
    }
    return "";
  }
  bool desktop_shows_alone_at(int col, int row, int cols, int rows) {
    std::string why;
    bool ok = ui_poll(
        [&] {
          why = desktop_alone_at(col, row, cols, rows);
          return why.empty();
        },
        patience_ms);
    if (!ok) ADD_FAILURE() << why;
    return ok;
  }
  void resize(int cols, int rows) {
    tmux({"resize-window", "-t", target_, "-x", std::to_string(cols), "-y", std::to_string(rows)});
  }
};

// Around the desktop the terminal shows nothing of its own: before and after a resize, and
// once a terminal too small has been made large enough.
TEST_F(TtySize, ALargerTerminalShowsTheDesktopInItsMiddleOnABlankSurround) {
  start(100, 30);
  EXPECT_TRUE(desktop_shows_alone_at(10, 2, 100, 30));
  resize(120, 36);
  EXPECT_TRUE(desktop_shows_alone_at(20, 5, 120, 36));
  resize(70, 20);
  ASSERT_TRUE(saying("needs a terminal of at least 80x25 characters; this one is 70x20"));
  resize(91, 28);
  EXPECT_TRUE(desktop_shows_alone_at(5, 1, 91, 28));
}

// Made too small while a window's title is held: the desktop says what it needs, the release
// let go meanwhile ends the drag where it was last shown, and grown back the desktop is
// whole and takes clicks and keys as before.
TEST_F(TtySize, ShrunkBelowTheDesktopAndGrownBackItIsWholeAndTakesInput) {
  start(90, 28);
  keys({"F10", "Enter"});
  ASSERT_TRUE(display_shows("0"));
  type("5+3=");
  ASSERT_TRUE(display_shows("8"));
  const cell_at title = find("Calculator");
  // Each report taken before the next thing happens: the outline the drag draws shows it.
  // (Below the menu bar, whose right end changes by itself.)
  auto below_bar = [&] {
    const std::string all = pane();
    const size_t bar = all.find("Desk  File");
    return bar == std::string::npos ? all : all.substr(all.find('\n', bar));
  };
  std::string shown = below_bar();
  auto changed = [&] {
    return ui_poll(
        [&] {
          const std::string now = below_bar();
          if (now == shown) return false;
          shown = now;
          return true;
        },
        patience_ms);
  };
  mouse(0, title);
  ASSERT_TRUE(changed()) << "the press on the title took";
  mouse(32, {title.col - 4, title.row + 2});
  ASSERT_TRUE(changed()) << "the drag's outline moved";
  resize(70, 20);
  ASSERT_TRUE(saying("needs a terminal of at least 80x25 characters; this one is 70x20"));
  mouse(3, {10, 10});
  resize(90, 28);
  EXPECT_TRUE(desktop_shows_alone_at(5, 1, 90, 28));
  EXPECT_TRUE(ui_poll(
      [&] {
        cell_at now = find("Calculator");
        return now.col == title.col - 4 && now.row == title.row + 2;
      },
      patience_ms))
      << "the window moved to where the drag was last shown";
  const cell_at desk = find("Desk");
  click({desk.col + 1, desk.row});
  EXPECT_TRUE(showing("Print Spooler")) << "a click opens the Desk menu";
  keys({"Escape"});
  type("*2=");
  EXPECT_TRUE(display_shows("16"));
}

// Keys typed while the terminal is too small reach the desktop, which keeps running: the
// calculation typed then shows once the terminal grows, and the line asking for a larger
// terminal says so.
TEST_F(TtySize, KeysTypedWhileTooSmallReachTheDesktop) {
  start(80, 25);
  keys({"F10", "Enter"});
  ASSERT_TRUE(display_shows("0"));
  resize(70, 20);
  ASSERT_TRUE(saying("this one is 70x20"));
  EXPECT_TRUE(saying("Keys typed meanwhile still reach the desktop."));
  type("5+3=");
  // A paste too, the same way.
  tmux({"set-buffer", "*2="});
  tmux({"paste-buffer", "-p", "-t", target_});
  resize(80, 25);
  EXPECT_TRUE(display_shows("16")) << "5 + 3 = then * 2 =, typed while it was too small";
}

// A click in the blanks around the desktop goes nowhere: above the menu bar's Desk it does
// not open the Desk menu, and the calculator still takes the keys typed after it.
TEST_F(TtySize, AClickAroundTheDesktopGoesNowhere) {
  start(100, 30);
  keys({"F10", "Enter"});
  ASSERT_TRUE(display_shows("0"));
  const cell_at desk = find("Desk");
  click({desk.col + 1, desk.row - 1});
  type("7");
  EXPECT_TRUE(display_shows("7"));
  EXPECT_EQ(find("Print Spooler").col, -1) << "the Desk menu stayed shut";
}

struct size_change {
  const char* name;
  int cols, rows;  // started at
  int grown_cols, grown_rows;
};
const size_change grown_cases[] = {
    {"StartedTooSmall", 70, 20, 100, 30},
    {"StartedAtTheDesktopsSize", 80, 25, 100, 30},
};

class TtyGrown : public TtySize, public ::testing::WithParamInterface<size_change> {};

// A terminal that gives the normal screen back at the size it had (tmux does) moves what the
// desktop's screen showed into the normal screen's history when it has grown meanwhile,
// unless that screen is blank by then.
TEST_P(TtyGrown, EndingLeavesNothingOfTheDesktopOnTheTerminal) {
  const size_change& c = GetParam();
  start(c.cols, c.rows, "", c.cols >= 80 && c.rows >= 25);
  ASSERT_TRUE(saying(c.cols >= 80 ? "Desk" : "needs a terminal of at least"));
  resize(c.grown_cols, c.grown_rows);
  ASSERT_TRUE(ui_poll([&] { return find("Desk").col == (c.grown_cols - 80) / 2 + 2; }, patience_ms))
      << "the desktop shows in the middle of the larger terminal";
  keys({"C-q"});
  ASSERT_TRUE(showing("desktrio-ended=0"));
  const std::string all = tmux({"capture-pane", "-p", "-J", "-S", "-", "-t", target_}).out;
  EXPECT_EQ(all.find("\xE2\x96\x92"), std::string::npos) << "the desktop's dots:\n" << all;
  EXPECT_EQ(all.find("Desk  File"), std::string::npos) << "the menu bar:\n" << all;
}

INSTANTIATE_TEST_SUITE_P(Sizes, TtyGrown, ::testing::ValuesIn(grown_cases),
                         [](const ::testing::TestParamInfo<size_change>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
