// Selecting list lines with the mouse, and "Delete Name".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/xol.h"
#include "shell/shell.h"
#include "spooler/spooler.h"
#include "spooler/tests/fake_host.h"

namespace {

class Selection : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    for (int i = 0; i < 5; i++) queue_name(entry(i));
    fake::state_changes.clear();
  }
  static std::string entry(int i) { return "C:\\E" + std::to_string(i) + ".TXT"; }

  // The selected lines, by entry.
  static std::vector<int> selected() {
    std::vector<int> v;
    for (int k = 0; k < spool_max; k++) {
      if (spool_tree[2 + k].state & state_selected) v.push_back(k);
    }
    return v;
  }
  void click_line(int k, int16_t shift = 0) {
    int16_t x, y;
    line_centre(static_cast<int16_t>(2 + k), &x, &y);
    spl_list_click(x, y, 1, shift);
  }
  void select_only(std::vector<int> lines) {
    for (int k = 0; k < spool_max; k++) spool_tree[2 + k].state = 0;
    for (int k : lines) spool_tree[2 + k].state = state_selected;
  }
};

TEST_F(Selection, APlainClickSelectsTheLineAlone) {
  select_only({0, 3});
  click_line(1);
  EXPECT_EQ(selected(), (std::vector<int>{1}));
  // The changes were drawn at once through the environment.
  ASSERT_EQ(fake::state_changes.size(), 3u);
  EXPECT_EQ(fake::state_changes.back().object, 3);
  EXPECT_EQ(fake::state_changes.back().state, state_selected);
}

TEST_F(Selection, APlainClickOnASelectedLineKeepsEverySelection) {
  select_only({1, 2, 4});
  click_line(2);
  EXPECT_EQ(selected(), (std::vector<int>{1, 2, 4}));
  EXPECT_TRUE(fake::state_changes.empty());
}

TEST_F(Selection, AShiftClickTogglesOnlyThatLine) {
  for (int16_t shift :
       {xol_shift_left, xol_shift_right, int16_t(xol_shift_left | xol_shift_ctrl)}) {
    SCOPED_TRACE(shift);
    select_only({0, 4});
    click_line(2, shift);
    EXPECT_EQ(selected(), (std::vector<int>{0, 2, 4}));
    click_line(4, shift);
    EXPECT_EQ(selected(), (std::vector<int>{0, 2}));
  }
}

TEST_F(Selection, AControlClickIsAPlainClick) {
  select_only({0, 4});
  click_line(2, xol_shift_ctrl);
  EXPECT_EQ(selected(), (std::vector<int>{2}));
}

TEST_F(Selection, AClickOnAnEmptyLineTheListOrTheBackgroundDeselectsAll) {
  struct place {
    const char* what;
    int16_t x, y;
  };
  int16_t ex, ey;
  line_centre(2 + 8, &ex, &ey);  // line 8 shows no entry
  const place places[] = {
      {"an empty line", ex, ey},
      {"the list box", 33, 117},  // inside its frame, left of the lines
      {"the root", 20, 104},      // the window's background
      {"a button's row, beside it", 20, 332},
  };
  for (const auto& p : places) {
    for (int16_t shift : {int16_t(0), xol_shift_left}) {
      SCOPED_TRACE(std::string(p.what) + (shift ? " with shift" : ""));
      select_only({0, 2, 3});
      spl_list_click(p.x, p.y, 1, shift);
      EXPECT_TRUE(selected().empty());
      EXPECT_TRUE(fake::rubber_calls.empty()) << "the button was already up";
    }
  }
}

TEST_F(Selection, AClickNeverSelectsAnEmptyLine) {
  click_line(7, xol_shift_left);
  click_line(11);
  EXPECT_TRUE(selected().empty());
}

TEST_F(Selection, ADragFromTheBackgroundDeselectsThenSelectsWhatTheBoxMeets) {
  select_only({0, 4});
  // The press lands on the root left of the list; the pointer has moved a little while the
  // button is still down, and the box is dragged down over lines 1 to 3.
  fake::pointer_x = 22;
  fake::pointer_y = 140;
  fake::pointer_buttons = 1;
  fake::rubber_w = 40;
  fake::rubber_h = 30;  // y 140 to 170: lines 1 (132..148), 2 (148..164) and 3 (164..180)
  spl_list_click(20, 138, 1, 0);
  ASSERT_EQ(fake::rubber_calls.size(), 1u);
  EXPECT_EQ(fake::rubber_calls[0], (std::vector<int16_t>{22, 140, 6, 6}));
  EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3}));
}

TEST_F(Selection, ADraggedBoxKeepsOtherLinesAndSkipsEmptyOnes) {
  // A shift-press on the list box deselects all the same; the box then reaches past the
  // last entry into empty lines.
  select_only({0});
  fake::pointer_x = 34;
  fake::pointer_y = 170;
  fake::pointer_buttons = 1;
  fake::rubber_w = 50;
  fake::rubber_h = 100;
  spl_list_click(34, 170, 1, xol_shift_left);
  EXPECT_EQ(selected(), (std::vector<int>{3, 4}));
}

TEST_F(Selection, ABoxThatOnlyTouchesALineLeavesIt) {
  fake::pointer_x = 20;
  fake::pointer_y = 148 - 6;  // ends exactly where line 2 begins
  fake::pointer_buttons = 1;
  fake::rubber_w = 40;
  fake::rubber_h = 6;
  spl_list_click(20, 142, 1, 0);
  EXPECT_EQ(selected(), (std::vector<int>{1}));
}

TEST_F(Selection, ADragThatStartsOnALineDoesNothingMore) {
  int16_t x, y;
  line_centre(3, &x, &y);
  fake::pointer_x = x;
  fake::pointer_y = y;
  fake::pointer_buttons = 1;
  spl_list_click(x, y, 1, 0);
  EXPECT_TRUE(fake::rubber_calls.empty());
  EXPECT_EQ(selected(), (std::vector<int>{1}));
}

class DeleteName : public Selection {};

TEST_F(DeleteName, RemovesEverySelectedEntryInOnePassAdjacentOnesIncluded) {
  spool_wh = 3;
  select_only({1, 2, 4});
  fake::sent.clear();
  spl_button(15);
  EXPECT_EQ(names(), (std::vector<std::string>{entry(0), entry(3)}));
  EXPECT_TRUE(selected().empty());
  EXPECT_STREQ(spool_lines[1], " E3      .TXT ");
  EXPECT_EQ(spool_lines[2][0], 0);
  // One redraw of the list at the end.
  ASSERT_EQ(fake::sent.size(), 1u);
  EXPECT_EQ(fake::sent[0].words[0], 20);
  int16_t x, y, w, h;
  fake::screen_rect(1, &x, &y, &w, &h);
  EXPECT_EQ(fake::sent[0].words, (std::vector<int16_t>{20, 1, 0, 3, x, y, w, h}));
  // The slots of the removed entries are free; those kept did not move.
  int used = 0;
  for (auto& slot : spool_slots) used += slot[0] != 0;
  EXPECT_EQ(used, 2);
}

TEST_F(DeleteName, SelectionsMoveWithTheirEntries) {
  select_only({1, 3});
  spl_remove(0);
  EXPECT_EQ(selected(), (std::vector<int>{0, 2}));
  EXPECT_EQ(names()[0], entry(1));
}

TEST_F(DeleteName, AllOfThemEmptiesTheQueue) {
  select_only({0, 1, 2, 3, 4});
  spl_button(15);
  expect_empty();
  EXPECT_EQ(spool_tree[15].state, state_disabled);
  EXPECT_EQ(spool_tree[14].state, 0);
}

TEST_F(DeleteName, NothingSelectedRedrawsNothing) {
  spool_wh = 3;
  fake::sent.clear();
  spl_button(15);
  EXPECT_EQ(spool_count, 5);
  EXPECT_TRUE(fake::sent.empty());
}

TEST_F(DeleteName, APressOnTheDisabledButtonLeavesItDisabled) {
  select_only({0, 1, 2, 3, 4});
  spl_button(15);
  ASSERT_EQ(spool_tree[15].state, state_disabled);
  // The shell tracks the press and leaves the button in state 0 before handing it over.
  spool_tree[15].state = 0;
  spl_button(15);
  EXPECT_EQ(spool_tree[15].state, state_disabled);
}

TEST_F(DeleteName, DeletesTheFilesOfEntriesQueuedForDeletion) {
  fake::files["C:\\KEEP.TXT"] = "k";
  fake::files["C:\\GO.TXT"] = "g";
  queue_name("C:\\KEEP.TXT", 1, 0);
  queue_name("C:\\GO.TXT", 1, 1);
  select_only({5, 6});
  spl_button(15);
  EXPECT_EQ(fake::deleted, (std::vector<std::string>{"C:\\GO.TXT"}));
  EXPECT_EQ(fake::files.count("C:\\KEEP.TXT"), 1u);
  EXPECT_EQ(spool_count, 5);
}

TEST_F(DeleteName, AFileAlreadyGoneIsStillRemoved) {
  queue_name("C:\\GONE.TXT", 1, 1);
  select_only({5});
  spl_button(15);
  EXPECT_EQ(fake::deleted, (std::vector<std::string>{"C:\\GONE.TXT"}));
  EXPECT_EQ(spool_count, 5);
}

}  // namespace
