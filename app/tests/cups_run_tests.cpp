// desktrio itself, headless, printing to a real CUPS queue: a private cupsd that the test
// starts, desktrio run with --printer cups:Desk, and the bytes the queue's printer got
// compared with what the files say they should be.
#include <cups/cups.h>

#include <cstdlib>
#include <string>

#include "app/tests/desktrio_run.h"
#include "host/printer/tests/cups_server.h"
#include "spooler/tests/expand_tabs.h"

namespace {

class DesktrioOnCups : public Desktrio {
 protected:
  void SetUp() override {
    Desktrio::SetUp();
    std::string why = cups_test_server::unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(server_.start_with_queue("Desk", &why)) << why;  // desktrio inherits the server
  }
  void TearDown() override {
    unsetenv("CUPS_SERVER");
    Desktrio::TearDown();
  }
  cups_test_server server_;
};

TEST_F(DesktrioOnCups, TextWithTabsARawFileAndThreeCopiesReachTheQueueExactly) {
  const std::string memo = "To:\tall\r\nRe:\tlunch\tat noon\r\n\tindented\r\n";
  std::string raw;
  for (int i = 0; i < 3000; i++) raw += static_cast<char>((i * 13 + i / 256) & 0xFF);
  write_file(dir_ / "MEMO.TXT", memo);
  write_file(dir_ / "LOGO.XOL", raw);  // a graphic file: printed byte for byte
  run_result r =
      run("print C:\\MEMO.TXT copies 3\n"
          "print LOGO.XOL\n"
          "drain\n"
          "show printer\n",
          "--printer cups:Desk");
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string expected =
      expand_tabs(memo) + expand_tabs(memo) + expand_tabs(memo) + "\f" + raw;
  EXPECT_EQ(r.out, "printer ready bytes=" + std::to_string(expected.size()) + "\n");
  EXPECT_NE(r.err.find("desktrio: printer 0 prints to the CUPS queue Desk on " + server_.socket() +
                       "; ready\n"),
            std::string::npos)
      << r.err;
  // The job ended when desktrio did.
  ASSERT_TRUE(server_.wait_printed("Desk", expected.size(), 30000)) << server_.log_tail();
  EXPECT_TRUE(server_.printed("Desk") == expected)
      << server_.printed("Desk").size() << " bytes of " << expected.size();
  cups_test_server::job_counts jobs = server_.jobs("Desk");
  EXPECT_EQ(jobs.completed, 1);
  EXPECT_EQ(jobs.active + jobs.other, 0);
}

// The script waits longer than --printer-idle between two files: two jobs.
TEST_F(DesktrioOnCups, AnIdlePrinterEndsTheJobAndTheNextFileStartsAnother) {
  write_file(dir_ / "ONE.TXT", "one\r\n");
  write_file(dir_ / "TWO.TXT", "two\r\n");
  run_result r =
      run("print ONE.TXT\n"
          "drain\n"
          "wait 3000\n"
          "print TWO.TXT\n"
          "drain\n",
          "--printer cups:Desk --printer-idle 2");
  EXPECT_EQ(r.code, 0) << r.err;
  ASSERT_TRUE(server_.wait_printed("Desk", 12, 30000)) << server_.log_tail();
  EXPECT_EQ(server_.printed("Desk"), "one\r\n\ftwo\r\n\f");
  EXPECT_EQ(server_.jobs("Desk").completed, 2);
}

// A queue that does not exist is a mistake on the command line, said at once.
TEST_F(DesktrioOnCups, AnUnknownQueueIsRefusedAtStartUp) {
  run_result r = run("drain\n", "--printer cups:Nowhere");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(
      r.err.find("desktrio: printer 0: there is no CUPS queue 'Nowhere' on " + server_.socket()),
      std::string::npos)
      << r.err;
}

}  // namespace
