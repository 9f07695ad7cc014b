// desktrio's terminal front end in a tmux of the test's own, worked with the terminal's mouse
// reports and keys as a person would work it, and read back from tmux's copy of the screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "host/ui/sdl/tests/ui_process.h"

inline constexpr int patience_ms = 30000;

struct cell_at {
  int col = -1, row = -1;
};

// A line of the pane as characters (UTF-8 decoded), so that columns count characters.
inline std::u32string decode(const std::string& s) {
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
                      "/printer.out" + options_ +
                      (errors.empty() ? "" : " 2>" + dir_ + "/" + errors) +
                      "; echo desktrio-ended=$?; sleep 600";
    ui_output r = tmux({"new-session", "-d", "-s", session, "-x", std::to_string(cols), "-y",
                        std::to_string(rows), "-c", dir_, "-e", "XDG_RUNTIME_DIR=" + dir_, "-e",
                        "XDG_CONFIG_HOME=" + dir_, "-e", "XDG_STATE_HOME=" + dir_, cmd});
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
  static std::string report(int button, cell_at at) {
    std::string r = "\033[M";
    r += static_cast<char>(32 + button);
    r += static_cast<char>(33 + at.col);
    r += static_cast<char>(33 + at.row);
    return r;
  }
  void mouse(int button, cell_at at) {
    tmux({"send-keys", "-t", target_, "-l", report(button, at)});
  }
  void click(cell_at at) {
    mouse(0, at);
    mouse(3, at);
  }
  // Clicks that reach the terminal in one write, as from a quick hand on a slow machine.
  void clicks_at_once(const std::vector<cell_at>& at) {
    std::string all;
    for (const cell_at& c : at) all += report(0, c) + report(3, c);
    tmux({"send-keys", "-t", target_, "-l", all});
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
  std::string options_;          // more of desktrio's options, each after a blank
  std::string target_ = "desk";  // the session the test reads and types into
};
