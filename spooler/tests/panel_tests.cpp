// The spooler's tree, its list lines and its two buttons.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/shell.h"
#include "spooler/spooler.h"
#include "spooler/tests/fake_host.h"

namespace {

class Panel : public SpoolerTest {};

TEST_F(Panel, BuildFixesTheTreeAndStartsWithAnEmptyQueue) {
  // Cells of 8 by 16 pixels; the root was then placed at (16, 100) by the fixture.
  struct geometry {
    int16_t object, x, y, w, h;
  };
  // clang-format off
  const geometry expected[] = {
    { 1, 16, 16, 128, 192},
    { 2,  8,  0, 112,  16},
    { 7,  8, 80, 112,  16},
    {13,  8, 176, 112, 16},
    {14, 16, 224, 128, 16},
    {15, 16, 256, 128, 16},
  };
  // clang-format on
  EXPECT_EQ(spool_tree[0].w, 160);
  EXPECT_EQ(spool_tree[0].h, 288);
  for (const auto& g : expected) {
    SCOPED_TRACE(g.object);
    const xol_object& o = spool_tree[g.object];
    EXPECT_EQ(o.x, g.x);
    EXPECT_EQ(o.y, g.y);
    EXPECT_EQ(o.w, g.w);
    EXPECT_EQ(o.h, g.h);
  }
  for (int k = 0; k < spool_max; k++) {
    EXPECT_EQ(spool_tree[2 + k].spec, reinterpret_cast<far_addr>(spool_lines[k]));
    EXPECT_EQ(spool_lines[k][0], 0);
  }
  EXPECT_STREQ(reinterpret_cast<const char*>(spool_tree[14].spec), "Add Name...");
  EXPECT_STREQ(reinterpret_cast<const char*>(spool_tree[15].spec), "Delete Name");
  EXPECT_EQ(spool_tree[0].spec, look_word(0, 0, 0x0100)) << "one plane: the plain root";
  EXPECT_EQ(spool_tree[14].state, 0);
  EXPECT_EQ(spool_tree[15].state, state_disabled);
  EXPECT_STREQ(spool_dir_mask, "C:*.*") << "the mask names the current drive";
  expect_empty();
}

TEST_F(Panel, ThreePlanesOrMoreColourTheRoot) {
  for (int16_t planes : {1, 2, 3, 4}) {
    rebuild(planes);
    EXPECT_EQ(spool_tree[0].spec, planes >= 3 ? look_word(0, 0, 0x0175) : look_word(0, 0, 0x0100))
        << planes;
  }
}

TEST_F(Panel, LineLayout) {
  struct layout_case {
    const char* name;
    const char* line;  // always 14 characters, or empty
  };
  // clang-format off
  const layout_case cases[] = {
    {"C:\\LETTERS\\MEMO.TXT",  " MEMO    .TXT "},
    {"MEMO.TXT",                " MEMO    .TXT "},
    {"C:\\A\\LETTER",          " LETTER       "},
    {"C:\\X\\A.B.C",           " A       .B.C "},
    {"A:REPORT.DOC",            " REPORT  .DOC "},
    {"C:\\DOCS\\ABCDEFGH.TXT", " ABCDEFGH.TXT "},  // the usual eight-plus-three
    {"C:\\DIR.XOL\\FILE",      " FILE         "},  // the dot of a directory is not shown
    {"C:\\README.",            " README  .    "},
    {"C:\\.PROFILE",           "      .PROFILE"},
    {"C:\\DIR\\",              ""},                // a name ending in '\' or ':'
    {"C:",                     ""},
    // Longer than the usual layout: the padding before the '.' shrinks first...
    {"C:\\A.BCDEFG",           " A     .BCDEFG"},
    {"C:\\NOTES.MARKDOW",      " NOTES.MARKDOW"},
    {"C:\\A.B.C.D.E.F.G",      " A.B.C.D.E.F.G"},
    // ...then the start, a '~' and the extension.
    {"C:\\VERYLONGNAME.TXT",   " VERYLONG~.TXT"},
    {"C:\\ABCDEFGHIJKLMNOP",   " ABCDEFGHIJKL~"},
    {"C:\\A.B.C.D.E.F.G.H",    " A.B.C.D.E.~.H"},
    {"C:\\ANNUALREPORT.MARKDOWN", " ANNU~MARKDOWN"},
    {"C:\\ABCDEFGHIJKLM.",     " ABCDEFGHIJK~."},
  };
  // clang-format on
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    queue_name(k.name);
    ASSERT_EQ(spool_count, 1);
    EXPECT_STREQ(spool_lines[0], k.line);
    EXPECT_LE(std::strlen(spool_lines[0]), 14u);
    for (int l = 1; l < spool_max; l++) EXPECT_EQ(spool_lines[l][0], 0);
  }
}

TEST_F(Panel, LinesFollowTheQueue) {
  queue_name("C:\\ONE.TXT");
  queue_name("C:\\TWO.TXT");
  queue_name("C:\\THREE");
  EXPECT_STREQ(spool_lines[0], " ONE     .TXT ");
  EXPECT_STREQ(spool_lines[1], " TWO     .TXT ");
  EXPECT_STREQ(spool_lines[2], " THREE        ");
  spool_tree[3].state = state_selected;
  spl_button(15);
  EXPECT_STREQ(spool_lines[0], " ONE     .TXT ");
  EXPECT_STREQ(spool_lines[1], " THREE        ");
  EXPECT_EQ(spool_lines[2][0], 0);
}

TEST_F(Panel, ButtonsAtZeroOneElevenAndTwelveEntries) {
  struct buttons_case {
    int entries;
    uint16_t add, del;
  };
  // clang-format off
  const buttons_case cases[] = {
    { 0, 0,              state_disabled},
    { 1, 0,              0},
    {11, 0,              0},
    {12, state_disabled, 0},
  };
  // clang-format on
  for (const auto& k : cases) {
    SCOPED_TRACE(k.entries);
    SetUp();
    for (int i = 0; i < k.entries; i++) queue_name("C:\\F" + std::to_string(i) + ".TXT");
    EXPECT_EQ(spool_count, k.entries);
    EXPECT_EQ(spool_tree[14].state, k.add);
    EXPECT_EQ(spool_tree[15].state, k.del);
  }
}

TEST_F(Panel, RemovingFromAFullQueueEnablesAddAndTheLastRemovalDisablesDelete) {
  for (int i = 0; i < 12; i++) queue_name("C:\\F" + std::to_string(i) + ".TXT");
  ASSERT_EQ(spool_tree[14].state, state_disabled);
  spl_remove(5);
  EXPECT_EQ(spool_tree[14].state, 0);
  EXPECT_EQ(spool_tree[15].state, 0);
  while (spool_count > 0) spl_remove(0);
  EXPECT_EQ(spool_tree[14].state, 0);
  EXPECT_EQ(spool_tree[15].state, state_disabled);
}

TEST_F(Panel, RefreshSendsMessage20ToItselfOnlyWhileTheWindowIsOpen) {
  queue_name("C:\\A.TXT");
  EXPECT_TRUE(fake::sent.empty()) << "a closed window gets no redraw messages";

  spool_wh = 4;
  ap_id = 7;
  spl_refresh(15);
  ASSERT_EQ(fake::sent.size(), 1u);
  const auto& m = fake::sent[0];
  EXPECT_EQ(m.receiver, 7);
  EXPECT_EQ(m.length, 16);
  int16_t x, y, w, h;
  fake::screen_rect(15, &x, &y, &w, &h);
  EXPECT_EQ(m.words, (std::vector<int16_t>{20, 7, 0, 4, x, y, w, h}));
}

TEST_F(Panel, NothingIsRedrawnWhileTheWindowIsClosed) {
  // Entries come and go in every way while the window is closed: not one message goes out
  // but the replies to the requests.
  fake::files["C:\\A.TXT"] = "a";
  fake::files["C:\\B.TXT"] = "b";
  fake::picker = [](char* path, char* name) {
    std::strcpy(path, "C:\\*.*");
    std::strcpy(name, "B.TXT");
    return true;
  };
  for (int i = 0; i < 11; i++) queue_name("C:\\A.TXT");
  spl_button(14);
  spl_reply(5);
  queue_name("C:\\FULL.TXT");  // dropped
  spl_reply(5);
  spool_tree[3].state = state_selected;
  spool_tree[4].state = state_selected;
  spl_button(15);
  spool_tree[2].state = state_selected;
  spl_button(15);
  ASSERT_TRUE(print_all());
  ASSERT_EQ(fake::sent.size(), 2u);
  for (const auto& m : fake::sent) EXPECT_EQ(m.words[0], 101);
  // The entry in print went before its first byte, with its form feed; eight A and the B.
  EXPECT_EQ(fake::printed, std::string("\fa\fa\fa\fa\fa\fa\fa\fa\fb\f"));
  expect_empty();
}

TEST_F(Panel, ChangesWithTheWindowOpenRedrawTheListAndTheButtonsThatChanged) {
  spool_wh = 4;
  queue_name("C:\\A.TXT");
  // "Delete Name" became enabled, then the list was redrawn.
  ASSERT_EQ(fake::sent.size(), 2u);
  int16_t x, y, w, h;
  fake::screen_rect(15, &x, &y, &w, &h);
  EXPECT_EQ(fake::sent[0].words, (std::vector<int16_t>{20, 1, 0, 4, x, y, w, h}));
  fake::screen_rect(1, &x, &y, &w, &h);
  EXPECT_EQ(fake::sent[1].words, (std::vector<int16_t>{20, 1, 0, 4, x, y, w, h}));
}

}  // namespace
