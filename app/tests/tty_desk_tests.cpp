// The real desktop, the real accessory, in character cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/tty_desk_fixture.h"
#include "app/tool_keys.h"
#include "host/ui/headless/script.h"

namespace {

void type(env_core& c, const std::string& text) {
  for (char ch : text) c.input_key(script_key_word(ch));
}

TEST_F(DeskTest, TheMenuBarAndTheDeskMenuReadAsText) {
  std::string open_menu, frame_top;
  EXPECT_EQ(grid->row_text(0).substr(0, 12), "  Desk  File") << picture();
  std::vector<int> rows;
  run({[](env_core& c) {
         env_rect t = c.menus()[0].title_rect;
         c.feed_click(t.x + t.w / 2, t.y + t.h / 2);
       },
       // While the menu is open, its frame's top on the row below the bar, its entries one a
       // row below that.
       [&](env_core&) {
         for (const char* entry : {"Calculator", "Clock", "Print Spooler"})
           rows.push_back(row_with(entry));
         open_menu = picture();
         frame_top = grid->row_text(1).substr(0, 19);
       }});
  EXPECT_EQ(rows, (std::vector<int>{2, 3, 4})) << open_menu;
  EXPECT_EQ(frame_top, "+-----------------+") << open_menu;
  // Closed again, the desktop shows where it was.
  EXPECT_EQ(row_with("Calculator"), -1) << picture();
}

TEST_F(DeskTest, TheCalculatorShowsItsDisplayAndItsKeysInRows) {
  run({[](env_core& c) { c.choose_menu("Calculator"); }});
  run({[](env_core& c) { type(c, "1/3="); }});
  int title = row_with("Calculator");
  ASSERT_GE(title, 0) << picture();
  EXPECT_GE(row_with(".3333333333333"), title + 1) << picture();
  int digits = row_with("MC  7  8  9  /");
  EXPECT_GT(digits, title) << picture();
  EXPECT_EQ(row_with("MR  4  5  6  +"), digits + 2) << picture();
  EXPECT_EQ(row_with("M+  1  2  3  -"), digits + 4) << picture();
}

TEST_F(DeskTest, AWindowDraggedOverAnotherCoversItAndUncoversItWhenClosed) {
  run({[](env_core& c) { c.choose_menu("Print Spooler"); }});
  ASSERT_GE(row_with("Add Name..."), 0) << picture();
  run({[](env_core& c) { c.choose_menu("Calculator"); }});
  // The calculator by its title over the spooler's buttons.
  run({[](env_core& c) {
    env_window_info calc = c.windows().front();
    env_point from = c.title_point(calc.handle);
    c.feed_drag(from.x, from.y, from.x - 200, from.y + 140);
  }});
  EXPECT_EQ(row_with("Add Name..."), -1) << picture();
  EXPECT_GE(row_with("MC  7  8  9  /"), 0) << picture();
  run({[](env_core& c) {
    env_point close = c.close_box_point(c.windows().front().handle);
    c.feed_click(close.x, close.y);
  }});
  EXPECT_GE(row_with("Add Name..."), 0) << picture();
  EXPECT_EQ(row_with("MC  7  8  9  /"), -1) << picture();
}

// File > Keys... with the program's own list: every line of it shows on the screen, whole,
// beside nothing but blanks; Escape takes the box away.
TEST_F(DeskTest, FileKeysShowsEveryLineOfTheKeysOnTheScreen) {
  app_attach_tool_keys(*core);
  const std::vector<std::string> lines = core->keys_lines();
  ASSERT_GT(lines.size(), 25u) << "more lines than the screen has rows";
  std::string shown;
  run({[](env_core& c) { c.choose_menu("Keys..."); },
       [&](env_core& c) {
         shown = picture();
         c.input_key(0x011B);
       }});
  for (const std::string& line : lines) {
    const std::string text = line.substr(line.find_first_not_of(' '));
    bool whole = false;
    for (size_t at = shown.find(text); at != std::string::npos && !whole;
         at = shown.find(text, at + 1)) {
      const size_t end = at + text.size();
      whole = at > 0 && shown[at - 1] == ' ' &&
              (end == shown.size() || shown[end] == ' ' || shown[end] == '\n' || shown[end] == '|');
    }
    EXPECT_TRUE(whole) << "\"" << text << "\" does not show whole:\n" << shown;
  }
  EXPECT_EQ(row_with("Keyboard pointer"), -1) << picture();
}

}  // namespace
