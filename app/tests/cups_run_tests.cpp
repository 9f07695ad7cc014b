// desktrio itself, headless, printing to a real CUPS queue: a private cupsd that the test
// starts, desktrio run with --printer cups:Desk, and the bytes the queue's printer got
// compared with what the files say they should be.
#include <cups/cups.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/tests/desktrio_run.h"
#include "host/printer/tests/cups_server.h"
#include "host/xol/env_png.h"
#include "spooler/tests/expand_tabs.h"

namespace {

class DesktrioOnCups : public Desktrio {
 protected:
  void SetUp() override {
    Desktrio::SetUp();
    std::string why = cups_test_server::unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(server_.start_with_queue("Desk", &why)) << why;
    cups_server_ = server_.socket();
  }
  // A PDF printer beside the pass-through one; the test is skipped where there is none.
  void add_paper() {
    std::string why = cups_test_server::pdf_unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(server_.add_pdf_queue("Paper", &why)) << why;
  }
  bool job_done(const std::string& queue, int jobs) {
    for (int tries = 0; tries < 1500; tries++) {
      cups_test_server::job_counts j = server_.jobs(queue);
      if (j.active == 0 && j.completed + j.other >= jobs) return true;
      usleep(20000);
    }
    return false;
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
  EXPECT_EQ(r.out, "printer ready bytes=" + std::to_string(expected.size()) +
                       " shows=\"Printer: Desk - printing\"\n");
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

// A memo of three pages, with tabs, printed through the spooler on a PDF printer: CUPS turns
// the text into a PDF of three pages, each with something on it.
TEST_F(DesktrioOnCups, AThreePageMemoComesOutOfAPdfPrinterAsThreePages) {
  add_paper();
  if (IsSkipped() || HasFatalFailure()) return;
  std::string memo;
  for (int page = 1; page <= 3; page++) {
    for (int line = 1; line <= 12; line++)
      memo +=
          "Page " + std::to_string(page) + "\tline " + std::to_string(line) + "\tof the memo\r\n";
    if (page < 3) memo += "\f";
  }
  write_file(dir_ / "MEMO3.TXT", memo);
  run_result r = run("print MEMO3.TXT\ndrain\n", "--printer cups:Paper");
  EXPECT_EQ(r.code, 0) << r.err;
  ASSERT_TRUE(job_done("Paper", 1)) << server_.log_tail();
  EXPECT_EQ(server_.job_formats("Paper"), std::vector<std::string>{"text/plain"});
  cups_test_server::pdf_facts pdf = server_.pdf_printed("Paper");
  ASSERT_EQ(pdf.why, "") << server_.log_tail();
  EXPECT_EQ(pdf.pages, 3);
  ASSERT_EQ(pdf.dark_pixels.size(), 3u);
  for (size_t page = 0; page < 3; page++)
    EXPECT_GT(pdf.dark_pixels[page], 200) << "page " << page + 1 << " is blank";
}

// --printer-format decides how each job goes, whatever its bytes. (A raw job on the PDF
// printer's file device writes nothing there: the job's own document format tells.)
TEST_F(DesktrioOnCups, ThePrinterFormatOptionIsHonouredWhateverTheBytes) {
  add_paper();
  if (IsSkipped() || HasFatalFailure()) return;
  write_file(dir_ / "LOGO.XOL", "\x1b*r1A\x01\x02\x03");
  struct format_case {
    const char* option;
    const char* file;
    const char* sent_as;
  };
  const format_case cases[] = {
      {"", "MEMO.TXT", "text/plain"},
      {"", "LOGO.XOL", "application/vnd.cups-raw"},
      {"--printer-format raw", "MEMO.TXT", "application/vnd.cups-raw"},
      {"--printer-format text", "LOGO.XOL", "text/plain"},
  };
  std::vector<std::string> expected;
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.option) + " " + k.file);
    run_result r = run(std::string("print ") + k.file + "\ndrain\n",
                       std::string("--printer cups:Paper ") + k.option);
    EXPECT_EQ(r.code, 0) << r.err;
    expected.push_back(k.sent_as);
    ASSERT_TRUE(job_done("Paper", static_cast<int>(expected.size()))) << server_.log_tail();
    EXPECT_EQ(server_.job_formats("Paper"), expected);
  }
}

// Without --printer, and nothing remembered: the server's default destination when it has
// one and answers, else the file in the user's state directory.
TEST_F(DesktrioOnCups, WithoutAPrinterNamedTheDefaultDestinationPrints) {
  printer_option_ = "";
  const std::string file = "printer 0 prints to the file " + (dir_ / "state").string() +
                           "/desktrio/printer.out (appended); ready\n";
  run_result r = run("show printer\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find(file), std::string::npos) << "no default destination yet: " << r.err;

  std::string why;
  ASSERT_TRUE(server_.set_default("Desk", &why)) << why;
  write_file(dir_ / "ONE.TXT", "one\r\n");
  r = run("print ONE.TXT\ndrain\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("printer 0 prints to the default CUPS queue (Desk) on " + server_.socket() +
                       "; ready\n"),
            std::string::npos)
      << r.err;
  ASSERT_TRUE(server_.wait_printed("Desk", 6, 30000)) << server_.log_tail();
  EXPECT_EQ(server_.printed("Desk"), "one\r\n\f");

  cups_server_ = (dir_ / "gone.sock").string();  // a server that cannot be reached
  r = run("show printer\n");
  EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
}

// The printer given once is the printer of the next start; a remembered queue that is gone
// is said in one line and the default takes its place.
TEST_F(DesktrioOnCups, TheQueueGivenOnceIsRememberedForTheNextStart) {
  printer_option_ = "";
  write_file(dir_ / "ONE.TXT", "one\r\n");
  run_result r = run("drain\n", "--printer cups:Desk");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(read_file(dir_ / "config/desktrio/desktrio.conf"),
            "# desktrio's settings, kept by desktrio: key = value\nprinter = cups:Desk\n");
  r = run("print ONE.TXT\ndrain\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("printer 0 prints to the CUPS queue Desk on"), std::string::npos) << r.err;
  ASSERT_TRUE(server_.wait_printed("Desk", 6, 30000)) << server_.log_tail();

  std::string said;
  ASSERT_EQ(server_.run({"lpadmin", "-x", "Desk"}, &said), 0) << said;
  r = run("show printer\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("desktrio: the printer remembered in " +
                       (dir_ / "config/desktrio/desktrio.conf").string() +
                       " cannot be used (printer 0: there is no CUPS queue 'Desk' on " +
                       server_.socket() + " (lpstat -p lists them)); choosing another\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("printer 0 prints to the file "), std::string::npos) << r.err;
}

// The menu bar says when the queue is stopped and when it prints again: the queue is
// disabled before desktrio starts and enabled while it runs.
TEST_F(DesktrioOnCups, TheMenuBarSaysWhenTheQueueIsStoppedAndWhenItIsBack) {
  std::string said;
  ASSERT_EQ(server_.run({"cupsdisable", "Desk"}, &said), 0) << said;
  write_file(dir_ / "script.txt",
             "show printer\nsnapshot paused.png\nsleep 4000\nwait 1000\nshow printer\n"
             "snapshot ready.png\n");
  std::string cmd =
      "cd '" + dir_.string() + "' && (sleep 1; CUPS_SERVER='" + server_.socket() +
      "' /usr/sbin/cupsenable Desk) & cd '" + dir_.string() + "' && " + environment() +
      " '" DESKTRIO_BINARY "' --printer cups:Desk --script script.txt > out.txt 2> err.txt; wait";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << read_file(dir_ / "err.txt");
  EXPECT_EQ(read_file(dir_ / "out.txt"),
            "printer offline bytes=0 shows=\"Printer: Desk - off line: the queue is stopped "
            "(paused)\"\n"
            "printer ready bytes=0 shows=\"Printer: Desk\"\n");
  env_image paused, ready;
  ASSERT_TRUE(env_read_png((dir_ / "paused.png").string(), paused));
  ASSERT_TRUE(env_read_png((dir_ / "ready.png").string(), ready));
  size_t bar = static_cast<size_t>(paused.width) * 20 * 3;  // the menu bar's rows
  EXPECT_NE(std::vector<uint8_t>(paused.rgb.begin(), paused.rgb.begin() + bar),
            std::vector<uint8_t>(ready.rgb.begin(), ready.rgb.begin() + bar));
  EXPECT_EQ(std::vector<uint8_t>(paused.rgb.begin() + bar, paused.rgb.end()),
            std::vector<uint8_t>(ready.rgb.begin() + bar, ready.rgb.end()))
      << "only the menu bar changed";
}

// File > "Printer..." lists the server's queues and the printer file, the printer in use
// marked; the one chosen prints from the next file on, the file in print finishing where it
// was; Escape changes nothing; the mouse chooses too, and the choice is remembered.
TEST_F(DesktrioOnCups, ThePrinterDialogListsTheQueuesAndTheFileAndSwitchesBetweenJobs) {
  std::string why;
  ASSERT_TRUE(server_.add_queue("Back", &why)) << why;
  ASSERT_TRUE(server_.set_default("Back", &why)) << why;
  write_file(dir_ / "ONE.TXT", "one\r\n");
  write_file(dir_ / "TWO.TXT", "two\r\n");
  const std::string file = (dir_ / "state/desktrio/printer.out").string();
  run_result r =
      run("printer busy\n"
          "print ONE.TXT\n"
          "print TWO.TXT\n"
          "menu Printer...\n"
          "show dialog\n"
          "key Up\n"
          "show dialog\n"
          "key Return\n"
          "menu Printer...\n"
          "key Escape\n"
          "printer ready\n"
          "drain\n"
          "show printer\n",
          "--printer cups:Desk");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "dialog \"Print on:\" -\n"
            "dialog \"Back - ready (default)\" -\n"
            "dialog \"Desk - ready\" selected\n"
            "dialog \"File - " +
                file +
                "\" -\n"
                "dialog \"Cancel\" -\n"
                "dialog \"OK\" -\n"
                "dialog \"Print on:\" -\n"
                "dialog \"Back - ready (default)\" selected\n"
                "dialog \"Desk - ready\" -\n"
                "dialog \"File - " +
                file +
                "\" -\n"
                "dialog \"Cancel\" -\n"
                "dialog \"OK\" -\n"
                "printer ready bytes=12 shows=\"Printer: Back - printing\"\n");
  ASSERT_TRUE(server_.wait_printed("Desk", 6, 30000)) << server_.log_tail();
  ASSERT_TRUE(server_.wait_printed("Back", 6, 30000)) << server_.log_tail();
  EXPECT_EQ(server_.printed("Desk"), "one\r\n\f") << "the file in print finished there";
  EXPECT_EQ(server_.printed("Back"), "two\r\n\f");
  EXPECT_EQ(read_file(dir_ / "config/desktrio/desktrio.conf"),
            "# desktrio's settings, kept by desktrio: key = value\nprinter = cups:Back\n");

  // Chosen with the mouse: a click marks the file, OK chooses it. The next start prints
  // there too.
  printer_option_ = "";
  r =
      run("menu Printer...\n"
          "click dialog File - " +
          file +
          "\n"
          "click dialog OK\n"
          "print ONE.TXT\n"
          "drain\n");
  EXPECT_EQ(r.code, 0) << r.err << r.out;
  EXPECT_NE(r.err.find("printer 0 prints to the CUPS queue Back on"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(file), "one\r\n\f");
  r = run("print TWO.TXT\ndrain\n");
  EXPECT_EQ(read_file(file), "one\r\n\ftwo\r\n\f");
}

}  // namespace
