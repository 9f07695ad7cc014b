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
    {"Calculator", "MC", "1"}, {"Clock", "pm", "2"}, {"Print Spooler", "Add Name", "3"}};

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
    keys({"F10", "Right", "Down", "Down", "Enter"});
    ASSERT_TRUE(ui_poll(
        [&] {
          for (const tool& t : tools)
            if (find(t.mark).col >= 0) return false;
          return true;
        },
        patience_ms))
        << "Close Accessories by the keyboard";
  }
  // Clicks a menu's title, then the entry with this text in the menu that opened.
  void choose(const char* menu, const std::string& entry) {
    cell_at title = find(menu);
    ASSERT_EQ(title.row, 0);
    click({title.col + 1, 0});
    ASSERT_TRUE(ui_poll([&] { return find(entry).row >= 1; }, patience_ms)) << entry;
    cell_at at = find(entry);
    ASSERT_LE(at.row, 4) << entry << " is in the menu, below the bar";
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
  open_under();
  // The desk menu: each entry opens its own tool's window and no other.
  for (int t = 0; t < 3; t++) {
    choose("Desk", tools[t].entry);
    std::string want = alone;
    want[static_cast<size_t>(t)] = '1';
    EXPECT_TRUE(marks_become(want))
        << "Desk > " << tools[t].entry << " over " << under().entry << ": " << last_;
    if (want != alone) {
      close_all_by_keys();
      open_under();
    }
  }
  // File: the picker opens, and Escape leaves the window as it was.
  choose("File", "Print File...");
  EXPECT_TRUE(showing("Choose a file")) << "File > Print File... over " << under().entry;
  keys({"Escape"});
  EXPECT_TRUE(ui_poll([&] { return find("Choose a file").col < 0; }, patience_ms));
  EXPECT_TRUE(marks_become(alone));
  // Close Accessories closes the window, and desktrio runs on.
  choose("File", "Close Accessories");
  EXPECT_TRUE(marks_become("000")) << "File > Close Accessories over " << under().entry;
  EXPECT_EQ(find("desktrio-ended").col, -1);
  open_under();
  choose("File", "Quit");
  EXPECT_TRUE(showing("desktrio-ended=0")) << "File > Quit over " << under().entry;
}

INSTANTIATE_TEST_SUITE_P(
    EachTool, TtyMenuOver, ::testing::Values(0, 1, 2), [](const ::testing::TestParamInfo<int>& i) {
      return std::string(i.param == 0 ? "Calculator" : i.param == 1 ? "Clock" : "PrintSpooler");
    });

}  // namespace
