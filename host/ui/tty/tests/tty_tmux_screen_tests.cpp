// Whole screens of the terminal compared with the text grids in expected/: the desk menu
// over each tool's window, the three windows where they open, the file picker over a window,
// an alert, printer 0's dialog and a window's outline as it is dragged, in colour and (the
// desk menu, the alert) on the one-plane screen. The time and date the Clock shows are
// masked ("hh: mm  xm", "mm/ dd/ yy").
//
// When the drawing changes on purpose, a failing test leaves the screen it saw beside the
// expected one as NAME.txt.actual, to look at and rename; with DESKTRIO_UPDATE_EXPECTED=1 in
// the environment the tests write NAME.txt themselves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tty_tmux_fixture.h"

namespace {

// The lines desktrio says at start-up show at the menu bar's right end for a few seconds
// before printer 0's state does.
constexpr int settle_ms = 10000;

std::string masked(const std::string& screen) {
  static const std::regex time("[ 1][0-9]: [0-5][0-9]  [ap]m");
  static const std::regex date("[ 1][0-9]/ [ 1-3][0-9]/ [0-9][0-9]");
  return std::regex_replace(std::regex_replace(screen, time, "hh: mm  xm"), date, "mm/ dd/ yy");
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class TtyScreen : public TtyTmux {
 protected:
  void SetUp() override {
    TtyTmux::SetUp();
    // Drive C: with files of its own: one named in UTF-8, one the spooler refuses.
    const std::string c = dir_ + "/c";
    ui_run({"mkdir", "-p", c}, {});
    std::ofstream(c + "/memo.txt") << "A memo.\n";
    std::ofstream(c + "/\xC3\xBCn\xC2\xBB.txt") << "umlaut\n";
    std::ofstream(c + "/pic.xol") << "a graphic file\n";
    options_ = " --drive C=" + c;
  }
  // Keys through F10 that open the tool at place n of the desk menu (the first shows
  // highlighted when the menu opens).
  void open_tool(int n, const std::string& mark) {
    std::vector<std::string> k{"F10"};
    for (int i = 1; i < n; i++) k.push_back("Down");
    k.push_back("Enter");
    keys(k);
    ASSERT_TRUE(showing(mark)) << mark;
  }
  void click_text(const std::string& text, int right = 1) {
    ASSERT_TRUE(showing(text)) << text;
    cell_at at = find(text);
    click({at.col + right, at.row});
  }
  // The spooler opened, and the file it refuses chosen to add: its alert shows.
  void alert_over_spooler() {
    ASSERT_NO_FATAL_FAILURE(open_tool(3, "Add Name"));
    ASSERT_NO_FATAL_FAILURE(click_text("Add Name...", 2));
    ASSERT_TRUE(showing("Choose a file"));
    type("PIC.XOL");
    keys({"Enter"});
    ASSERT_TRUE(showing("graphic")) << "the spooler refuses the file";
  }
  // The whole pane, once it has settled, is the expected grid NAME.txt.
  void screen_is(const std::string& name) {
    const std::string path = std::string(DESKTRIO_TTY_EXPECTED) + "/" + name + ".txt";
    const char* update = std::getenv("DESKTRIO_UPDATE_EXPECTED");
    const std::string want = read_text(path);
    std::string seen;
    bool same = ui_poll(
        [&] {
          seen = masked(pane());
          return seen == want;
        },
        settle_ms);
    if (same) return;
    if (update != nullptr && update[0] == '1') {
      std::ofstream(path, std::ios::binary) << seen;
      return;
    }
    std::ofstream(path + ".actual", std::ios::binary) << seen;
    ADD_FAILURE() << name << ": the screen differs from " << path << "; it was:\n"
                  << seen << "(kept as " << path << ".actual)";
  }
};

struct tool_case {
  const char* name;
  int downs;
  const char* mark;
};
const tool_case tool_cases[] = {
    {"calculator", 1, "MC"}, {"clock", 2, "◷"}, {"spooler", 3, "Add Name"}};

class TtyDeskMenuOver : public TtyScreen, public ::testing::WithParamInterface<tool_case> {};

TEST_P(TtyDeskMenuOver, ShowsTheMenuWholeOverTheWindow) {
  start(80, 25);
  ASSERT_NO_FATAL_FAILURE(open_tool(GetParam().downs, GetParam().mark));
  ASSERT_NO_FATAL_FAILURE(click_text("Desk"));
  screen_is(std::string("desk-menu-over-") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(EachTool, TtyDeskMenuOver, ::testing::ValuesIn(tool_cases),
                         [](const ::testing::TestParamInfo<tool_case>& i) {
                           std::string n = i.param.name;
                           n[0] = static_cast<char>(n[0] - 'a' + 'A');
                           return n;
                         });

TEST_F(TtyScreen, TheThreeWindowsOverlapWhereTheyOpen) {
  start(80, 25);
  ASSERT_NO_FATAL_FAILURE(open_tool(1, "MC"));
  ASSERT_NO_FATAL_FAILURE(open_tool(2, "◷"));
  ASSERT_NO_FATAL_FAILURE(open_tool(3, "Add Name"));
  screen_is("three-windows");
  // The Clock to the front by a click beside its face: it covers the spooler's title bar's top.
  ASSERT_NO_FATAL_FAILURE(click_text("◷"));
  screen_is("three-windows-clock-on-top");
}

TEST_F(TtyScreen, ThePickerOverTheClockListsTheNamesReadably) {
  start(80, 25);
  ASSERT_NO_FATAL_FAILURE(open_tool(2, "◷"));
  ASSERT_NO_FATAL_FAILURE(click_text("File"));
  ASSERT_NO_FATAL_FAILURE(click_text("Print File..."));
  screen_is("picker-over-clock");
}

TEST_F(TtyScreen, AnAlertOverTheSpooler) {
  start(80, 25);
  ASSERT_NO_FATAL_FAILURE(alert_over_spooler());
  screen_is("alert-over-spooler");
  // The button Return chooses has its label bold as well ("[< OK >]").
  std::string seen = pane(true);
  EXPECT_NE(seen.find("\033[1mOK"), std::string::npos) << seen;
}

// A window dragged by its title: the outline shows as the frame the window would have where
// it is let go, over the window without striping it; let go, the window lies in those cells.
TEST_F(TtyScreen, ADraggedWindowsOutlineIsTheFrameItWouldHave) {
  start(80, 25);
  ASSERT_NO_FATAL_FAILURE(open_tool(1, "MC"));
  const cell_at title = find("Calculator");
  const cell_at corner = find("┌──┬");
  mouse(0, {title.col + 4, title.row});
  mouse(32, {title.col - 2, title.row + 3});
  screen_is("drag-outline-over-calculator");
  mouse(3, {title.col - 2, title.row + 3});
  EXPECT_TRUE(ui_poll(
      [&] {
        const cell_at now = find("┌──┬");
        return now.col == corner.col - 6 && now.row == corner.row + 3;
      },
      patience_ms))
      << "the window's corner where the outline's was";
}

// Printer 0's choices in a framed list, its top edge on a row of its own, the one in use
// selected: black from the list's left edge to its right.
TEST_F(TtyScreen, ThePrinterDialogShowsItsListAndButtons) {
  options_ += " --printer file:/dev/null";  // the same name on every run
  start(80, 25);
  ASSERT_NO_FATAL_FAILURE(click_text("File"));
  ASSERT_NO_FATAL_FAILURE(click_text("Printer..."));
  screen_is("printer-dialog");
}

// On the one-plane screen frames lie on the desktop's dots and the calculator's keys on a
// dotted panel: the same rows, lines and text as in colour.
TEST_F(TtyScreen, OnTheOnePlaneScreenTheDeskMenuOverTheCalculator) {
  options_ += " --mono";
  start(80, 25);
  ASSERT_NO_FATAL_FAILURE(open_tool(1, "MC"));
  ASSERT_NO_FATAL_FAILURE(click_text("Desk"));
  screen_is("mono-desk-menu-over-calculator");
}

TEST_F(TtyScreen, OnTheOnePlaneScreenAnAlertOverTheSpooler) {
  options_ += " --mono";
  start(80, 25);
  ASSERT_NO_FATAL_FAILURE(alert_over_spooler());
  screen_is("mono-alert-over-spooler");
}

}  // namespace
