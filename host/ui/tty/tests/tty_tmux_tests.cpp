// desktrio's terminal front end in a tmux of the test's own, worked with the terminal's mouse
// reports and keys as a person would work it, and read back from tmux's copy of the screen.
#include <gtest/gtest.h>

#include <regex>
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
  keys({"F10", "Down", "Enter"});
  ASSERT_TRUE(display_shows("0")) << "F10, Down and Return chose the calculator";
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
  keys({"F10", "Down", "Enter"});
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
  keys({"F10", "Down", "Enter"});
  ASSERT_TRUE(display_shows("0"));
  std::string shown = pane(true);
  // tmux writes SGR codes: 30 to 37 and 90 to 97 for colours, 38 for the others (39 is the
  // terminal's own colour); the same for backgrounds.
  std::regex colour("\033\\[([0-9;]*;)?(3[0-8]|4[0-8]|9[0-7]|10[0-7])[;m]");
  EXPECT_FALSE(std::regex_search(shown, colour)) << "no colour is asked for";
  EXPECT_NE(shown.find("\033[7m"), std::string::npos) << "the calculator's dark body";
}

}  // namespace
