// The grid of character cells, on screens drawn with the environment's own primitives.
#include <gtest/gtest.h>

#include <string>

#include "host/ui/tty/tty_grid.h"
#include "host/xol/env_screen.h"

namespace {

class GridTest : public ::testing::Test {
 protected:
  GridTest() : screen(640, 400, 4), grid(640, 400) {
    screen.set_glyph_observer(
        [this](int x, int y, uint8_t ch, uint8_t, int) { grid.glyph_drawn(x, y, ch); });
    screen.fill(screen.bounds(), screen.white(), screen.bounds());
  }
  void update() {
    for (const env_rect& r : screen.dirty()) grid.update(screen, r);
    screen.clear_dirty();
  }
  std::string row(int r, int from, int to) { return grid.row_text(r).substr(from, to - from); }

  env_screen screen;
  tty_grid grid;
  const env_rect all = {0, 0, 640, 400};
};

TEST_F(GridTest, TextShowsInTheCellsNearestItsCharactersWithItsColours) {
  // 3 pixels right of and 6 below the grid: still the cells of column 2, row 1.
  screen.text(19, 22, "Hello", 80, screen.colour(4), screen.colour(6), all);
  update();
  EXPECT_EQ(row(1, 2, 7), "Hello");
  const tty_cell& h = grid.at(2, 1);
  EXPECT_EQ(h.code, 'H');
  EXPECT_EQ(h.fg, screen.colour(4));
  EXPECT_EQ(h.bg, screen.colour(6));
  EXPECT_FALSE(h.dim);
}

TEST_F(GridTest, TextCoveredGoesAndComesBackWhenWhatCoveredItIsTakenAway) {
  screen.text(80, 64, "Under", 80, screen.black(), screen.white(), all);
  update();
  ASSERT_EQ(row(4, 10, 15), "Under");
  // A menu over its middle, with text of its own, then the pixels put back.
  env_rect menu{88, 56, 24, 32};
  std::vector<uint8_t> saved = screen.save(menu);
  screen.fill(menu, screen.white(), all);
  screen.text(88, 64, "Top", 3, screen.black(), screen.white(), all);
  update();
  EXPECT_EQ(row(4, 10, 15), "UTopr");
  screen.restore(menu, saved);
  update();
  EXPECT_EQ(row(4, 10, 15), "Under");
  // Filled over: nothing of it is left.
  screen.fill({80, 64, 40, 16}, screen.colour(4), all);
  update();
  EXPECT_EQ(row(4, 10, 15), "     ");
  EXPECT_EQ(grid.at(12, 4).bg, screen.colour(4));
}

TEST_F(GridTest, SelectedTextIsTextInTheOppositeColours) {
  screen.text(160, 160, "OK", 2, screen.black(), screen.white(), all);
  screen.invert({156, 158, 24, 20}, all);
  update();
  EXPECT_EQ(row(10, 20, 22), "OK");
  EXPECT_EQ(grid.at(20, 10).fg, screen.white());
  EXPECT_EQ(grid.at(20, 10).bg, screen.black());
}

TEST_F(GridTest, DimmedTextIsTextShownDim) {
  screen.text(240, 96, "Delete", 6, screen.black(), screen.white(), all);
  screen.dim({236, 94, 56, 20}, all);
  update();
  EXPECT_EQ(row(6, 30, 36), "Delete");
  EXPECT_TRUE(grid.at(30, 6).dim);
}

TEST_F(GridTest, AFrameIsLineArtWithItsCorners) {
  // Its lines through the middle of the cells of columns 10 to 20, rows 5 to 9.
  screen.frame({84, 88, 81, 64}, 1, screen.black(), all);
  update();
  EXPECT_EQ(grid.at(10, 5).code, tty_line | tty_arm_right | tty_arm_down);
  EXPECT_EQ(grid.at(15, 5).code, tty_line | tty_arm_left | tty_arm_right);
  EXPECT_EQ(grid.at(20, 5).code, tty_line | tty_arm_left | tty_arm_down);
  EXPECT_EQ(grid.at(10, 7).code, tty_line | tty_arm_up | tty_arm_down);
  EXPECT_EQ(grid.at(10, 9).code, tty_line | tty_arm_right | tty_arm_up);
  EXPECT_EQ(grid.at(20, 9).code, tty_line | tty_arm_left | tty_arm_up);
  EXPECT_EQ(row(7, 10, 21), "|         |");
  EXPECT_EQ(grid.at(10, 5).fg, screen.black());
}

TEST_F(GridTest, NoFrameRunsThroughTheTextOfAButton) {
  // A button 22 pixels high on a dialog's paper: its frame's top line lies in the row of its
  // text, 4 pixels below the row's top and 3 above the characters.
  env_rect paper{80, 80, 240, 96};
  grid.set_layers({{paper, {paper.x, paper.y}, {-1, -1}, true}});
  env_rect button{128, 132, 64, 22};
  screen.frame(button, 2, screen.black(), all);
  screen.text(152, 135, "OK", 2, screen.black(), screen.white(), all);
  update();
  EXPECT_EQ(row(8, 16, 24), "|  OK  |");
  EXPECT_EQ(row(9, 16, 24), "+------+");
  EXPECT_EQ(grid.at(18, 8).code, ' ');
  EXPECT_EQ(grid.at(18, 8).bg, screen.white()) << "a blank on the button's paper";
}

TEST_F(GridTest, FinePatternsAreShades) {
  screen.fill_pattern({0, 0, 320, 400}, 4, screen.colour(3), screen.white(), all);  // half
  screen.fill_pattern({320, 0, 320, 400}, 3, screen.black(), screen.white(), all);  // a quarter
  update();
  EXPECT_EQ(grid.at(5, 10).code, tty_shade | 2);
  EXPECT_EQ(grid.at(5, 10).fg, screen.colour(3));
  EXPECT_EQ(grid.at(5, 10).bg, screen.white());
  EXPECT_EQ(grid.at(60, 10).code, tty_shade | 1);
}

// A dialog's buttons as the environment draws them: 22 pixels high, the frame's top line in
// the row of the label, 4 pixels below the row's top and 3 above the characters.
class ButtonTest : public GridTest {
 protected:
  void draw(const env_rect& b, int thick, const char* label, int indent = 24) {
    screen.frame(b, thick, screen.black(), all);
    screen.text(b.x + indent, b.y + 3, label, 6, screen.black(), screen.white(), all);
  }
  const env_rect paper{80, 80, 240, 96};
  const env_rect ok{128, 132, 64, 22}, cancel{208, 132, 64, 22}, tight{288, 132, 32, 22};
};

TEST_F(ButtonTest, AButtonIsItsLabelBetweenBracketsOnItsLabelsRow) {
  grid.set_layers({{paper, {paper.x, paper.y}, {-1, -1}, true, 0, -1, {ok, cancel}, cancel}});
  draw(ok, 2, "OK");
  draw(cancel, 3, "No");
  update();
  EXPECT_EQ(row(8, 16, 24), "[  OK  ]");
  EXPECT_EQ(row(9, 16, 24), "        ") << "the frame's bottom is the brackets'";
  EXPECT_EQ(grid.at(16, 9).bg, screen.white());
  EXPECT_FALSE(grid.at(19, 8).bold);
  // The one Return chooses: pointed at, its label bold.
  EXPECT_EQ(row(8, 26, 34), "[< No >]");
  EXPECT_TRUE(grid.at(29, 8).bold);
  EXPECT_TRUE(grid.at(27, 8).bold);
  EXPECT_FALSE(grid.at(26, 8).bold) << "the brackets stay plain";
  // Return's button moved to the other one.
  grid.set_layers({{paper, {paper.x, paper.y}, {-1, -1}, true, 0, -1, {ok, cancel}, ok}});
  grid.update_all(screen);
  EXPECT_EQ(row(8, 16, 24), "[< OK >]");
  EXPECT_EQ(row(8, 26, 34), "[  No  ]");
  EXPECT_FALSE(grid.at(29, 8).bold);
  // A label filling its button: the brackets point.
  draw(tight, 3, "OK", 8);
  grid.set_layers({{paper, {paper.x, paper.y}, {-1, -1}, true, 0, -1, {ok, tight}, tight}});
  grid.update_all(screen);
  EXPECT_EQ(row(8, 36, 40), "<OK>");
  EXPECT_EQ(row(8, 16, 24), "[  OK  ]");
}

TEST_F(GridTest, ASelectedEntryIsBlackUpToItsListsFrame) {
  // A list one entry high, its frame two pixels above the entry; the entry's row starts a
  // pixel above the black.
  env_rect paper{200, 152, 240, 96};
  grid.set_layers({{paper, {paper.x, paper.y}, {-1, -1}, true}});
  screen.frame({216, 183, 208, 20}, 1, screen.black(), all);
  screen.text(224, 185, "File - /dev/null", 24, screen.black(), screen.white(), all);
  screen.invert({224, 185, 192, 16}, all);
  update();
  ASSERT_EQ(row(12, 28, 44), "File - /dev/null");
  for (int col = 44; col <= 51; col++) {
    EXPECT_EQ(grid.at(col, 12).code, ' ') << col << ": " << grid.row_text(12);
    EXPECT_EQ(grid.at(col, 12).bg, screen.black()) << col;
  }
  EXPECT_EQ(grid.at(52, 12).code, tty_line | tty_arm_up | tty_arm_down) << grid.row_text(12);
}

// The file picker's top part as the environment draws it on its paper (the rows of its grid
// start at the paper's top, y = 32): the path, a drive button cut in halves by the rows, and
// the list, its top edge on the first pixel of the row of its first line.
class ListTest : public GridTest {
 protected:
  tty_layer picker(int path_y) {
    screen.text(160, path_y, "C:\\*.*", 6, screen.black(), screen.white(), all);
    screen.frame(drive, 1, screen.black(), all);
    screen.text(drive.x + 8, drive.y, "C", 1, screen.black(), screen.white(), all);
    screen.frame(list, 1, screen.black(), all);
    screen.text(168, list.y + 2, "memo.txt", 8, screen.black(), screen.white(), all);
    tty_layer l{{142, 30, 360, 344}, {144, 32}, {-1, -1}, true, 4, -1, {drive}};
    l.lists = {list};
    l.parts = {{160, path_y, 320, 16}, drive, list, {168, list.y + 2, 240, 16}};
    return l;
  }
  const env_rect drive{160, 88, 24, 16}, list{160, 112, 256, 164};
};

TEST_F(ListTest, AListsTopEdgeTakesTheRowAboveItsFirstLine) {
  grid.set_layers({picker(64)});
  update();
  EXPECT_EQ(row(4, 20, 26), "C:\\*.*");
  EXPECT_EQ(row(5, 20, 23), "[C]") << "the button a row higher";
  EXPECT_EQ(row(6, 20, 52), "+" + std::string(30, '-') + "+");
  EXPECT_EQ(grid.at(20, 6).code, tty_line | tty_arm_right | tty_arm_down);
  EXPECT_EQ(grid.at(51, 6).code, tty_line | tty_arm_left | tty_arm_down);
  EXPECT_EQ(row(7, 20, 52), "|memo.txt" + std::string(22, ' ') + "|");
  EXPECT_EQ(grid.at(20, 7).code, tty_line | tty_arm_up | tty_arm_down);
  // Clicks follow the pixels: the button in its middle, the edge on the edge.
  EXPECT_EQ(grid.cell_centre(20, 5), (env_point{172, 96}));
  EXPECT_EQ(grid.cell_centre(30, 6).y, list.y);
  EXPECT_EQ(grid.cell_centre(30, 7).y, 120) << "the first line";
  // The list empty: its edge still shows once, the first line's row its sides only.
  screen.fill({161, 113, 254, 16}, screen.white(), all);
  update();
  EXPECT_EQ(row(6, 20, 52), "+" + std::string(30, '-') + "+");
  EXPECT_EQ(row(7, 20, 52), "|" + std::string(30, ' ') + "|");
}

TEST_F(ListTest, AListsEdgeStaysWhenTheRowAboveCannotMoveUp) {
  // The path in the row two above the list's: the button cannot take it.
  grid.set_layers({picker(72)});
  update();
  EXPECT_EQ(row(5, 20, 26), "C:\\*.*");
  EXPECT_EQ(row(6, 20, 23), "[C]");
  EXPECT_EQ(row(7, 20, 30), "|memo.txt ");
}

TEST_F(GridTest, ABoxOnAGroundOfItsOwnColourHasItsCorners) {
  // The one-plane screen's list: white, framed two pixels wide, on a white panel.
  const env_rect list{33, 108, 128, 192};
  screen.frame(list, 2, screen.black(), all);
  grid.set_layers({{{16, 72, 162, 309}, {17, 92}}});
  update();
  EXPECT_EQ(grid.at(4, 7).code, tty_line | tty_arm_right | tty_arm_down) << grid.row_text(7);
  EXPECT_EQ(grid.at(19, 7).code, tty_line | tty_arm_left | tty_arm_down) << grid.row_text(7);
  EXPECT_EQ(grid.at(4, 18).code, tty_line | tty_arm_right | tty_arm_up) << grid.row_text(18);
  EXPECT_EQ(grid.at(10, 7).code, tty_line | tty_arm_left | tty_arm_right);
}

// A calculator's key in a window whose work area lies off the screen's grid: a white box
// two cells wide and a little over one high, framed, with its digit in the middle, on a blue
// panel.
class KeyTest : public GridTest {
 protected:
  void draw_panel() {
    screen.fill(panel, screen.colour(4), all);
    screen.fill(key, screen.white(), all);
    screen.frame(key, 1, screen.black(), all);
    screen.glyph(key.x + 4, key.y + 1, '7', screen.black(), -1, all);
  }
  const env_point origin{241, 86};
  const env_rect panel{241, 86, 152, 112};
  const env_rect key{241 + 48, 86 + 32, 16, 19};
};

TEST_F(KeyTest, OnItsWindowsGridAKeyIsItsColourAndItsDigit) {
  grid.set_layers({{panel, origin}});
  draw_panel();
  update();
  // The key's cells: 36 and 37 of row 7; the digit in the second, the first white.
  EXPECT_EQ(grid.at(37, 7).code, '7');
  EXPECT_EQ(grid.at(37, 7).bg, screen.white());
  EXPECT_EQ(grid.at(36, 7), (tty_cell{' ', screen.black(), screen.white()}))
      << "the key's frame is left to its colour";
  // The row below: the frame's last pixels and the panel: the panel.
  EXPECT_EQ(grid.at(36, 8).code, ' ');
  EXPECT_EQ(grid.at(36, 8).bg, screen.colour(4));
  EXPECT_EQ(grid.at(35, 7).bg, screen.colour(4));
}

TEST_F(KeyTest, TheSameKeyReadOnTheScreensGridFallsApart) {
  draw_panel();
  update();
  // Without the window's grid the key straddles cells: no cell holds it whole, and what
  // shows is not its clean colour. This is why each window is read on its own grid.
  bool clean = grid.at(36, 7).code == ' ' && grid.at(36, 7).bg == screen.white();
  EXPECT_FALSE(clean);
}

// On the one-plane screen the panel is black with sparse white dots, the key white framed in
// black: the key's last white rows in the row below are its edge, not a line.
TEST_F(KeyTest, OnADottedPanelTheRowBelowAKeyIsThePanel) {
  grid.set_layers({{panel, origin}});
  screen.fill_pattern(panel, 1, screen.white(), screen.black(), all);
  screen.fill(key, screen.white(), all);
  screen.frame(key, 1, screen.black(), all);
  screen.glyph(key.x + 4, key.y + 1, '7', screen.black(), -1, all);
  update();
  EXPECT_EQ(grid.at(37, 7).code, '7');
  EXPECT_EQ(grid.at(36, 8).code, ' ') << grid.row_text(8);
  EXPECT_EQ(grid.at(37, 8).code, ' ') << grid.row_text(8);
}

TEST_F(GridTest, OnTheOnePlaneDesktopAWindowsEdgeIsALine) {
  // The desktop's dots, half black; a white window framed in black over them.
  screen.fill_pattern(all, 4, screen.black(), screen.white(), all);
  const env_rect outer{16, 72, 162, 309};
  screen.fill(outer, screen.white(), all);
  screen.frame(outer, 1, screen.black(), all);
  grid.set_layers({{outer, {17, 92}}});
  update();
  EXPECT_EQ(grid.at(1, 10).code, tty_line | tty_arm_up | tty_arm_down) << grid.row_text(10);
  EXPECT_EQ(grid.at(0, 10).code & tty_kind_mask, tty_shade);
  EXPECT_EQ(grid.at(1, 24).code, tty_line | tty_arm_up | tty_arm_right) << grid.row_text(24);
}

TEST_F(GridTest, AWindowsCloseBoxShowsAsOne) {
  env_rect outer{240, 66, 154, 229};
  env_rect box{241, 67, 18, 18};
  screen.frame(outer, 1, screen.black(), all);
  screen.fill(box, screen.white(), all);
  screen.frame({box.x + 4, box.y + 4, 10, 10}, 1, screen.black(), all);
  grid.set_layers({{outer, {241, 86}, {box.x + 9, box.y + 9}}});
  update();
  EXPECT_EQ(grid.at(31, 4).code, tty_close_box) << grid.row_text(4);
  // Covered, it is not shown.
  screen.fill(box, screen.colour(4), all);
  update();
  EXPECT_NE(grid.at(31, 4).code, tty_close_box);
}

TEST_F(GridTest, APointOfACellIsTheMiddleOfWhatItShows) {
  EXPECT_EQ(grid.cell_centre(0, 0), (env_point{4, 8}));
  EXPECT_EQ(grid.cell_centre(79, 24), (env_point{636, 392}));
  grid.set_layers({{{240, 66, 154, 229}, {241, 86}}});
  EXPECT_EQ(grid.cell_centre(36, 7), (env_point{293, 126}));
  // On the window's top edge, which lies in the last pixels of its row: the edge.
  EXPECT_EQ(grid.cell_centre(36, 3), (env_point{293, 68}));
  EXPECT_EQ(grid.cell_centre(29, 7), (env_point{240, 126})) << "its left edge";
}

// The desktop's pattern as the environment draws it, the menu bar over its top.
class DeskGridTest : public GridTest {
 protected:
  DeskGridTest() {
    screen.fill_pattern(all, 4, screen.colour(2), screen.white(), all);
    screen.fill({0, 0, 640, 19}, screen.white(), all);
    screen.fill({0, 19, 640, 1}, screen.black(), all);
    screen.text(16, 2, "Desk", 4, screen.black(), screen.white(), all);
  }
};

TEST_F(DeskGridTest, AMenuDroppedFromTheBarHasItsFrameOnRowsOfItsOwn) {
  // Its frame's top line just below the bar's; its entries from the pixel below, 16 apart.
  const env_rect drop{8, 20, 143, 51};
  screen.fill({8, 20, 142, 50}, screen.white(), all);
  screen.frame({8, 20, 142, 50}, 1, screen.black(), all);
  screen.fill({150, 22, 1, 50}, screen.black(), all);
  screen.fill({10, 70, 141, 1}, screen.black(), all);
  const char* entries[] = {"  Calculator", "  Clock", "  Print Spooler"};
  for (int e = 0; e < 3; e++) screen.text(16, 21 + 16 * e, entries[e], 40, screen.black(), -1, all);
  grid.set_layers({{drop, {9, 21}, {-1, -1}, true, 1}});
  update();
  EXPECT_EQ(row(0, 2, 6), "Desk") << "the menu bar, whole, on the top row";
  EXPECT_EQ(row(1, 0, 19), "+-----------------+");
  EXPECT_EQ(grid.at(0, 1).code, tty_line | tty_arm_right | tty_arm_down);
  EXPECT_EQ(grid.at(18, 1).code, tty_line | tty_arm_left | tty_arm_down);
  EXPECT_EQ(row(2, 0, 19), "|   Calculator    |");
  EXPECT_EQ(row(4, 0, 19), "|   Print Spooler |");
  EXPECT_EQ(row(5, 0, 19), "+-----------------+");
  EXPECT_EQ(row(6, 0, 19), ":::::::::::::::::::");
  // A click on a row below the bar never reaches the bar.
  EXPECT_GE(grid.cell_centre(5, 1).y, 20);
  EXPECT_LT(grid.cell_centre(5, 0).y, 19);
}

TEST_F(DeskGridTest, ASelectedFirstEntryLeavesItsMenusFrameAPlainLine) {
  // The File menu as it drops, its first entry shown selected: black up to the frame.
  const env_rect drop{56, 20, 187, 83};
  screen.fill({56, 20, 185, 82}, screen.white(), all);
  screen.frame({56, 20, 185, 82}, 1, screen.black(), all);
  screen.fill({241, 22, 1, 82}, screen.black(), all);
  screen.fill({58, 102, 184, 1}, screen.black(), all);
  const char* entries[] = {"  Print File...", "  Close Accessories", "  Printer...", "  Keys...",
                           "  Quit"};
  for (int e = 0; e < 5; e++) screen.text(57, 21 + 16 * e, entries[e], 40, screen.black(), -1, all);
  screen.invert({57, 21, 183, 16}, all);
  grid.set_layers({{drop, {57, 21}, {-1, -1}, true, 1}});
  update();
  EXPECT_EQ(grid.at(6, 1).code, tty_line | tty_arm_right | tty_arm_down);
  EXPECT_EQ(row(1, 7, 29), std::string(22, '-')) << "no tees where the letters are";
  EXPECT_EQ(row(2, 9, 22), "Print File...");
}

// Windows as the environment draws them: a cyan work area, a title bar with its bottom line,
// the close box and the line beside it, the title.
class WindowGridTest : public DeskGridTest {
 protected:
  tty_layer window(const env_rect& outer, const char* title) {
    screen.fill(outer, screen.colour(3), all);
    screen.frame(outer, 1, screen.black(), all);
    const env_rect bar{outer.x + 1, outer.y + 1, outer.w - 2, 18};
    screen.fill(bar, screen.white(), all);
    screen.fill({outer.x, bar.bottom(), outer.w, 1}, screen.black(), all);
    screen.frame({bar.x + 4, bar.y + 4, 10, 10}, 1, screen.black(), all);
    screen.fill({bar.x + 18, bar.y, 1, bar.h}, screen.black(), all);
    screen.text(outer.x + 41, outer.y + 2, title, 20, screen.black(), screen.white(), all);
    return {outer, {outer.x + 1, outer.y + 20}, {bar.x + 9, bar.y + 9}, false, 0, bar.y + 9};
  }
  // The desk menu dropped over them.
  tty_layer desk_menu() {
    screen.fill({8, 20, 142, 50}, screen.white(), all);
    screen.frame({8, 20, 142, 50}, 1, screen.black(), all);
    screen.fill({150, 22, 1, 50}, screen.black(), all);
    screen.fill({10, 70, 141, 1}, screen.black(), all);
    const char* entries[] = {"  Calculator", "  Clock", "  Print Spooler"};
    for (int e = 0; e < 3; e++)
      screen.text(16, 21 + 16 * e, entries[e], 40, screen.black(), -1, all);
    return {{8, 20, 143, 51}, {9, 21}, {-1, -1}, true, 1};
  }
};

TEST_F(WindowGridTest, ATitleRowIsTheFrameTheCloseBoxAndTheTitle) {
  // The title bar's bottom line in the last pixels of the title's row.
  grid.set_layers({window({16, 72, 162, 309}, "Print Spooler")});
  update();
  EXPECT_EQ(row(5, 1, 23), "| x|  Print Spooler  |");
  EXPECT_EQ(grid.at(1, 5).code, tty_line | tty_arm_up | tty_arm_down) << "no tee";
  EXPECT_EQ(row(4, 1, 23), "+--+-----------------+");
}

TEST_F(WindowGridTest, ATitleUnderAMenusBottomEdgeTakesTheRowBelow) {
  // The menu's bottom edge in the row of the title, which shows whole below it.
  const tty_layer spooler = window({16, 72, 162, 309}, "Print Spooler");
  grid.set_layers({desk_menu(), spooler});
  update();
  EXPECT_EQ(row(4, 0, 23), "|   Print Spooler |---+");
  EXPECT_EQ(row(5, 0, 23), "+-----------------+   |");
  EXPECT_EQ(row(6, 1, 23), "| x|  Print Spooler  |");
  EXPECT_EQ(row(7, 1, 23), "|                    |");
  // Its cells are the title bar's: a press there takes the window by its title.
  const env_point p = grid.cell_centre(10, 6);
  EXPECT_GT(p.y, 72);
  EXPECT_LT(p.y, 91);
  EXPECT_GT(grid.cell_centre(20, 5).y, 91) << "the row it took: the window's below";
}

TEST_F(WindowGridTest, TheBottomEdgeOfAWindowUnderAMenuShowsBelowIt) {
  // A window as high as the menu over it, a little lower: its bottom edge in the row of the
  // menu's, below it.
  const tty_layer clock = window({16, 20, 131, 60}, "Clock");
  grid.set_layers({desk_menu(), clock});
  update();
  EXPECT_EQ(row(5, 0, 19), "+-----------------+");
  EXPECT_EQ(row(6, 0, 20), ":+----------------+:");
}

TEST_F(WindowGridTest, AWindowsEdgeOverAnotherTitleKeepsItsRowAndTheTitleTakesTheNext) {
  // The spooler's title bar under the clock's bottom edge; the title shows below the edge.
  const tty_layer spooler = window({16, 72, 162, 309}, "Print Spooler");
  const tty_layer clock = window({16, 20, 131, 60}, "Clock");
  grid.set_layers({clock, spooler});
  update();
  EXPECT_EQ(row(5, 1, 23), "+----------------+   |");
  EXPECT_EQ(row(6, 1, 23), "| x|  Print Spooler  |");
  // With the spooler on top, the clock's edge lies under the spooler: its last row shown
  // ends on the spooler's top edge.
  const tty_layer spooler_top = window({16, 72, 162, 309}, "Print Spooler");
  grid.set_layers({spooler_top, clock});
  grid.update_all(screen);
  EXPECT_EQ(row(4, 1, 23), "|                |---+");
  EXPECT_EQ(row(5, 1, 23), "| x|  Print Spooler  |");
}

// A window's buttons as the spooler has them, white in a frame two pixels wide; the one
// disabled is dimmed whole, its frame dotted: it reads as the other does, its label dim.
TEST_F(WindowGridTest, ADisabledButtonReadsAsAButtonWithItsLabelDim) {
  const tty_layer spooler = window({16, 72, 162, 309}, "Print Spooler");
  const char* labels[] = {"Add Name...", "Delete Name"};
  screen.fill({17, 92, 160, 288}, screen.colour(5), all);
  for (int b = 0; b < 2; b++) {
    const env_rect r{33, 316 + 32 * b, 128, 16};
    screen.fill(r, screen.white(), all);
    screen.frame(r, 2, screen.black(), all);
    screen.text(r.x + 20, r.y, labels[b], 11, screen.black(), screen.white(), all);
    if (b == 1) screen.dim(r, all);
  }
  grid.set_layers({spooler});
  update();
  const int enabled = 20, disabled = 22;
  ASSERT_EQ(row(enabled, 2, 22).find("Add Name..."), 5u) << grid.row_text(enabled);
  ASSERT_EQ(row(disabled, 2, 22).find("Delete Name"), 5u) << grid.row_text(disabled);
  for (int col = 2; col < 22; col++) {
    const tty_cell& a = grid.at(col, enabled);
    const tty_cell& d = grid.at(col, disabled);
    EXPECT_EQ(d.code & tty_kind_mask, a.code & tty_kind_mask)
        << col << ": " << grid.row_text(disabled);
    EXPECT_EQ(d.bg, a.bg) << col;
    const bool label = col >= 7 && col < 18 && d.code != ' ';
    EXPECT_EQ(d.dim, label) << col;
  }
}

TEST_F(WindowGridTest, AnOutlineIsAFrameOfCellsOverWhatTheyShow) {
  // The spooler's frame (columns 1 to 22, rows 4 to 24) moved 48 pixels left and up: on its
  // grid, columns -1 (off the screen) to 16 and rows 1 to 21, below the menu bar.
  const tty_layer spooler = window({16, 72, 162, 309}, "Print Spooler");
  screen.fill({120, 152, 24, 32}, screen.black(), all);
  grid.set_layers({spooler});
  update();
  const std::string title = row(5, 0, 30);
  const env_rect desk{0, 20, 640, 380};
  grid.set_outlines({{{-32, 24, 162, 309}, {-31, 44}, desk}}, screen.black(), screen.white());
  constexpr uint16_t down = tty_arm_up | tty_arm_down;
  EXPECT_EQ(row(0, 2, 6), "Desk") << "nothing of it on the menu bar";
  EXPECT_EQ(row(1, 0, 18), std::string(16, '=') + "*:");
  EXPECT_EQ(grid.shown_at(16, 1).code, tty_outline_line | tty_arm_left | tty_arm_down);
  EXPECT_EQ(grid.shown_at(16, 4).code, tty_outline_line | down) << "across the window's edge";
  EXPECT_EQ(row(5, 0, 30), title.substr(0, 16) + "!" + title.substr(17)) << "over the title";
  EXPECT_EQ(grid.shown_at(16, 12).code, tty_outline_line | down);
  EXPECT_EQ(grid.shown_at(16, 12).fg, screen.black()) << "on the window's cyan";
  EXPECT_EQ(grid.shown_at(16, 12).bg, screen.colour(3));
  EXPECT_EQ(grid.shown_at(16, 10).fg, screen.white()) << "on black";
  EXPECT_EQ(row(21, 0, 18), std::string(16, '=') + "* ");
  EXPECT_EQ(grid.shown_at(16, 21).code, tty_outline_line | tty_arm_left | tty_arm_up);
  EXPECT_EQ(grid.shown_at(17, 12), grid.at(17, 12)) << "the cells beside it as they are";
  grid.set_outlines({}, screen.black(), screen.white());
  EXPECT_EQ(row(5, 0, 30), title);
}

TEST_F(DeskGridTest, AShadowInTheRowBelowADialogsFrameIsALightShade) {
  // The frame in the last two pixels of a row, the shadow in the first four of the next.
  const env_rect root{128, 125, 384, 142};
  screen.fill(root, screen.white(), all);
  screen.frame({126, 123, 388, 146}, 2, screen.black(), all);
  screen.fill({514, 127, 4, 144}, screen.black(), all);
  screen.fill({130, 269, 388, 4}, screen.black(), all);
  grid.set_layers({{{126, 123, 392, 150}, {root.x, root.y}, {-1, -1}, true, 4}});
  update();
  // The frame's bottom whole, its corners clean; below it the shadow, a light shade.
  EXPECT_EQ(grid.at(15, 16).code, tty_line | tty_arm_up | tty_arm_right) << grid.row_text(16);
  EXPECT_EQ(grid.at(16, 16).code, tty_line | tty_arm_left | tty_arm_right) << grid.row_text(16);
  EXPECT_EQ(grid.at(64, 16).code, tty_line | tty_arm_left | tty_arm_up) << grid.row_text(16);
  for (int col = 16; col <= 64; col++)
    EXPECT_EQ(grid.at(col, 17).code, tty_shade | 1) << col << ": " << grid.row_text(17);
  EXPECT_EQ(grid.at(17, 17).fg, screen.black());
  EXPECT_EQ(grid.at(15, 17).code & tty_kind_mask, tty_shade) << "the desktop";
  EXPECT_EQ(grid.at(15, 17).fg, screen.colour(2)) << "the desktop";
}

TEST_F(DeskGridTest, ADialogsFrameAndShadowEndInItsCorners) {
  // Its frame two pixels wide around the root, the shadow twice as wide below and right.
  const env_rect root{128, 125, 384, 150};
  screen.fill(root, screen.white(), all);
  screen.frame({126, 123, 388, 154}, 2, screen.black(), all);
  screen.fill({514, 127, 4, 152}, screen.black(), all);
  screen.fill({130, 277, 388, 4}, screen.black(), all);
  grid.set_layers({{{126, 123, 392, 158}, {root.x, root.y}, {-1, -1}, true, 4}});
  update();
  EXPECT_EQ(grid.at(15, 7).code, tty_line | tty_arm_right | tty_arm_down);
  EXPECT_EQ(grid.at(64, 7).code, tty_line | tty_arm_left | tty_arm_down);
  EXPECT_EQ(grid.at(64, 12).code, tty_line | tty_arm_up | tty_arm_down);
  EXPECT_EQ(grid.at(15, 17).code, tty_line | tty_arm_right | tty_arm_up);
  EXPECT_EQ(grid.at(64, 17).code, tty_line | tty_arm_left | tty_arm_up) << grid.row_text(17);
  EXPECT_EQ(grid.at(65, 17).code, tty_shade | 2) << "the desktop beside the shadow";
}

}  // namespace
