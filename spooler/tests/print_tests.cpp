// Printing in the background: the exact bytes printer 0 receives, step by step and file by
// file, with the printer and the files misbehaving in between.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os.h"
#include "shell/shell.h"
#include "spooler/spooler.h"
#include "spooler/tests/expand_tabs.h"
#include "spooler/tests/fake_host.h"

namespace {

// Queues entries, runs the spooler one step at a time with pass() or to the end with print_all(),
// and compares the bytes gathered in fake::printed with the expected stream. Text entries should
// come out with tabs widened to eight columns and one closing form feed, raw ones as they are in
// the file. Faults are injected by setting fake's counters and scripts, or from the on_printed
// hook when the output reaches a chosen length. All of this state is shared, so the tests that run
// a table of cases call SetUp() again for every case.
class Printing : public SpoolerTest {};

// Repeatable test text from a linear congruential generator: the same n and seed give the same
// bytes, so a failure can be reproduced. Of the 40 values of r, three give a tab, two a line feed
// and one a carriage return; the rest give lower case letters. It never produces a form feed, so
// the only one expected in the output is the closing one.
std::string pattern(size_t n, unsigned seed = 1) {
  std::string s;
  unsigned x = seed;
  for (size_t i = 0; i < n; i++) {
    x = x * 1103515245u + 12345u;
    unsigned r = (x >> 16) % 40;
    s += r < 3 ? '\t' : r < 5 ? '\n' : r < 6 ? '\r' : static_cast<char>('a' + r % 26);
  }
  return s;
}

// Copies follow each other without a form feed between them, and each starts again at column 0: in
// the three copies of AB, tab, C every tab becomes six spaces, where a column carried over from
// the copy before would give five.
TEST_F(Printing, ExactBytesOfSmallFiles) {
  struct print_case {
    const char* what;
    const char* name;
    std::string contents;
    uint16_t copies;
    std::string expected;
  };
  // As long as one read of the file, so the two block cases end exactly on a read boundary, where
  // a further read has to find the end.
  const std::string block(2048, 'x');
  // clang-format off
  const print_case cases[] = {
    {"tab at column 0",          "C:\\T.TXT", "\tA",        1, "        A\f"},
    {"tab at column 5",          "C:\\T.TXT", "ABCDE\tX",   1, "ABCDE   X\f"},
    {"tab at column 7",          "C:\\T.TXT", "ABCDEFG\tX", 1, "ABCDEFG X\f"},
    {"tab at column 8",          "C:\\T.TXT", "ABCDEFGH\tX", 1, "ABCDEFGH        X\f"},
    {"CR resets the column",     "C:\\T.TXT", "AB\r\tX",    1, "AB\r        X\f"},
    {"LF does not",              "C:\\T.TXT", "AB\n\tX",    1, "AB\n      X\f"},
    {"CR LF",                    "C:\\T.TXT", "ABC\r\n\tX", 1, "ABC\r\n        X\f"},
    {"high bytes are columns",   "C:\\T.TXT", "\xE9\xFF\tX", 1, "\xE9\xFF      X\f"},
    {"other controls are not",   "C:\\T.TXT", std::string("\x01\x00\x1b\tX", 5), 1,
                                              std::string("\x01\x00\x1b        X\f", 13)},
    {"two tabs",                 "C:\\T.TXT", "\t\t",       1, std::string(16, ' ') + "\f"},
    {"an empty file",            "C:\\E.TXT", "",           1, "\f"},
    {"an empty raw file",        "C:\\E.XOL", "",           1, ""},
    {"closing form feed there",  "C:\\P.TXT", "PAGE\f",     1, "PAGE\f"},
    {"form feed then more",      "C:\\P.TXT", "A\fB",       1, "A\fB\f"},
    {"raw: bytes as they are",   "C:\\R.RUV", "\tA\r\n",    1, "\tA\r\n"},
    {"raw, lower case ext",      "C:\\R.zyt", "\tA",        1, "\tA"},
    {"raw keeps its last FF",    "C:\\R.XOL", "A\f",        1, "A\f"},
    {"three copies of text",     "C:\\C.TXT", "AB\tC",      3, "AB      CAB      CAB      C\f"},
    {"three copies raw",         "C:\\C.XOL", "AB\tC",      3, "AB\tCAB\tCAB\tC"},
    {"exactly one block",        "C:\\B.TXT", block,        1, block + "\f"},
    {"exactly two blocks",       "C:\\B.TXT", block + block, 1, block + block + "\f"},
    {"0 copies print one",       "C:\\Z.TXT", "Z",          0, "Z\f"},
  };
  // clang-format on
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    queue(k.name, k.contents, k.copies);
    ASSERT_TRUE(print_all());
    EXPECT_EQ(fake::printed, k.expected);
    expect_empty();
  }
}

// The text is 11017 bytes: five full blocks of 2048 and one of 777. The expected output is
// expanded in one piece, so a column lost at a block boundary would show as a tab of the wrong
// width.
TEST_F(Printing, ALongFileAcrossManyBlocksKeepsItsColumns) {
  const std::string contents = pattern(2048 * 5 + 777);
  queue("C:\\LONG.TXT", contents);
  ASSERT_TRUE(print_all());
  EXPECT_EQ(fake::printed, expand_tabs(contents) + "\f");
  EXPECT_EQ(fake::opens, 6) << "one open for each block, the last one short";
  expect_empty();
}

// The raw entry in the middle adds neither spaces nor a form feed, so its lone tab stands directly
// between the first entry's form feed and the two copies of the third.
TEST_F(Printing, FilesPrintInTurnWithTheirOwnModes) {
  queue("C:\\A.TXT", "a\tb");
  queue("C:\\B.XOL", "\t");
  queue("C:\\C.TXT", "c", 2);
  ASSERT_TRUE(print_all());
  EXPECT_EQ(fake::printed, "a       b\f\tcc\f");
  expect_empty();
}

// Twenty bytes leave as 8, 8 and 4. The file is shorter than a block, so the step after them
// reports the end with 0 and needs no refill.
TEST_F(Printing, AStepPrintsAtMostEightBytes) {
  queue("C:\\A.TXT", "0123456789ABCDEFGHIJ");
  pass();
  EXPECT_EQ(fake::printed, "01234567");
  pass();
  EXPECT_EQ(fake::printed, "0123456789ABCDEF");
  pass();
  EXPECT_EQ(fake::printed, "0123456789ABCDEFGHIJ");
  EXPECT_EQ(spl_print_step(), 0) << "the short block was the last";
}

TEST_F(Printing, ATabTakesOneStepForEachOfItsSpaces) {
  queue("C:\\A.TXT", "\tAB");
  for (int i = 1; i <= 7; i++) {
    pass();
    EXPECT_EQ(fake::printed, std::string(i, ' '));
  }
  // The eighth space consumes the tab, and the step goes on with the next bytes.
  pass();
  EXPECT_EQ(fake::printed, "        AB");
}

// 2048 bytes at eight a step take 256 steps. A full block can't tell whether the file goes on, so
// one more step opens it again, gets nothing and still returns 1; only the step after that returns
// 0.
TEST_F(Printing, AFileOfExactlyOneBlockEndsWithARefillThatReadsNothing) {
  queue("C:\\B.TXT", std::string(2048, 'y'));
  for (int i = 0; i < 256; i++) EXPECT_EQ(spl_print_step(), 1);
  EXPECT_EQ(fake::printed.size(), 2048u);
  EXPECT_EQ(fake::opens, 1);
  EXPECT_EQ(spl_print_step(), 1) << "the refill";
  EXPECT_EQ(fake::opens, 2);
  EXPECT_EQ(fake::printed.size(), 2048u) << "the refill prints nothing";
  EXPECT_EQ(spl_print_step(), 0);
}

TEST_F(Printing, AnEmptyFileIsFinishedAtTheFirstStep) {
  queue("C:\\E.TXT", "");
  EXPECT_EQ(spl_print_step(), 0);
  // The closing form feed and the removal of the entry happen here, not in the step that returned
  // 0.
  spl_next_job();
  EXPECT_EQ(fake::printed, "\f");
  expect_empty();
}

// The entry asks for two copies and deletion, yet one form feed comes out for both copies
// together.
TEST_F(Printing, AMissingFileLeavesAfterItsCopiesWithItsFormFeedAndNoMessage) {
  spool_wh = 3;
  queue_name("C:\\NONE.TXT", 2, 1);
  queue("C:\\NEXT.TXT", "n");
  // Drops the messages sent while queueing, so the check below sees only those sent during
  // printing.
  fake::sent.clear();
  ASSERT_TRUE(print_all());
  EXPECT_EQ(fake::printed, "\fn\f");
  EXPECT_EQ(fake::deleted, (std::vector<std::string>{"C:\\NONE.TXT"})) << "deletion was tried";
  EXPECT_TRUE(fake::alerts.empty());
  for (const auto& m : fake::sent) EXPECT_EQ(m.words[0], 20) << "only redraws";
  expect_empty();
}

TEST_F(Printing, AMissingRawFilePrintsNothing) {
  queue_name("C:\\NONE.XOL", 3);
  ASSERT_TRUE(print_all());
  EXPECT_EQ(fake::printed, "");
  expect_empty();
}

// The block already in memory doesn't depend on the file any more. The loss shows only at the next
// refill, which ends the file as if it were complete, closing form feed included.
TEST_F(Printing, AFileThatDisappearsBetweenBlocksEndsWhereItWas) {
  const std::string contents = pattern(5000, 7);
  queue("C:\\GONE.TXT", contents);
  fake::on_printed = [](size_t n) {
    if (n == 100) fake::files.erase("C:\\GONE.TXT");
  };
  ASSERT_TRUE(print_all());
  // Tabs in the first block may have spread it past 100 bytes; it prints in full.
  std::string first = expand_tabs(contents.substr(0, 2048));
  EXPECT_EQ(fake::printed, first + "\f");
  expect_empty();
}

TEST_F(Printing, AReadThatFailsEndsTheFileWhereItWas) {
  // The first block's read fails: nothing printed; a later block's: what came before stays.
  for (int block : {0, 1}) {
    SCOPED_TRACE(block);
    SetUp();
    const std::string contents = pattern(5000, 11);
    fake::files["C:\\BAD.TXT"] = contents;
    // The first block is read while the entry is being queued, so a failure meant for it must be
    // set before queue_name(), and one meant for the second block after it.
    fake::failing_reads = block == 0 ? 1 : 0;
    queue_name("C:\\BAD.TXT");
    if (block == 1) fake::failing_reads = 1;
    queue("C:\\NEXT.TXT", "next");
    ASSERT_TRUE(print_all());
    std::string first = block == 0 ? "" : expand_tabs(contents.substr(0, 2048));
    EXPECT_EQ(fake::printed, first + "\fnext\f");
    // The injected failure was really used up, and by this file, since the next one printed in
    // full.
    EXPECT_EQ(fake::failing_reads, 0);
    expect_empty();
  }
}

// The first block was full, so a refill follows; it continues at offset 2048 and picks up the
// three new bytes.
TEST_F(Printing, AFileThatGrowsBetweenBlocksIsReadOnFromWhereItWas) {
  queue("C:\\GROW.TXT", std::string(2048, 'a'));
  fake::on_printed = [](size_t n) {
    if (n == 10) fake::files["C:\\GROW.TXT"] += "bbb";
  };
  ASSERT_TRUE(print_all());
  EXPECT_EQ(fake::printed, std::string(2048, 'a') + "bbb\f");
  expect_empty();
}

// Five bytes are a short block, which already marks the end of the file. No refill follows, so
// bytes added later are never seen.
TEST_F(Printing, GrowthAfterTheLastBlockIsNotPrinted) {
  queue("C:\\GROW.TXT", "short");
  fake::on_printed = [](size_t n) {
    if (n == 2) fake::files["C:\\GROW.TXT"] += "more";
  };
  ASSERT_TRUE(print_all());
  EXPECT_EQ(fake::printed, "short\f");
}

TEST_F(Printing, APrinterThatRefusesStallsAtTheByteAndGoesOnFromIt) {
  // Busy, not selected, and sends that time out, each in the middle of the file and one of
  // them in the middle of a tab's spaces.
  struct fault {
    // Each scripted status or timeout is used up by one attempt to send; once both scripts are
    // empty the printer accepts bytes again.
    const char* what;
    size_t at;  // after this many bytes printed
    std::vector<uint8_t> statuses;
    std::vector<bool> timeouts;
  };
  // clang-format off
  const fault faults[] = {
    {"busy",                 3, {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10}, {}},
    {"not selected",        20, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, {}},
    {"off line",          2050, {0x00, 0x00, 0x00}, {}},
    {"timed out",           41, {}, {true, true, true, true}},
    {"a tab's spaces",       1, {0x10, 0x10}, {}},
  };
  // clang-format on
  const std::string contents = "A\tB" + pattern(4100, 3);
  // The text opens with A, a tab and B, so seven spaces follow the A. A fault after 3 bytes
  // therefore strikes with two of them out, and the remaining five must still come.
  const std::string expected = expand_tabs(contents) + "\f";
  for (const auto& f : faults) {
    SCOPED_TRACE(f.what);
    SetUp();
    queue("C:\\F.TXT", contents);
    size_t at = f.at;
    bool armed = true;
    fake::on_printed = [&](size_t n) {
      if (armed && n == at) {
        // Loads the scripts from inside the hook, so the refusal begins at the very next byte,
        // even in the middle of a step.
        armed = false;
        for (uint8_t s : f.statuses) fake::status_script.push_back(s);
        for (bool t : f.timeouts) fake::timeout_script.push_back(t);
      }
    };
    // While the printer refuses, every step offers the same byte and nothing comes out.
    while (fake::printed.size() < at) pass();
    ASSERT_EQ(fake::printed.size(), at);
    int stalled = 0;
    while (!fake::status_script.empty() || !fake::timeout_script.empty()) {
      pass();
      stalled++;
      EXPECT_EQ(fake::printed.size(), at) << "a refused byte went out";
    }
    EXPECT_GE(stalled, 1);
    // A stalled entry stays in the queue; a refusal is not taken for the end of the file.
    EXPECT_EQ(spool_count, 1);
    ASSERT_TRUE(print_all());
    EXPECT_EQ(fake::printed, expected) << "not one byte lost or doubled";
    expect_empty();
  }
}

// With seven refusals the eighth attempt gets through; with eight the form feed is given up and
// the entry leaves the queue all the same.
TEST_F(Printing, AFormFeedIsTriedEightTimesThenLost) {
  for (int busy : {7, 8}) {
    SCOPED_TRACE(busy);
    SetUp();
    queue("C:\\A.TXT", "A");
    pass();
    ASSERT_EQ(fake::printed, "A");
    // Scripted only after the A is out, otherwise the text byte would use up the refusals.
    for (int i = 0; i < busy; i++) fake::status_script.push_back(0x10);
    ASSERT_TRUE(print_all());
    EXPECT_EQ(fake::printed, busy == 7 ? "A\f" : "A");
    // Code 12, the form feed, is recorded as the last character even when it never reached the
    // printer.
    EXPECT_EQ(spool_last_char, 12);
    EXPECT_TRUE(fake::status_script.empty());
    expect_empty();
  }
}

// The form feed ejects the unfinished page, so raw entries get it as well. It is left out when the
// last byte printed was already one: after "0123456\f" no second follows.
TEST_F(Printing, DeletingTheEntryInPrintStopsItWithAFormFeedAndStartsTheNext) {
  struct delete_case {
    const char* what;
    const char* name;
    std::string contents;
    int passes;  // before the deletion
    std::string expected;
  };
  // clang-format off
  const delete_case cases[] = {
    {"text",                  "C:\\P.TXT", "0123456789abcdefghij", 2, "0123456789abcdef\f"},
    {"raw gets one too",      "C:\\P.XOL", "0123456789abcdefghij", 2, "0123456789abcdef\f"},
    {"after a form feed",     "C:\\P.XOL", "0123456\fabcdefghij",  1, "0123456\f"},
    {"text after a form feed","C:\\P.TXT", "0123456\fabcdefghij",  1, "0123456\f"},
    {"before its first step", "C:\\P.TXT", "0123456789",           0, "\f"},
  };
  // clang-format on
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    queue(k.name, k.contents);
    queue("C:\\NEXT.TXT", "next");
    for (int i = 0; i < k.passes; i++) pass();
    // Object 2 is the first line of the list, which shows the entry in print; button 15 then
    // deletes the selected lines.
    spool_tree[2].state = state_selected;
    spl_button(15);
    EXPECT_EQ(fake::printed, k.expected);
    EXPECT_EQ(names(), (std::vector<std::string>{"C:\\NEXT.TXT"}));
    ASSERT_TRUE(print_all());
    EXPECT_EQ(fake::printed, k.expected + "next\f") << "the next entry from its first byte";
    expect_empty();
  }
}

// The last argument of queue() asks for the file to be deleted, and that holds when the entry is
// removed by hand halfway through.
TEST_F(Printing, DeletingTheOnlyEntryInPrintStopsPrinting) {
  queue("C:\\ONLY.TXT", "0123456789abcdef", 1, 1);
  pass();
  spool_tree[2].state = state_selected;
  spl_button(15);
  EXPECT_EQ(fake::printed, "01234567\f");
  EXPECT_EQ(fake::deleted, (std::vector<std::string>{"C:\\ONLY.TXT"}));
  expect_empty();
}

// The entry after the one in print is removed in the same pass, so it must not start in between:
// not one of its bytes may appear.
TEST_F(Printing, DeletingTheEntryInPrintAndTheOneAfterIt) {
  queue("C:\\A.XOL", "aaaaaaaaaaaa");
  queue("C:\\B.TXT", "bbbb");
  queue("C:\\C.TXT", "cc");
  pass();
  spool_tree[2].state = state_selected;
  spool_tree[3].state = state_selected;
  spl_button(15);
  EXPECT_EQ(names(), (std::vector<std::string>{"C:\\C.TXT"}));
  ASSERT_TRUE(print_all());
  EXPECT_EQ(fake::printed, "aaaaaaaa\fcc\f");
  expect_empty();
}

// Only the second line is selected, so no form feed is sent and the print goes on from its ninth
// byte.
TEST_F(Printing, DeletingAnEntryBehindTheOneInPrintLeavesThePrintAlone) {
  queue("C:\\A.TXT", "0123456789abcdef");
  queue("C:\\B.TXT", "bbbb");
  pass();
  spool_tree[3].state = state_selected;
  spl_button(15);
  EXPECT_EQ(fake::printed, "01234567");
  ASSERT_TRUE(print_all());
  EXPECT_EQ(fake::printed, "0123456789abcdef\f");
  expect_empty();
}

// Deletion is tried once for the entry, not once for each copy.
TEST_F(Printing, AnEntryQueuedForDeletionGoesAfterItsLastCopy) {
  queue("C:\\TMP.TXT", "t", 2, 1);
  ASSERT_TRUE(print_all());
  EXPECT_EQ(fake::printed, "tt\f");
  EXPECT_EQ(fake::deleted, (std::vector<std::string>{"C:\\TMP.TXT"}));
  EXPECT_EQ(fake::files.count("C:\\TMP.TXT"), 0u);
  expect_empty();
}

}  // namespace
