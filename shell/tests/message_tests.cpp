// Messages: redraw, top, close, move, the desk entries, the windows taken away, and a file
// to print from another application.
#include <gtest/gtest.h>

#include <random>

#include "calc/calc.h"
#include "clock/clock.h"
#include "platform/abi/far.h"
#include "platform/xol.h"
#include "shell/shell.h"
#include "shell/tests/fakes.h"
#include "spooler/spooler.h"

namespace {

// Three distinct non-zero handles, so that a handler acting on the wrong tool shows up. Handle 9
// in the tests below belongs to none of them.
constexpr int16_t calc_h = 3, clock_h = 4, spool_h = 5;

// The fixture runs the real start-up over the fakes, so each test begins with all tool handles 0,
// the menu ids registered and the trees built and placed. The log is emptied afterwards, because
// start-up itself records a long list of calls.
class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes_install();
    acc_startup();
    log_lines.clear();
  }
  void TearDown() override { fakes_remove(); }

  // Delivers one message: the words are padded with zeros to eight, copied into msg_buf and
  // dispatched by acc_message. The log is cleared just before the dispatch, so the returned copy
  // and a later log_starting hold only what this message caused. Each call also checks that word 0
  // was cleared, so the tests need not repeat it.
  static std::vector<std::string> handle(std::vector<int16_t> words) {
    words.resize(8, 0);
    for (int i = 0; i < 8; i++) msg_buf[i] = words[i];
    log_lines.clear();
    acc_message();
    EXPECT_EQ(msg_buf[0], 0) << "word 0 is cleared whatever the type";
    return log_lines;
  }
};

TEST_F(Messages, RedrawDrawsThroughTheVisibleRectanglesAndRefreshesTheClock) {
  calc_wh = calc_h, clock_wh = clock_h;
  env.visible = {{0, 20, 100, 100}, {300, 300, 10, 10}};
  auto lines = handle({20, 0, 0, calc_h, 50, 60, 100, 100});
  // The damaged area 50,60,100,100 meets the visible 0,20,100,100 from x 50 to 100 and from y 60
  // to 120, which gives 50 60 50 60. The second visible rectangle lies outside the area and
  // produces no draw.
  EXPECT_EQ(log_starting("draw"), std::vector<std::string>{"draw calc 0 8 50 60 50 60"});
  EXPECT_TRUE(log_starting("clk_show").empty());

  handle({20, 0, 0, clock_h, 0, 0, 640, 400});
  // Both visible rectangles lie inside 640 x 400, hence two draws, yet the clock's six show calls
  // appear once: the refresh belongs to the message and not to each rectangle.
  EXPECT_EQ(log_starting("draw").size(), 2u);
  EXPECT_EQ(log_starting("clk_show"),
            (std::vector<std::string>{"clk_show_hour", "clk_show_minute", "clk_show_ampm",
                                      "clk_show_month", "clk_show_day", "clk_show_year"}));

  handle({20, 0, 0, 9, 0, 0, 640, 400});
  EXPECT_TRUE(log_lines.empty()) << "a window not ours draws nothing";
}

TEST_F(Messages, ToppedPutsTheWindowOnTop) {
  EXPECT_EQ(handle({21, 0, 0, spool_h}), std::vector<std::string>{"win_set 5 10 0 0 0 0"});
}

TEST_F(Messages, ClosedClosesDeletesAndResetsTheToolOnTop) {
  struct close_case {
    int16_t top;
    std::vector<std::string> calls;
  };
  const close_case cases[] = {
      {calc_h, {"calc_reset"}},
      {clock_h, {}},
      {spool_h, {}},
  };
  for (const auto& k : cases) {
    calc_wh = calc_h, clock_wh = clock_h, spool_wh = spool_h;
    top_wh = k.top;
    // The alarm look is set in every case, so the check at the end can tell that closing the clock
    // changes it and that closing another tool leaves it alone.
    clock_tree[3].spec = clk_alarm_look;
    auto lines = handle({22, 0, 0, k.top});
    // The order matters: the outer rectangle (field 5) is read while the window still exists,
    // because the shrink effect drawn after win_close needs it. The delete comes last, and the
    // tool's own reset follows it.
    const std::vector<std::string> window = {
        "pointer 2",
        "win_get " + std::to_string(k.top) + " 5",
        "win_close " + std::to_string(k.top),
        "effect_shrink 16 0 32 16 32 40 170 249",
        "pointer 0",
        "win_delete " + std::to_string(k.top),
    };
    std::vector<std::string> want = window;
    want.insert(want.end(), k.calls.begin(), k.calls.end());
    EXPECT_EQ(lines, want);
    // Only the closed tool's handle drops to 0. The other two must survive, or their open windows
    // would no longer be recognised.
    EXPECT_EQ(calc_wh, k.top == calc_h ? 0 : calc_h);
    EXPECT_EQ(clock_wh, k.top == clock_h ? 0 : clock_h);
    EXPECT_EQ(spool_wh, k.top == spool_h ? 0 : spool_h);
    EXPECT_EQ(clock_tree[3].spec, k.top == clock_h ? clk_time_look : clk_alarm_look)
        << "closing the clock puts it back in time mode";
  }
}

TEST_F(Messages, MovedAlignsTheWindowAndTheTreeFollowsItsWorkArea) {
  calc_wh = calc_h, clock_wh = clock_h, spool_wh = spool_h;
  struct move_case {
    int16_t handle;
    xol_object* moved;  // null: no tree moves
  };
  const move_case cases[] = {
      {calc_h, calc_tree}, {clock_h, clock_tree}, {spool_h, spool_tree}, {9, nullptr}};
  for (const auto& k : cases) {
    // The value -7 is a marker: a tree that still holds it was not touched by the move.
    for (xol_object* t : {calc_tree, clock_tree, spool_tree}) t[0].x = t[0].y = -7;
    auto lines = handle({28, 0, 0, k.handle, 37, 51, 170, 249});
    // The requested 37, 51 becomes 48, 50, since x goes to a multiple of 16 and y to an even
    // number, while width and height pass through unchanged. The work area is then read back
    // (field 4) instead of being computed. Both calls are made even for handle 9, which has no
    // tree to update.
    EXPECT_EQ(lines[0], "win_set " + std::to_string(k.handle) + " 5 48 50 170 249");
    EXPECT_EQ(lines[1], "win_get " + std::to_string(k.handle) + " 4");
    for (xol_object* t : {calc_tree, clock_tree, spool_tree}) {
      if (t == k.moved) {
        // The work area starts 1 right of and 20 below the aligned corner: 48 + 1 = 49 and 50 + 20
        // = 70.
        EXPECT_EQ(t[0].x, 49);
        EXPECT_EQ(t[0].y, 70);
      } else {
        EXPECT_EQ(t[0].x, -7);
      }
    }
  }
  // 0 is the handle of a closed window, never a window of ours.
  calc_wh = 0;
  calc_tree[0].x = -7;
  handle({28, 0, 0, 0, 37, 51, 170, 249});
  EXPECT_EQ(calc_tree[0].x, -7);
  EXPECT_EQ(calc_tree[0].w, 152) << "a move keeps the size";
}

TEST_F(Messages, ADeskEntryOpensItsToolOrTopsItsWindow) {
  // Calculator: a fresh window, then the calculator is reset.
  auto lines = handle({40, 0, 0, 0, calc_menu_id});
  EXPECT_EQ(calc_wh, 3);
  EXPECT_EQ(lines.front(), "win_create 11 0 19 640 381");
  EXPECT_EQ(lines[1], "win_set 3 2 0 0 0 0 ' Calculator '");
  EXPECT_EQ(lines.back(), "calc_reset");
  EXPECT_EQ(log_starting("win_open").size(), 1u);

  // Chosen again: topped only, no reset.
  EXPECT_EQ(handle({40, 0, 0, 0, calc_menu_id}), std::vector<std::string>{"win_set 3 10 0 0 0 0"});

  // The fake must give out a new handle for each window. If the clock also got 3, two tools would
  // claim the same window.
  env.next_handle = 4;
  lines = handle({40, 0, 0, 0, clock_menu_id});
  EXPECT_EQ(clock_wh, 4);
  EXPECT_EQ(lines[1], "win_set 4 2 0 0 0 0 ' Clock '");
  EXPECT_TRUE(log_starting("calc_").empty());
  env.next_handle = 5;
  lines = handle({40, 0, 0, 0, spool_menu_id});
  EXPECT_EQ(spool_wh, 5);
  EXPECT_EQ(lines[1], "win_set 5 2 0 0 0 0 ' Print Spooler '");
}

TEST_F(Messages, ADeskEntryOfNoToolOrWithNoWindowLeftDoesNothing) {
  EXPECT_TRUE(handle({40, 0, 0, 0, 99}).empty());
  EXPECT_TRUE(handle({40, 0, 0, 0, -1}).empty());
  // A handle of -1 from win_create means that no window is left. Nothing is named, opened or reset
  // after it, and calc_wh stays 0, so a later choice can try again.
  env.next_handle = -1;
  auto lines = handle({40, 0, 0, 0, calc_menu_id});
  EXPECT_EQ(lines, std::vector<std::string>{"win_create 11 0 19 640 381"});
  EXPECT_EQ(calc_wh, 0);
}

TEST_F(Messages, WindowsGoneClosesEveryHandleAndResetsTheNamedTool) {
  struct gone_case {
    int16_t menu_id;  // -1: one of no tool
    std::vector<std::string> calls;
  };
  const gone_case cases[] = {
      {calc_menu_id, {"calc_reset"}},
      {clock_menu_id, {}},
      {spool_menu_id, {}},
      {-1, {}},
  };
  for (const auto& k : cases) {
    calc_wh = calc_h, clock_wh = clock_h, spool_wh = spool_h;
    clock_tree[3].spec = clk_alarm_look;
    // The memory look and the 0x45 bytes are visible leftovers. They must vanish when the message
    // names the calculator and stay when it names another tool.
    calc_tree[25].spec = calc_m_look;
    for (uint8_t& b : calc_memory.b) b = 0x45;
    // The log holds no win_close or win_delete: the windows are already gone, so the shell only
    // forgets all three handles, whichever tool is named.
    EXPECT_EQ(handle({41, 0, 0, 0, k.menu_id}), k.calls) << k.menu_id;
    EXPECT_EQ(calc_wh, 0);
    EXPECT_EQ(clock_wh, 0);
    EXPECT_EQ(spool_wh, 0);
    bool calc = k.menu_id == calc_menu_id;
    EXPECT_EQ(calc_tree[25].spec, calc ? calc_blank_look : calc_m_look);
    for (uint8_t b : calc_memory.b) EXPECT_EQ(b, calc ? 0 : 0x45);
    EXPECT_EQ(clock_tree[3].spec, k.menu_id == clock_menu_id ? clk_time_look : clk_alarm_look);
  }
}

TEST_F(Messages, APrintRequestIsQueuedFromWhatTheSenderHandedOverAndAnswered) {
  // The two leading bytes make the name start at offset 2, which the message passes in word 4,
  // with the segment in word 5.
  char area[] = "xxC:\\LETTERS\\MEMO.TXT";
  uint16_t segment = far_map(area, sizeof area);
  ASSERT_NE(segment, 0);
  auto lines = handle({100, 12, 0, 19, 2, static_cast<int16_t>(segment), 3, 1});
  // The 20 is the number of bytes left from the offset to the end of the area: 22 with the
  // terminator, less 2. The reply goes to the sender in word 1.
  EXPECT_EQ(lines, (std::vector<std::string>{"spl_add_file 19 'C:\\LETTERS\\MEMO.TXT' 20 3 1",
                                             "spl_reply 12"}));
  // Past the end of what was handed over, or a segment that is not there: no name.
  lines = handle({100, 12, 0, 19, 40, static_cast<int16_t>(segment), 1, 0});
  EXPECT_EQ(lines, (std::vector<std::string>{"spl_add_file 19 null 0 1 0", "spl_reply 12"}));
  far_unmap(segment);
  lines = handle({100, 13, 0, 19, 2, static_cast<int16_t>(segment), 1, 0});
  EXPECT_EQ(lines, (std::vector<std::string>{"spl_add_file 19 null 0 1 0", "spl_reply 13"}));
  // With all words negative the log shows how each is passed on: words 3 and 6 arrive unsigned as
  // 65535, while word 7 and the sender's id keep their sign.
  lines = handle({100, -5, 0, -1, -1, -1, -1, -1});
  EXPECT_EQ(lines,
            (std::vector<std::string>{"spl_add_file 65535 null 0 65535 -1", "spl_reply -5"}));
}

TEST_F(Messages, OtherTypesOnlyHaveWordZeroCleared) {
  calc_wh = calc_h;
  // Many of these types sit right beside a handled one, such as 19 and 23 around 20 to 22, so a
  // range test in place of exact matches would be caught. The rest are zero, -1 and the limits of
  // the type.
  for (int16_t type : {0, 1, 19, 23, 29, 39, 42, 99, 101, -1, 32767, -32768}) {
    EXPECT_TRUE(handle({type, 1, 2, calc_h, 4, 5, 6, 7}).empty()) << type;
    EXPECT_EQ(msg_buf[3], calc_h) << "the other words stay";
  }
}

TEST_F(Messages, AnyWordsOfAnyTypeAreHandledWithoutHarm) {
  // The fixed seed makes every run produce the same messages, so a failure can be repeated.
  std::mt19937 rng(4);
  const int16_t types[] = {20, 21, 22, 28, 40, 41, 100};
  for (int i = 0; i < 2000; i++) {
    calc_wh = calc_h, clock_wh = clock_h, spool_wh = spool_h;
    top_wh = static_cast<int16_t>(rng() % 8 - 1);
    std::vector<int16_t> words(8);
    for (auto& w : words) w = static_cast<int16_t>(rng());
    words[0] = types[rng() % 7];
    // A fully random word 3 would hardly ever be a real handle. Half of the messages therefore
    // draw it from 0 to 6, which covers the closed handle 0, the three tools and some strangers.
    if (rng() % 2) words[3] = static_cast<int16_t>(rng() % 7);
    handle(words);
  }
}

}  // namespace
