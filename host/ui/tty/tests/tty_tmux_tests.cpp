// desktrio's terminal front end in a tmux of the test's own, worked with the terminal's mouse
// reports and keys as a person would work it, and read back from tmux's copy of the screen.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tty_tmux_fixture.h"

namespace {

TEST_F(TtyTmux, CalculatorOpenedWithTheMouseAddsFivePlusThreeAndIsDragged) {
  start(100, 30);
  cell_at desk = find("Desk");
  click({desk.col + 1, desk.row});
  ASSERT_TRUE(showing("Calculator")) << "the desk menu opened";
  click({find("Calculator").col + 2, find("Calculator").row});
  ASSERT_TRUE(display_shows("0")) << "the calculator opened";
  type("5+3=");
  EXPECT_TRUE(display_shows("8"));
  // Dragged by its title: 10 cells left and 5 down.
  cell_at title = find("Calculator");
  mouse(0, title);
  for (int step = 1; step <= 5; step++) mouse(32, {title.col - 2 * step, title.row + step});
  mouse(3, {title.col - 10, title.row + 5});
  EXPECT_TRUE(ui_poll(
      [&] {
        cell_at now = find("Calculator");
        return now.col == title.col - 10 && now.row == title.row + 5;
      },
      patience_ms));
  // The frame moves first; the calculator then redraws its inside on the redraw message.
  EXPECT_TRUE(display_shows("8")) << "the window moved whole";
}

TEST_F(TtyTmux, F10ReachesTheMenusWithoutAMouseAndQuitEndsDesktrio) {
  start(80, 25);
  keys({"F10", "Enter"});
  ASSERT_TRUE(display_shows("0")) << "F10 and Return chose the calculator, the entry shown first";
  type("5+3=");
  EXPECT_TRUE(display_shows("8"));
  // The File menu's last entry is Quit: F10, Right to the File menu, Up to its last entry.
  keys({"F10", "Right", "Up", "Enter"});
  EXPECT_TRUE(showing("desktrio-ended=0"));
}

// Ctrl-C copies the display through OSC 52 (tmux keeps it as its buffer), a bracketed paste
// types what the calculator takes, and Ctrl-V pastes what was copied last; Ctrl-Q quits.
TEST_F(TtyTmux, CtrlCCopiesAPasteIsTypedAndCtrlQQuits) {
  start(80, 25);
  tmux({"set-option", "-s", "set-clipboard", "on"});
  keys({"F10", "Enter"});
  ASSERT_TRUE(display_shows("0"));
  type("12.5\\");
  keys({"C-c"});
  EXPECT_TRUE(ui_poll([&] { return tmux({"show-buffer"}).out == "-12.5"; }, patience_ms))
      << tmux({"show-buffer"}).out;
  tmux({"set-buffer", "Total: c3*2="});
  tmux({"paste-buffer", "-p", "-t", target_});
  EXPECT_TRUE(display_shows("6")) << "C 3 * 2 = typed, the rest dropped";
  type("*");
  keys({"C-v"});  // 1 2 . 5 and the sign key
  EXPECT_TRUE(display_shows("12.5"));
  type("=");
  EXPECT_TRUE(display_shows("75")) << "6 * -12.5: the minus pasted is the number's sign";
  keys({"C-q"});
  EXPECT_TRUE(showing("desktrio-ended=0"));
}

TEST_F(TtyTmux, ATerminalTooSmallSaysSoAndGrowingRedraws) {
  start(60, 20, "", false);
  EXPECT_TRUE(saying("needs a terminal of at least 80x25 characters; this one is 60x20"));
  EXPECT_EQ(find("Desk").col, -1) << "nothing of the desktop is drawn cut";
  tmux({"resize-window", "-t", "desk", "-x", "90", "-y", "28"});
  EXPECT_TRUE(showing("Desk"));
  EXPECT_TRUE(ui_poll([&] { return find("needs a terminal").col == -1; }, patience_ms));
}

// What desktrio says while it has the terminal shows at the menu bar's right end, never
// written over the desktop; standard error has it once the terminal is given back, once,
// after what was said before the desktop showed.
TEST_F(TtyTmux, WhatIsSaidShowsInTheMenuBarAndOnStandardErrorWhenTheTerminalIsGivenBack) {
  start(80, 25);
  // A second desktrio for the same user finds the print socket taken, and says so.
  target_ = "second";
  start(80, 25, "", true, "second", "");
  auto top_row = [&] {
    std::vector<std::u32string> ls = lines();
    return ls.empty() ? std::u32string() : ls[0];
  };
  EXPECT_TRUE(ui_poll(
      [&] { return top_row().find(U"  other programs cannot print") != std::u32string::npos; },
      patience_ms))
      << "the menu bar tells of it";
  EXPECT_EQ(top_row().substr(0, 12), U"  Desk  File");
  EXPECT_EQ(words().find("desktrio: other programs"), std::string::npos)
      << "standard error is not written over the desktop";
  EXPECT_TRUE(ui_poll([&] { return top_row().find(U"Printer: file") != std::u32string::npos; },
                      patience_ms))
      << "printer 0's state again";
  keys({"F10", "Right", "Up", "Enter"});
  ASSERT_TRUE(showing("desktrio-ended=0"));
  // Lines as standard error wrote them, however wide the pane.
  const std::string said = tmux({"capture-pane", "-p", "-J", "-t", target_}).out;
  const std::string startup = "desktrio: printer 0 prints to the file ",
                    socket = "desktrio: other programs cannot print through this desktrio";
  const size_t at_startup = said.find(startup), at_socket = said.find(socket);
  ASSERT_NE(at_startup, std::string::npos) << said;
  ASSERT_NE(at_socket, std::string::npos) << said;
  EXPECT_LT(at_startup, at_socket) << said;
  EXPECT_LT(at_socket, said.find("desktrio-ended=0")) << said;
  EXPECT_EQ(said.find(startup, at_startup + 1), std::string::npos) << "once: " << said;
  EXPECT_EQ(said.find(socket, at_socket + 1), std::string::npos) << "once: " << said;
}

TEST_F(TtyTmux, WithoutColoursDarkAreasShowInReverseVideo) {
  start(80, 25, "NO_COLOR=1");
  keys({"F10", "Enter"});
  ASSERT_TRUE(display_shows("0"));
  std::string shown = pane(true);
  // tmux writes SGR codes: 30 to 37 and 90 to 97 for colours, 38 for the others (39 is the
  // terminal's own colour); the same for backgrounds.
  std::regex colour("\033\\[([0-9;]*;)?(3[0-8]|4[0-8]|9[0-7]|10[0-7])[;m]");
  EXPECT_FALSE(std::regex_search(shown, colour)) << "no colour is asked for";
  EXPECT_NE(shown.find("\033[7m"), std::string::npos) << "the calculator's dark body";
}

// The columns of a line of the pane (read with its attributes) that show in reverse video.
std::vector<int> reversed_columns(const std::string& line) {
  std::vector<int> out;
  bool reverse = false;
  int col = 0;
  for (size_t i = 0; i < line.size();) {
    if (line[i] == '\033' && i + 1 < line.size() && line[i + 1] == '[') {
      size_t end = line.find_first_of("ABCDEFGHJKSTfmsu", i + 2);
      if (end == std::string::npos) break;
      if (line[end] == 'm') {
        std::string params = line.substr(i + 2, end - i - 2);
        std::vector<int> codes;
        std::stringstream in(params);
        std::string code;
        while (std::getline(in, code, ';')) codes.push_back(code.empty() ? 0 : std::stoi(code));
        if (codes.empty()) codes.push_back(0);
        for (size_t k = 0; k < codes.size(); k++) {
          if (codes[k] == 38 || codes[k] == 48) {
            k += (k + 1 < codes.size() && codes[k + 1] == 5) ? 2 : 4;  // a colour's numbers
          } else if (codes[k] == 0 || codes[k] == 27) {
            reverse = false;
          } else if (codes[k] == 7) {
            reverse = true;
          }
        }
      }
      i = end + 1;
      continue;
    }
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) {
      if (reverse) out.push_back(col);
      col++;
    }
    i++;
  }
  return out;
}

// The cells of a pane (read with its attributes) that show in reverse video.
std::vector<cell_at> reversed_cells(const std::string& pane) {
  std::istringstream in(pane);
  std::string line;
  std::vector<cell_at> cells;
  for (int row = 0; std::getline(in, line); row++)
    for (int col : reversed_columns(line)) cells.push_back({col, row});
  return cells;
}

// The keyboard pointer shows as a cell in reverse and clicks where it is: the Clock's hour,
// set by two digits; Ctrl+W closes the window as its close box does.
TEST_F(TtyTmux, TheKeyboardPointerShowsAsACellAndClicksTheClocksHour) {
  start(80, 25);
  keys({"F10", "Down", "Enter"});
  ASSERT_TRUE(showing("◷"));
  const int hour_row = find("◷").row;
  // From the top left cell, 6 across and 3 down: the hour's first digit.
  keys({"F9", "S-Right", "Right", "Right", "Down", "Down", "Down"});
  auto marked = [&] { return reversed_cells(pane(true)); };
  // The clock's own colours use no reverse video: the one reversed cell is the pointer's.
  ASSERT_TRUE(ui_poll(
      [&] {
        std::vector<cell_at> cells = marked();
        return cells.size() == 1 && cells[0].col == 6 && cells[0].row == 3;
      },
      patience_ms))
      << "the pointer's cell at column 6, row 3";
  EXPECT_EQ(hour_row, 3);
  // An hour the clock does not show yet.
  const bool shows_8 = find(" 8:").row == hour_row;
  keys({"Space"});
  type(shows_8 ? "09" : "08");
  keys({"Escape"});
  EXPECT_TRUE(ui_poll([&] { return marked().empty(); }, patience_ms)) << "the pointer is off";
  EXPECT_TRUE(ui_poll([&] { return find(shows_8 ? " 9:" : " 8:").row == hour_row; }, patience_ms))
      << "the hour set";
  keys({"C-w"});
  EXPECT_TRUE(ui_poll([&] { return find("◷").col < 0; }, patience_ms)) << "Ctrl+W closed it";
}

// Over a menu, whose entries the terminal shows a row each wherever their pixels lie, the
// pointer's cell is where its click goes: Space on the cell shown on "Print File..." opens
// the picker.
TEST_F(TtyTmux, TheKeyboardPointersCellOverAMenuIsTheEntryItClicks) {
  start(80, 25);
  const cell_at file = find("File");
  keys({"F9"});
  ASSERT_TRUE(ui_poll([&] { return reversed_cells(pane(true)).size() == 1; }, patience_ms));
  const cell_at from = reversed_cells(pane(true))[0];
  std::vector<std::string> moves;
  for (int c = from.col; c != file.col; c += c < file.col ? 1 : -1)
    moves.push_back(c < file.col ? "Right" : "Left");
  for (int r = from.row; r > file.row; r--) moves.push_back("Up");
  keys(moves);
  keys({"Space"});
  ASSERT_TRUE(showing("Print File..."));
  const int entry_row = find("Print File...").row;
  int row = file.row;
  for (int downs = 0; downs < 4 && row != entry_row; downs++) {
    keys({"Down"});
    const int before = row;
    ASSERT_TRUE(ui_poll(
        [&] {
          std::vector<cell_at> cells = reversed_cells(pane(true));
          row = cells.size() == 1 ? cells[0].row : before;
          return row != before;
        },
        patience_ms))
        << "Down moved the pointer";
  }
  const bool on_entry = row == entry_row;
  ASSERT_TRUE(on_entry) << "the pointer's cell reached the entry's row";
  keys({"Space"});
  EXPECT_TRUE(showing("Choose a file")) << "the entry shown under the pointer was clicked";
}

// With the keyboard pointer on, a menu F10 opens takes the arrows, Return and Escape as it
// does with the pointer off, and the pointer stays, on. Space is still the pointer's click,
// and over the menu it clicks the entry its cell shows, from the moment the menu opens.
TEST_F(TtyTmux, AMenuF10OpensTakesItsKeysWithTheKeyboardPointerOn) {
  start(80, 25);
  // The pointer put in row 3, column 4, by a click on the desktop there.
  click({4, 3});
  keys({"F9"});
  auto pointer_at = [&](int col, int row) {
    return ui_poll(
        [&] {
          std::vector<cell_at> cells = reversed_cells(pane(true));
          return cells.size() == 1 && cells[0].col == col && cells[0].row == row;
        },
        patience_ms);
  };
  ASSERT_TRUE(pointer_at(4, 3)) << "the pointer in row 3, column 4";
  keys({"F10"});
  ASSERT_TRUE(showing("Print Spooler"));
  keys({"Escape"});
  EXPECT_TRUE(ui_poll([&] { return find("Print Spooler").col < 0; }, patience_ms))
      << "Escape closed the menu";
  EXPECT_TRUE(pointer_at(4, 3)) << "the pointer on, where it was";
  keys({"F10"});
  ASSERT_TRUE(showing("Print Spooler"));
  keys({"Down", "Down", "Enter"});
  ASSERT_TRUE(showing("Add Name")) << "Down, Down and Return chose the spooler";
  EXPECT_TRUE(pointer_at(4, 3)) << "the pointer still where it was";
  // Row 3 of the menu shows the Clock: Space there opens it, as soon as the menu shows (the
  // spooler's title says "Print Spooler" already; the Clock shows only in the menu).
  keys({"F10"});
  ASSERT_TRUE(ui_poll([&] { return find("Clock").row == 3; }, patience_ms));
  keys({"Space"});
  EXPECT_TRUE(showing("◷")) << "the entry in the pointer's cell was clicked";
}

}  // namespace
