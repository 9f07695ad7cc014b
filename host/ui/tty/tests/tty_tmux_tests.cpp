// desktrio's terminal front end in a tmux of the test's own, worked with the terminal's mouse
// reports and keys as a person would work it, and read back from tmux's copy of the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/ui/sdl/tests/ui_process.h"

namespace {

constexpr int patience_ms = 30000;

struct cell_at {
  int col = -1, row = -1;
};

// A line of the pane as characters (UTF-8 decoded), so that columns count characters.
std::u32string decode(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t v = n == 1 ? c : c & (0x3F >> (n - 1));
    for (int k = 1; k < n && i + k < s.size(); k++) v = (v << 6) | (s[i + k] & 0x3F);
    out.push_back(v);
    i += static_cast<size_t>(n);
  }
  return out;
}

class TtyTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ui_temp_dir();
    ASSERT_FALSE(dir_.empty());
    socket_ = dir_ + "/tmux.sock";
  }
  void TearDown() override {
    tmux({"kill-server"});
    if (HasFailure()) {
      std::printf("kept %s\nlast screen:\n%s\n", dir_.c_str(), last_.c_str());
    } else {
      ui_run({"rm", "-rf", dir_}, {});
    }
  }

  ui_output tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"tmux", "-S", socket_, "-f", "/dev/null"});
    return ui_run(args, {}, patience_ms);
  }
  // desktrio in a pane of the given size; what it says on exit stays on the pane.
  void start(int cols, int rows, const std::string& env = "", bool desktop_shows = true,
             const std::string& session = "desk", const std::string& errors = "desktrio.log") {
    std::string cmd = env + " " + DESKTRIO_BINARY + " --ui tty --printer file:" + dir_ +
                      "/printer.out" + (errors.empty() ? "" : " 2>" + dir_ + "/" + errors) +
                      "; echo desktrio-ended=$?; sleep 600";
    ui_output r = tmux({"new-session", "-d", "-s", session, "-x", std::to_string(cols), "-y",
                        std::to_string(rows), "-c", dir_, "-e", "XDG_RUNTIME_DIR=" + dir_, "-e",
                        "XDG_CONFIG_HOME=" + dir_, cmd});
    ASSERT_EQ(r.code, 0) << r.out;
    if (desktop_shows) {
      ASSERT_TRUE(showing("Desk")) << "the desktop never showed";
    }
  }
  std::string pane(bool with_attributes = false) {
    std::vector<std::string> args{"capture-pane", "-p", "-t", target_};
    if (with_attributes) args.push_back("-e");
    last_ = tmux(args).out;
    return last_;
  }
  std::vector<std::u32string> lines() {
    std::vector<std::u32string> out;
    std::istringstream in(pane());
    std::string line;
    while (std::getline(in, line)) out.push_back(decode(line));
    return out;
  }
  cell_at find(const std::string& text) {
    std::u32string want = decode(text);
    std::vector<std::u32string> ls = lines();
    for (size_t r = 0; r < ls.size(); r++) {
      size_t c = ls[r].find(want);
      if (c != std::u32string::npos) return {static_cast<int>(c), static_cast<int>(r)};
    }
    return {};
  }
  bool showing(const std::string& text) {
    return ui_poll([&] { return find(text).col >= 0; }, patience_ms);
  }
  // The pane's words in one line, however they are broken into lines.
  std::string words() {
    std::istringstream in(pane());
    std::string word, all;
    while (in >> word) all += (all.empty() ? "" : " ") + word;
    return all;
  }
  bool saying(const std::string& text) {
    return ui_poll([&] { return words().find(text) != std::string::npos; }, patience_ms);
  }
  // The left button's reports as the terminal sends them: 0 pressed, 3 released, 32 moved
  // while held.
  void mouse(int button, cell_at at) {
    std::string report = "\033[M";
    report += static_cast<char>(32 + button);
    report += static_cast<char>(33 + at.col);
    report += static_cast<char>(33 + at.row);
    tmux({"send-keys", "-t", target_, "-l", report});
  }
  void click(cell_at at) {
    mouse(0, at);
    mouse(3, at);
  }
  void keys(const std::vector<std::string>& names) {
    for (const std::string& k : names) tmux({"send-keys", "-t", target_, k});
  }
  void type(const std::string& text) { tmux({"send-keys", "-t", target_, "-l", text}); }
  // The digits on the calculator's display: the first line below its title that has any.
  std::string display() {
    std::vector<std::u32string> ls = lines();
    for (size_t r = 0; r < ls.size(); r++) {
      if (ls[r].find(U"Calculator") == std::u32string::npos) continue;
      for (size_t d = r + 1; d < ls.size(); d++) {
        std::string digits;
        for (char32_t ch : ls[d])
          if ((ch >= '0' && ch <= '9') || ch == '.') digits += static_cast<char>(ch);
        if (!digits.empty()) return digits;
      }
    }
    return "";
  }
  bool display_shows(const std::string& digits) {
    return ui_poll([&] { return display() == digits; }, patience_ms);
  }

  std::string dir_, socket_, last_;
  std::string target_ = "desk";  // the session the test reads and types into
};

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

TEST_F(TtyTmux, ATerminalTooSmallSaysSoAndGrowingRedraws) {
  start(60, 20, "", false);
  EXPECT_TRUE(saying("needs a terminal of at least 80x25 characters; this one is 60x20"));
  EXPECT_EQ(find("Desk").col, -1) << "nothing of the desktop is drawn cut";
  tmux({"resize-window", "-t", "desk", "-x", "90", "-y", "28"});
  EXPECT_TRUE(showing("Desk"));
  EXPECT_TRUE(ui_poll([&] { return find("needs a terminal").col == -1; }, patience_ms));
}

TEST_F(TtyTmux, WhatIsSaidOnStandardErrorWaitsUntilTheTerminalIsGivenBack) {
  start(80, 25);
  // A second desktrio for the same user finds the print socket taken, and says so.
  target_ = "second";
  start(80, 25, "", true, "second", "");
  EXPECT_EQ(words().find("other programs cannot print"), std::string::npos)
      << "nothing written over the desktop";
  keys({"F10", "Right", "Up", "Enter"});
  ASSERT_TRUE(showing("desktrio-ended=0"));
  EXPECT_TRUE(saying("other programs cannot print through this desktrio"));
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
