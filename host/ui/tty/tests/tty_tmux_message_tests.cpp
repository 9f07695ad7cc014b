// Printer 0 on a private cupsd that goes away while a file prints and comes back: what
// desktrio says of it shows at the menu bar's right end as it happens, and standard error
// has every line once, in order, when the terminal is given back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/printer/tests/cups_server.h"
#include "tty_tmux_fixture.h"

namespace {

class TtyOnCups : public TtyTmux {
 protected:
  void SetUp() override {
    TtyTmux::SetUp();
    std::string why = cups_test_server::unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(server_.start_with_queue("Desk", &why)) << why;
  }
  // The menu bar's row once it holds text, or "" when it never does.
  std::string top_row_with(const std::string& text) {
    std::string row;
    bool seen = ui_poll(
        [&] {
          std::istringstream in(pane());
          std::getline(in, row);
          return row.find(text) != std::string::npos;
        },
        patience_ms);
    return seen ? row : std::string();
  }
  cups_test_server server_;
};

TEST_F(TtyOnCups, APrintServerGoneWhileAFilePrintsIsToldOnTheDesktopAndOnStandardError) {
  // Each burst goes raw, as the queue takes it, so a job starts at its first byte: one that
  // waits for the burst's end would wait as long as the server is gone (the idle time does
  // not count then), and never be told of.
  options_ = " --printer cups:Desk --printer-format raw";
  start(80, 25, "CUPS_SERVER=" + server_.socket());
  ASSERT_FALSE(top_row_with("Printer: Desk").empty()) << "printer 0's state, after start-up";
  // The server stops answering, so the file's bytes stay with printer 0, and goes while they
  // wait. Gone before they came, it would have been found gone by printer 0's next look at
  // the queue, and printer 0 off line would have held the file back untold.
  server_.freeze();

  const std::string memo = "A memo for the desk.\n";
  std::ofstream(dir_ + "/memo.txt") << memo;
  ui_output queued = ui_run({DESKTRIO_PRINT_BINARY, dir_ + "/memo.txt"},
                            {"XDG_RUNTIME_DIR=" + dir_}, patience_ms, dir_);
  ASSERT_EQ(queued.code, 0) << queued.out;
  ASSERT_FALSE(top_row_with("Printer: Desk - printing").empty()) << last_;
  server_.kill_now();
  const std::string gone = top_row_with("printer 0: cannot start a CUPS job on Desk");
  EXPECT_FALSE(gone.empty()) << last_;
  EXPECT_EQ(gone.substr(0, 12), "  Desk  File") << gone;

  std::string why;
  ASSERT_TRUE(server_.start(&why)) << why;
  EXPECT_FALSE(top_row_with("printer 0: the CUPS queue Desk prints again").empty()) << last_;
  EXPECT_TRUE(server_.wait_printed("Desk", memo.size() + 1, patience_ms))
      << server_.printed("Desk");  // the text and its closing form feed
  keys({"C-q"});
  ASSERT_TRUE(showing("desktrio-ended=0"));

  std::vector<std::string> said;
  std::ifstream log(dir_ + "/desktrio.log");
  for (std::string line; std::getline(log, line);) said.push_back(line);
  auto index_of = [&](const std::string& start) {
    for (size_t i = 0; i < said.size(); i++)
      if (said[i].rfind(start, 0) == 0) return static_cast<int>(i);
    return -1;
  };
  std::string all;
  for (const std::string& line : said) all += line + "\n";
  const int at_start = index_of("desktrio: printer 0 prints to the CUPS queue Desk"),
            at_gone = index_of("desktrio: printer 0: cannot start a CUPS job on Desk: "),
            at_back = index_of("desktrio: printer 0: the CUPS queue Desk prints again");
  EXPECT_GE(at_start, 0) << all;
  EXPECT_LT(at_start, at_gone) << all;
  EXPECT_LT(at_gone, at_back) << all;
  for (size_t i = 0; i < said.size(); i++)
    for (size_t k = i + 1; k < said.size(); k++) EXPECT_NE(said[i], said[k]) << "twice:\n" << all;
}

}  // namespace
