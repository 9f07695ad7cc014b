// Every menu entry clicked over every tool's window: the click chooses exactly that entry,
// whatever lies under the menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tty_tmux_fixture.h"

namespace {

struct tool {
  const char* entry;  // in the desk menu
  const char* mark;   // a text only its open window shows
  const char* keys;   // Down presses after F10 that choose it
};
const tool tools[] = {
    {"Calculator", "MC", "0"}, {"Clock", "◷", "1"}, {"Print Spooler", "Add Name", "2"}};

class TtyMenuOver : public TtyTmux, public ::testing::WithParamInterface<int> {
 protected:
  const tool& under() const { return tools[GetParam()]; }
  // The window under the menus, opened with the keyboard.
  void open_under() {
    std::vector<std::string> k{"F10"};
    for (int i = 0; i < under().keys[0] - '0'; i++) k.push_back("Down");
    k.push_back("Enter");
    keys(k);
    ASSERT_TRUE(showing(under().mark)) << under().entry << " opened";
  }
  void close_all_by_keys() {
    keys({"F10", "Right", "Down", "Enter"});
    ASSERT_TRUE(ui_poll(
        [&] {
          for (const tool& t : tools)
            if (find(t.mark).col >= 0) return false;
          return true;
        },
        patience_ms))
        << "Close Accessories by the keyboard";
  }
  // Clicks a menu's title, waits until its entries show one a row below the menu's frame,
  // which has the row below the bar, in one column, and clicks the entry with this text.
  void choose(const char* menu, const std::string& entry) {
    const bool desk = std::string(menu) == "Desk";
    const std::vector<std::string> entries =
        desk ? std::vector<std::string>{"Calculator", "Clock", "Print Spooler"}
             : std::vector<std::string>{"Print File...", "Close Accessories", "Printer...",
                                        "Keys...", "Quit"};
    cell_at title = find(menu);
    ASSERT_EQ(title.row, 0);
    cell_at at;
    auto menu_shows = [&] {
      int col = find(entries[0]).col;
      for (size_t e = 0; e < entries.size(); e++) {
        cell_at c = find(entries[e]);
        if (c.row != static_cast<int>(e) + 2 || c.col != col) return false;
        if (entries[e] == entry) at = c;
      }
      return true;
    };
    click({title.col + 1, 0});
    ASSERT_TRUE(ui_poll(menu_shows, patience_ms)) << "the " << menu << " menu opened";
    click({at.col + 1, at.row});
  }
  // The marks of the open tools, in the order of tools[].
  std::string open_marks() {
    std::string s;
    for (const tool& t : tools) s += find(t.mark).col >= 0 ? "1" : "0";
    return s;
  }
  bool marks_become(const std::string& want) {
    return ui_poll([&] { return open_marks() == want; }, patience_ms);
  }
};

TEST_P(TtyMenuOver, EveryEntryClickedOverTheWindowChoosesThatEntry) {
  start(80, 25);
  const std::string alone = std::string("000").replace(static_cast<size_t>(GetParam()), 1, "1");
  ASSERT_NO_FATAL_FAILURE(open_under());
  // The desk menu: each entry opens its own tool's window and no other.
  for (int t = 0; t < 3; t++) {
    ASSERT_NO_FATAL_FAILURE(choose("Desk", tools[t].entry));
    std::string want = alone;
    want[static_cast<size_t>(t)] = '1';
    EXPECT_TRUE(marks_become(want))
        << "Desk > " << tools[t].entry << " over " << under().entry << ": " << last_;
    if (want != alone) {
      ASSERT_NO_FATAL_FAILURE(close_all_by_keys());
      ASSERT_NO_FATAL_FAILURE(open_under());
    }
  }
  // File: the picker opens, and Escape leaves the window as it was.
  ASSERT_NO_FATAL_FAILURE(choose("File", "Print File..."));
  EXPECT_TRUE(showing("Choose a file")) << "File > Print File... over " << under().entry;
  keys({"Escape"});
  EXPECT_TRUE(ui_poll([&] { return find("Choose a file").col < 0; }, patience_ms));
  EXPECT_TRUE(marks_become(alone));
  // Printer...: the list of printers opens, and Escape leaves the window as it was.
  ASSERT_NO_FATAL_FAILURE(choose("File", "Printer..."));
  EXPECT_TRUE(showing("Print on:")) << "File > Printer... over " << under().entry;
  EXPECT_TRUE(showing("File - " + dir_ + "/printer.out"));
  keys({"Escape"});
  EXPECT_TRUE(ui_poll([&] { return find("Print on:").col < 0; }, patience_ms));
  EXPECT_TRUE(marks_become(alone));
  // Keys... shows the keys over the window; Escape leaves it as it was.
  ASSERT_NO_FATAL_FAILURE(choose("File", "Keys..."));
  EXPECT_TRUE(showing("Ctrl+Q")) << "File > Keys... over " << under().entry;
  keys({"Escape"});
  EXPECT_TRUE(ui_poll([&] { return find("Ctrl+Q").col < 0; }, patience_ms));
  EXPECT_TRUE(marks_become(alone));
  // Close Accessories closes the window, and desktrio runs on.
  ASSERT_NO_FATAL_FAILURE(choose("File", "Close Accessories"));
  EXPECT_TRUE(marks_become("000")) << "File > Close Accessories over " << under().entry;
  EXPECT_EQ(find("desktrio-ended").col, -1);
  ASSERT_NO_FATAL_FAILURE(open_under());
  ASSERT_NO_FATAL_FAILURE(choose("File", "Quit"));
  EXPECT_TRUE(showing("desktrio-ended=0")) << "File > Quit over " << under().entry;
}

TEST_F(TtyTmux, ClicksThatArriveTogetherAreTakenInTheirOrder) {
  start(80, 25);
  cell_at desk = find("Desk");
  click({desk.col + 1, 0});
  ASSERT_TRUE(showing("Print Spooler")) << "the Desk menu opened";
  // The Calculator chosen, then the Desk menu opened again: the release of the first click
  // must not come after the second press (it would choose in the menu just opened, and close
  // it).
  cell_at calculator = find("Calculator");
  clicks_at_once({{calculator.col + 1, calculator.row}, {desk.col + 1, 0}});
  EXPECT_TRUE(showing("MC")) << "the Calculator opened";
  EXPECT_TRUE(ui_poll([&] { return find("Print Spooler").row == 4; }, patience_ms))
      << "the Desk menu is open again";
}

// A click on an entry that reaches the terminal with the click on the title that opens its
// menu (a quick hand on a slow machine, or a menu clicked while the last one still shows):
// the entry is the one the opened menu shows in that cell.
TEST_F(TtyTmux, AClickOnTheMenuJustOpenedChoosesTheEntryShownThere) {
  start(80, 25);
  cell_at desk = find("Desk");
  click({desk.col + 1, 0});
  ASSERT_TRUE(showing("Print Spooler")) << "the Desk menu opened";
  cell_at clock = find("Clock");
  keys({"Escape"});
  ASSERT_TRUE(ui_poll([&] { return find("Print Spooler").col < 0; }, patience_ms))
      << "the Desk menu closed";
  clicks_at_once({{desk.col + 1, 0}, {clock.col + 1, clock.row}});
  EXPECT_TRUE(showing("◷")) << "the Clock opened";
  EXPECT_EQ(find("Add Name").col, -1) << "the Print Spooler stayed closed";
}

INSTANTIATE_TEST_SUITE_P(
    EachTool, TtyMenuOver, ::testing::Values(0, 1, 2), [](const ::testing::TestParamInfo<int>& i) {
      return std::string(i.param == 0 ? "Calculator" : i.param == 1 ? "Clock" : "PrintSpooler");
    });

}  // namespace
