// Adding files: "Add Name..." through the file picker, and message 100 with its reply.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "spooler/spooler.h"
#include "spooler/tests/fake_host.h"

namespace {

// Fixture for spl_button(14): a test scripts the picker, presses the button and then looks at the
// queue and the alerts. fake::reset clears the picker, so pick must come after SetUp.
class AddName : public SpoolerTest {
 protected:
  // The picker moves to dir (a mask such as "C:\\DOCS\\*.*") and confirms name.
  static void pick(std::string dir, std::string name, bool confirm = true) {
    // The lambda outlives this call, so it holds copies of dir, name and confirm; references to
    // the parameters would dangle by the time the button is pressed.
    fake::picker = [=](char* path, char* picked) {
      // Both buffers are filled even when confirm is false, so the cancelled case shows that the
      // return value alone stops the queueing.
      std::strcpy(path, dir.c_str());
      std::strcpy(picked, name.c_str());
      return confirm;
    };
  }
};

TEST_F(AddName, QueuesThePickedFileInThePickersDirectory) {
  pick("C:\\LETTERS\\*.*", "MEMO.TXT");
  spl_button(14);
  EXPECT_EQ(names(), (std::vector<std::string>{"C:\\LETTERS\\MEMO.TXT"}));
  EXPECT_EQ(spool_queue.copies[0], 1);
  EXPECT_EQ(spool_queue.delete_after[0], 0);
  EXPECT_EQ(spool_queue.text_mode[0], 1);
  EXPECT_TRUE(fake::alerts.empty());
}

TEST_F(AddName, TheNextPickerOpensWhereTheLastOneEnded) {
  pick("D:\\WORK\\NOTES\\*.TXT", "A.TXT");
  spl_button(14);
  pick("D:\\WORK\\NOTES\\*.TXT", "B.TXT");
  spl_button(14);
  // The fake notes the path before the picker changes it. The first entry is the mask built for
  // drive C, the second is what the first picker left behind.
  EXPECT_EQ(fake::pick_paths, (std::vector<std::string>{"C:*.*", "D:\\WORK\\NOTES\\*.TXT"}));
  EXPECT_EQ(names(),
            (std::vector<std::string>{"D:\\WORK\\NOTES\\A.TXT", "D:\\WORK\\NOTES\\B.TXT"}));
}

TEST_F(AddName, ThePickedNameIsEmptiedBeforeEachUse) {
  std::string seen = "unset";
  // The first press leaves X.TXT in the name, so a buffer that was not emptied would show it on
  // the second press. Starting seen at "unset" makes the test fail as well if the picker is never
  // called.
  fake::picker = [&](char*, char* name) {
    seen = name;
    std::strcpy(name, "X.TXT");
    return true;
  };
  spl_button(14);
  spl_button(14);
  EXPECT_EQ(seen, "");
  EXPECT_EQ(spool_count, 2);
}

TEST_F(AddName, RefusesGraphicFilesWithTheAlert) {
  struct pick_case {
    const char* dir;
    const char* name;
    bool queued;
    const char* full;
  };
  // clang-format off
  const pick_case cases[] = {
    {"C:\\*.*",         "PIC.XOL",  false, ""},
    {"C:\\*.*",         "pic.xol",  false, ""},
    {"C:\\*.*",         "Pic.Ruv",  false, ""},
    {"C:\\*.*",         "PIC.ZYT",  false, ""},
    {"C:\\*.*",         "PIC.XOLX", false, ""},  // judged by its first three letters
    {"C:\\*.*",         ".XOL",     false, ""},
    {"C:\\*.*",         "PIC.XO",   true,  "C:\\PIC.XO"},
    {"C:\\*.*",         "PIC.ZY",   true,  "C:\\PIC.ZY"},
    {"C:\\*.*",         "PIC.X",    true,  "C:\\PIC.X"},
    {"C:\\*.*",         "XOL",      true,  "C:\\XOL"},
    {"C:\\*.*",         "PIC.TXT",  true,  "C:\\PIC.TXT"},
    {"C:\\DIR.XOL\\*.*", "FILE",    true,  "C:\\DIR.XOL\\FILE"},
    {"A:*.*",           "NOTE.TXT", true,  "A:NOTE.TXT"},
    {"*.*",             "NOTE.TXT", true,  "NOTE.TXT"},  // a mask alone is replaced whole
  };
  // clang-format on
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.dir) + " " + k.name);
    // Empties the queue and the alerts of the row before, so that the counts below belong to this
    // row alone.
    SetUp();
    pick(k.dir, k.name);
    spl_button(14);
    if (k.queued) {
      EXPECT_EQ(names(), (std::vector<std::string>{k.full}));
      EXPECT_TRUE(fake::alerts.empty());
    } else {
      EXPECT_EQ(spool_count, 0);
      // An ASSERT, because the next check reads alerts[0] and must not run on an empty list.
      ASSERT_EQ(fake::alerts.size(), 1u);
      EXPECT_EQ(fake::alerts[0],
                "[1][The Print Spooler is only able to|directly print text files.  If you "
                "wish|to print a graphic file in background,|go to the QUILLO application, "
                "and select|the Print in Background option.][  OK  ]");
    }
  }
}

TEST_F(AddName, CancelledOrEmptyDoesNothing) {
  struct nothing_case {
    const char* what;
    const char* dir;
    const char* name;
    bool confirm;
  };
  // clang-format off
  const nothing_case cases[] = {
    {"cancelled",     "C:\\*.*", "A.TXT", false},
    {"no name",       "C:\\*.*", "",      true},
    {"no directory",  "",        "A.TXT", true},
  };
  // clang-format on
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    pick(k.dir, k.name, k.confirm);
    spl_button(14);
    EXPECT_EQ(spool_count, 0);
    EXPECT_TRUE(fake::alerts.empty());
  }
}

TEST_F(AddName, ANameTooLongForItsSlotIsRefusedNotShortened) {
  // A mask of 67 characters, the most the picker keeps; 3 + 60 + 1 + 8 characters are one
  // more than a slot holds.
  std::string dir = "C:\\" + std::string(60, 'D') + "\\*.*";
  // The mask gives way to the name after the last backslash: 3 + 60 + 1 characters of directory
  // and 8 of name make 72, and a slot holds 71.
  pick(dir, "ABCD.TXT");
  spl_button(14);
  EXPECT_EQ(spool_count, 0);
  ASSERT_EQ(fake::alerts.size(), 1u);
  EXPECT_EQ(fake::alerts[0], spool_too_long_alert);

  // One shorter fits exactly.
  SetUp();
  // The same directory with a name of 7 characters: 64 + 7 = 71.
  pick("C:\\" + std::string(60, 'D') + "\\*.*", "ABC.TXT");
  spl_button(14);
  ASSERT_EQ(spool_count, 1);
  EXPECT_EQ(std::strlen(spool_queue.name[0]), 71u);
  EXPECT_TRUE(fake::alerts.empty());
}

TEST_F(AddName, APickerThatLeavesItsBuffersUnterminatedIsHeldToThem) {
  fake::picker = [](char* path, char* name) {
    // Fills bytes 0 to 67 and 0 to 13, so neither buffer keeps a zero. The backslash at 66 ends a
    // directory part of 67 characters, and with 13 characters of name that makes 80, over the 71
    // of a slot.
    std::memset(path, 'P', 68);
    path[66] = '\\';
    std::memset(name, 'N', 14);
    return true;
  };
  spl_button(14);
  EXPECT_EQ(spool_count, 0) << "67 + 13 characters do not fit a slot";
  EXPECT_EQ(fake::alerts, (std::vector<std::string>{spool_too_long_alert}));
  // The picker wrote a letter to the last byte of each buffer; a zero there shows that the text
  // was cut at the buffer's end before it was used.
  EXPECT_EQ(spool_dir_mask[67], 0);
  EXPECT_EQ(spool_pick[13], 0);
}

TEST_F(AddName, WithTheQueueFullThePressOnlyDisablesTheButtonAgain) {
  for (int i = 0; i < 12; i++) queue_name("C:\\F" + std::to_string(i));
  // The twelfth entry had already disabled the button. Clearing the state here makes the check
  // below show that the press itself disabled it again.
  spool_tree[14].state = 0;  // as the shell leaves a tracked press
  pick("C:\\*.*", "A.TXT");
  spl_button(14);
  EXPECT_TRUE(fake::pick_paths.empty()) << "no picker for a full queue";
  EXPECT_EQ(spool_tree[14].state, state_disabled);
  EXPECT_EQ(spool_count, 12);
}

// ---- Message 100 -----------------------------------------------------------------------

class Message100 : public SpoolerTest {
 protected:
  // Differs from the ap_id values used here, 1 and 4, so a reply sent to the spooler itself would
  // fail the receiver check.
  static constexpr int16_t sender = 9;

  // What the shell does for message 100: spl_add_file with the words and the bytes that
  // may be read at the name, then spl_reply to the sender, whatever happened.
  void request(const std::string& bytes, uint16_t length, uint32_t readable, uint16_t copies,
               int16_t delete_after, const char* name_override = "") {
    // This copy is gone when the helper returns, so an entry that kept the sender's pointer
    // instead of the text would be left pointing at freed memory.
    std::vector<char> memory(bytes.begin(), bytes.end());
    const char* name = memory.empty() ? nullptr : memory.data();
    // Only null has an effect; with any other override the name stays the bytes above.
    if (name_override == nullptr) name = nullptr;
    fake::sent.clear();
    spl_add_file(length, name, readable, copies, delete_after);
    spl_reply(sender);
    ASSERT_FALSE(fake::sent.empty());
    // The last message, not the first: with the window open, redraw messages go out ahead of the
    // reply.
    const auto& reply = fake::sent.back();
    EXPECT_EQ(reply.receiver, sender);
    EXPECT_EQ(reply.length, 16);
    EXPECT_EQ(reply.words, (std::vector<int16_t>{101, ap_id, 0, 0, 0, 0, 0, 0}));
  }
  // Short form for a sound name: the length leaves out the closing zero and the readable count
  // includes it, so C:\A.TXT goes in as 8 and 9.
  void request(const std::string& name, uint16_t copies = 1, int16_t delete_after = 0) {
    std::string z = name + '\0';
    request(z, static_cast<uint16_t>(name.size()), static_cast<uint32_t>(z.size()), copies,
            delete_after);
  }
  // A slot is free when its first byte is zero, so this counts slots whatever order the queue has
  // them in.
  static int free_slots() {
    int n = 0;
    for (auto& s : spool_slots) n += s[0] == 0;
    return n;
  }
};

TEST_F(Message100, QueuesAndStartsPrintingAtOnce) {
  ap_id = 4;
  fake::files["C:\\DOC.TXT"] = "doc";
  request("C:\\DOC.TXT", 2, 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"C:\\DOC.TXT"}));
  EXPECT_EQ(spool_queue.copies[0], 2);
  EXPECT_EQ(spool_queue.delete_after[0], 1);
  EXPECT_EQ(spool_queue.text_mode[0], 1);
  // No pass has run yet, so this one open was made by the request itself; the 3 bytes remaining
  // are the whole of "doc".
  EXPECT_EQ(fake::opens, 1) << "the first block is read when the job starts";
  EXPECT_EQ(spool_job.remaining, 3);
  ASSERT_TRUE(print_all());
  // The two copies follow each other directly and share one form feed at the end of the job.
  EXPECT_EQ(fake::printed, "docdoc\f");
  EXPECT_EQ(fake::deleted, (std::vector<std::string>{"C:\\DOC.TXT"}));
  expect_empty();
}

TEST_F(Message100, ARefusedExtensionIsQueuedRawWithoutAnAlert) {
  // Neither file exists in the fake, yet both entries stay: a name is not checked against the disk
  // when it is queued.
  request("C:\\PIC.XOL");
  request("C:\\pic.ruv");
  EXPECT_EQ(spool_count, 2);
  EXPECT_EQ(spool_queue.text_mode[0], 0);
  EXPECT_EQ(spool_queue.text_mode[1], 0);
  EXPECT_TRUE(fake::alerts.empty());
}

TEST_F(Message100, NewEntriesGoToTheEndAndTheOneInPrintStays) {
  fake::files["C:\\A.TXT"] = std::string(100, 'a');
  request("C:\\A.TXT");
  pass();
  request("C:\\B.TXT");
  request("C:\\A.TXT");  // the same file twice is fine
  EXPECT_EQ(names(), (std::vector<std::string>{"C:\\A.TXT", "C:\\B.TXT", "C:\\A.TXT"}));
  EXPECT_EQ(fake::opens, 1) << "queued behind, not started";
}

TEST_F(Message100, AFullQueueDropsTheRequestRefreshesAndStillReplies) {
  for (int i = 0; i < 12; i++) request("C:\\F" + std::to_string(i) + ".TXT");
  ASSERT_EQ(spool_count, 12);
  // A window handle other than 0 counts as open and lets the redraw messages through; the twelve
  // requests above ran with it closed.
  spool_wh = 2;
  request("C:\\MORE.TXT");
  EXPECT_EQ(spool_count, 12);
  EXPECT_EQ(free_slots(), 0);
  // The list was redrawn, then the reply went out.
  ASSERT_EQ(fake::sent.size(), 2u);
  // Word 0 is the redraw message 20 and word 3 the window handle. No button changed state, so the
  // list's redraw is the only message before the reply.
  EXPECT_EQ(fake::sent[0].words[0], 20);
  EXPECT_EQ(fake::sent[0].words[3], 2);
  for (int k = 0; k < 12; k++) EXPECT_NE(std::string(spool_queue.name[k]), "C:\\MORE.TXT");
}

// A name is taken only when its length is 1 to 71 and the first zero among the readable bytes
// stands exactly at that length. C:\A.TXT with length 8 therefore needs 9 readable bytes: with 8
// the zero is out of reach, and with length 4 the byte there is not zero.
TEST_F(Message100, BadRequestsAreRefusedAndStillAnswered) {
  struct bad_case {
    const char* what;
    // A std::string built with a count, because some rows hold zeros inside the bytes and a plain
    // literal would end at the first one.
    std::string bytes;
    uint16_t length;
    uint32_t readable;
    bool accepted;
  };
  // 3 + 64 + 4 = 71 characters, the longest name a slot holds; the next one has 72.
  const std::string n71 = "C:\\" + std::string(64, 'N') + ".TXT";  // 71 characters
  const std::string n72 = "C:\\" + std::string(65, 'N') + ".TXT";
  // clang-format off
  const bad_case cases[] = {
    {"a sound name",                  std::string("C:\\A.TXT\0", 9),  8,  9, true},
    {"71 characters fit",             n71 + '\0', 71, 72, true},
    {"72 do not",                     n72 + '\0', 72, 73, false},
    {"length 0",                      std::string("C:\\A\0", 5),  0,  5, false},
    {"an empty name",                 std::string("\0", 1),       0,  1, false},
    {"an empty name, length 4",       std::string("\0ABC\0", 5),  4,  5, false},
    {"a zero inside the name",        std::string("C:\\A\0B\0", 7), 6, 7, false},
    {"the name goes on past length",  std::string("C:\\A.TXT\0", 9), 4, 9, false},
    {"no terminator where readable",  std::string("C:\\A.TXT", 8), 8,  8, false},
    {"readable ends before the name", std::string("C:\\A.TXT\0", 9), 8,  3, false},
    {"nothing readable",              std::string("C:\\A.TXT\0", 9), 8,  0, false},
    {"longer than anything readable", std::string("C:\\A.TXT\0", 9), 65535, 9, false},
  };
  // clang-format on
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    request(k.bytes, k.length, k.readable, 1, 1);
    EXPECT_EQ(spool_count, k.accepted ? 1 : 0);
    EXPECT_EQ(free_slots(), k.accepted ? 11 : 12) << "no slot taken by a refused request";
    if (k.accepted) {
      EXPECT_EQ(std::string(spool_queue.name[0]), k.bytes.substr(0, k.length));
    }
    EXPECT_EQ(spool_tree[15].state, k.accepted ? 0 : state_disabled);
    EXPECT_TRUE(fake::alerts.empty());
  }
}

TEST_F(Message100, AnUnresolvedNameIsRefused) {
  // Length and readable count suit a sound name of 8 characters, so the null pointer is the only
  // ground for refusal.
  request("C:\\A.TXT\0", 8, 9, 1, 0, nullptr);
  EXPECT_EQ(spool_count, 0);
}

// Zero becomes one copy, and 65535 is kept as it is, so the count must stay unsigned all the way
// into the queue.
TEST_F(Message100, CopiesAsAsked) {
  struct copies_case {
    uint16_t asked, queued;
  };
  // clang-format off
  const copies_case cases[] = {{0, 1}, {1, 1}, {3, 3}, {65535, 65535}};
  // clang-format on
  for (const auto& k : cases) {
    SCOPED_TRACE(k.asked);
    SetUp();
    request("C:\\A.TXT", k.asked);
    EXPECT_EQ(spool_queue.copies[0], k.queued);
  }
}

TEST_F(Message100, ZeroCopiesPrintOnceNotSixtyFiveThousandTimes) {
  fake::files["C:\\A.TXT"] = "a";
  request("C:\\A.TXT", 0);
  // A count of 0 taken down by one in 16 bits would wrap to 65535; the limit of 1000 passes turns
  // that into a quick failure.
  ASSERT_TRUE(print_all(1000));
  EXPECT_EQ(fake::printed, "a\f");
  expect_empty();
}

TEST_F(Message100, RefusedRequestsNeverLetTwoEntriesShareASlot) {
  // The first 12 rounds fill the queue and the other 8 meet it full, with a refused request before
  // each good one.
  for (int i = 0; i < 20; i++) {
    request(std::string("\0", 1), 0, 1, 1, 0);
    request("C:\\F" + std::to_string(i));
  }
  ASSERT_EQ(spool_count, 12);
  for (int a = 0; a < 12; a++) {
    // Compares the pointers, not the texts: two entries at one address would overwrite each
    // other's name.
    for (int b = a + 1; b < 12; b++) EXPECT_NE(spool_queue.name[a], spool_queue.name[b]);
  }
  EXPECT_EQ(free_slots(), 0);
}

TEST_F(Message100, TheSenderMayReuseItsBufferOnceAnswered) {
  std::string buffer = std::string("C:\\FIRST.TXT") + '\0';
  // Calls spl_add_file directly, since request would pass a copy of its own and the test could not
  // change the bytes afterwards.
  spl_add_file(12, buffer.data(), 13, 1, 0);
  spl_reply(3);
  // The new name also has 12 characters, so it overwrites the same memory in place.
  buffer.replace(0, 12, "C:\\OTHER.TXT");
  EXPECT_EQ(std::string(spool_queue.name[0]), "C:\\FIRST.TXT");
}

}  // namespace
