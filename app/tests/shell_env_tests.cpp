// The shell in the real window environment, with the real tools and OS: start-up, opening
// from the desk menu, moving, redrawing through the visible rectangles, and closing.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "calc/calc.h"
#include "clock/clock.h"
#include "host/clock/clock.h"
#include "host/dos/dos_host.h"
#include "host/vectors/vectors.h"
#include "host/xol/env_core.h"
#include "platform/abi/far.h"
#include "platform/tests/xol_fake.h"
#include "platform/xol.h"
#include "shell/shell.h"
#include "spooler/spooler.h"

namespace {

// Every tree the accessory hands to the environment ends within its array: the environment
// reads a tree up to its last object, and nothing past it may be read.
int trees_checked;
int trees_unended;

bool ends_within(const xol_object* tree, int count) {
  for (int i = 0; i < count; i++)
    if (tree[i].flags & flag_last) return true;
  return false;
}

void checking_trap(cpu_regs& r) {
  xol_fake_call call;
  xol_fake_reply reply;
  if (!xol_fake_decode(r, call, reply)) return;
  int16_t op = call.op;
  if (op == xol_op_fix_object || op == xol_op_draw || op == xol_op_find || op == xol_op_origin ||
      op == xol_op_set_state || op == xol_op_track_press) {
    const xol_object* tree = call.tree();
    int count = tree == calc_tree    ? calc_objects
                : tree == clock_tree ? clock_objects
                : tree == spool_tree ? spool_objects
                                     : 0;
    trees_checked++;
    if (count == 0 || !ends_within(tree, count)) trees_unended++;
  }
  env_trap(r);
}

class RealEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(dos_.add_drive('C', "/tmp", &why)) << why;
    env_config config;
    config.effects = false;
    core_ = std::make_unique<env_core>(clock_, config);
    core_->install();
    dos_install(&dos_);
    vectors_install({.xol = checking_trap, .dos = dos_int21, .printer = nullptr});
    trees_checked = trees_unended = 0;
    acc_startup();
  }
  void TearDown() override {
    vectors_clear();
    dos_install(nullptr);
    core_.reset();
  }
  // Passes until the environment has nothing left for the accessory.
  void settle() {
    for (int i = 0; i < 200; i++) {
      acc_pass();
      if (core_->raw_input_pending() == 0 && core_->pending_messages().empty()) return;
    }
    FAIL() << "the accessory never settled";
  }
  env_window_info window(int16_t handle) {
    for (const auto& w : core_->windows())
      if (w.handle == handle) return w;
    ADD_FAILURE() << "no window " << handle;
    return {};
  }

  virtual_clock clock_;
  dos_host dos_{clock_};
  std::unique_ptr<env_core> core_;
};

TEST_F(RealEnvironment, StartUpRegistersTheThreeDeskEntries) {
  EXPECT_EQ(core_->desk_entries(),
            (std::vector<std::string>{"  Calculator", "  Clock", "  Print Spooler"}));
  EXPECT_EQ(screen_planes, 4);
  EXPECT_EQ(char_w, 8);
  EXPECT_EQ(char_h, 16);
  env_rect desk = core_->desk_area();
  EXPECT_EQ(std::vector<int16_t>(desk_area, desk_area + 4),
            (std::vector<int16_t>{static_cast<int16_t>(desk.x), static_cast<int16_t>(desk.y),
                                  static_cast<int16_t>(desk.w), static_cast<int16_t>(desk.h)}));
  EXPECT_GT(trees_checked, 0);
  EXPECT_EQ(trees_unended, 0) << "a tree was handed over before it was whole";
}

TEST_F(RealEnvironment, ADeskEntryOpensTheWindowOnTheGridAroundItsTree) {
  ASSERT_TRUE(core_->choose_menu("Calculator"));
  settle();
  ASSERT_NE(calc_wh, 0);
  env_window_info w = window(calc_wh);
  EXPECT_EQ(w.title, " Calculator ");
  EXPECT_EQ(w.outer.x % 16, 0);
  EXPECT_EQ(w.outer.y % 2, 0);
  EXPECT_EQ(w.work, (env_rect{calc_tree[0].x, calc_tree[0].y, calc_tree[0].w, calc_tree[0].h}))
      << "the root holds the work area";
  EXPECT_EQ(core_->top_window(), calc_wh);

  // Chosen again, it is only brought to the top: still one calculator window.
  ASSERT_TRUE(core_->choose_menu("Clock"));
  settle();
  ASSERT_TRUE(core_->choose_menu("Calculator"));
  settle();
  EXPECT_EQ(core_->windows().size(), 2u);
  EXPECT_EQ(core_->top_window(), calc_wh);
  EXPECT_EQ(trees_unended, 0);
}

TEST_F(RealEnvironment, AMovedWindowTakesItsTreeAlongAndReopensWhereItWas) {
  ASSERT_TRUE(core_->choose_menu("Clock"));
  settle();
  int16_t handle = clock_wh;
  env_point title = core_->title_point(handle);
  core_->feed_drag(title.x, title.y, title.x + 203, title.y + 101);
  settle();
  env_window_info w = window(handle);
  EXPECT_EQ(w.outer.x % 16, 0) << "moved onto the grid";
  EXPECT_EQ(w.outer.y % 2, 0);
  EXPECT_EQ(clock_tree[0].x, w.work.x);
  EXPECT_EQ(clock_tree[0].y, w.work.y);

  env_point box = core_->close_box_point(handle);
  core_->feed_click(box.x, box.y);
  settle();
  EXPECT_EQ(clock_wh, 0);
  EXPECT_TRUE(core_->windows().empty());
  ASSERT_TRUE(core_->choose_menu("Clock"));
  settle();
  EXPECT_EQ(window(clock_wh).outer, w.outer) << "a closed tool keeps its place";
}

TEST_F(RealEnvironment, RedrawPaintsOnlyWhatOfTheWindowIsVisible) {
  ASSERT_TRUE(core_->choose_menu("Calculator"));
  settle();
  ASSERT_TRUE(core_->choose_menu("Clock"));
  settle();
  // The clock over the calculator's top left corner.
  env_window_info calc = window(calc_wh);
  env_point title = core_->title_point(clock_wh);
  env_window_info clock = window(clock_wh);
  core_->feed_drag(title.x, title.y, title.x + calc.outer.x - clock.outer.x + 32,
                   title.y + calc.outer.y - clock.outer.y + 40);
  settle();
  clock = window(clock_wh);
  ASSERT_TRUE(env_meets(clock.outer, calc.work));

  auto pixels = [&](const env_rect& r) {
    std::vector<uint8_t> v;
    for (int y = r.y; y < r.bottom(); y++)
      for (int x = r.x; x < r.right(); x++) v.push_back(core_->screen().pixel(x, y));
    return v;
  };
  std::vector<uint8_t> clock_before = pixels(clock.outer);
  // Something visibly different in the calculator, drawn through the shell's routine.
  calc_tree[0].spec = look_word(0, -3, 0x1172);
  win_redraw(calc_wh, 0, 8, 0, 0, 640, 400);
  EXPECT_EQ(pixels(clock.outer), clock_before) << "the window on top was painted over";
  env_region visible = core_->visible_rects(calc_wh);
  ASSERT_FALSE(visible.empty());
  int changed = 0;
  for (const env_rect& r : visible) {
    for (uint8_t p : pixels(r)) changed += p == core_->screen().colour(2) ? 1 : 0;
  }
  EXPECT_GT(changed, 0) << "the visible part was redrawn";

  // A handle of no tool draws nothing.
  std::vector<uint8_t> all = pixels(core_->screen().bounds());
  win_redraw(0, 0, 8, 0, 0, 640, 400);
  win_redraw(7, 0, 8, 0, 0, 640, 400);
  EXPECT_EQ(pixels(core_->screen().bounds()), all);
}

TEST_F(RealEnvironment, CloseAccessoriesTakesEveryWindowAway) {
  for (const char* tool : {"Calculator", "Clock", "Print Spooler"}) {
    ASSERT_TRUE(core_->choose_menu(tool));
    settle();
  }
  EXPECT_EQ(core_->windows().size(), 3u);
  ASSERT_TRUE(core_->choose_menu("Close Accessories"));
  settle();
  EXPECT_TRUE(core_->windows().empty());
  EXPECT_EQ(calc_wh, 0);
  EXPECT_EQ(clock_wh, 0);
  EXPECT_EQ(spool_wh, 0);
  // And they open again.
  ASSERT_TRUE(core_->choose_menu("Print Spooler"));
  settle();
  EXPECT_NE(spool_wh, 0);
  EXPECT_EQ(core_->windows().size(), 1u);
}

// A person doing anything at all: clicks and drags anywhere, keys, the menus. After every
// pass the lock is released, and the shell's handles and trees agree with the environment:
// each open tool has its own open window, its root holding that window's work area, and the
// environment shows no window of the accessory that no tool knows of.
TEST_F(RealEnvironment, AnyInputLeavesHandlesWindowsAndRootsInAgreement) {
  std::mt19937 rng(7);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* menu_texts[] = {"Calculator", "Clock", "Print Spooler", "Close Accessories"};
  const uint16_t keys[] = {0x0231, 0x0635, 0x0D3D, 0x1C0D, 0x0F09, 0x0E08, 0x011B,
                           0x1265, 0x326D, 0x342E, 0x0C2D, 0x1E61, 0x0000, 0xFFFF};
  for (int step = 0; step < 10000; step++) {
    switch (pick(10)) {
      case 0:
        core_->choose_menu(menu_texts[pick(4)]);
        break;
      case 1:
      case 2: {
        // Often on a window's title bar, so that windows top and move.
        std::vector<env_window_info> ws = core_->windows();
        if (ws.empty()) break;
        env_point t = core_->title_point(ws[pick(static_cast<int>(ws.size()))].handle);
        core_->feed_drag(t.x, t.y, pick(700) - 30, pick(440) - 20);
        break;
      }
      case 3:
        core_->input_key(keys[pick(sizeof keys / sizeof keys[0])]);
        break;
      default: {
        // Clicks mostly inside the windows, where the tools' objects are.
        std::vector<env_window_info> ws = core_->windows();
        if (!ws.empty() && pick(4) != 0) {
          const env_rect o = ws[pick(static_cast<int>(ws.size()))].outer;
          core_->feed_click(o.x + pick(o.w + 1), o.y + pick(o.h + 1),
                            static_cast<uint16_t>(pick(3) == 0 ? 2 : 0));
        } else {
          core_->feed_click(pick(640), pick(400));
        }
        break;
      }
    }
    for (int i = 0;
         i < 50 && (core_->raw_input_pending() > 0 || !core_->pending_messages().empty()); i++) {
      acc_pass();
      ASSERT_EQ(core_->lock_depth(), 0) << "step " << step;
    }
    clock_.advance_us(pick(3000) * 1000);

    struct tool {
      int16_t handle;
      const xol_object* root;
    } const tools[] = {{calc_wh, calc_tree}, {clock_wh, clock_tree}, {spool_wh, spool_tree}};
    size_t open = 0;
    for (const tool& t : tools) {
      if (t.handle == 0) continue;
      open++;
      bool found = false;
      for (const env_window_info& w : core_->windows()) {
        if (w.handle != t.handle) continue;
        found = true;
        ASSERT_EQ(w.work, (env_rect{t.root->x, t.root->y, t.root->w, t.root->h}))
            << "step " << step << ": the root left its window's work area";
      }
      ASSERT_TRUE(found) << "step " << step << ": handle " << t.handle << " has no open window";
    }
    ASSERT_TRUE(calc_wh == 0 || (calc_wh != clock_wh && calc_wh != spool_wh));
    ASSERT_TRUE(clock_wh == 0 || clock_wh != spool_wh);
    ASSERT_EQ(core_->windows().size(), open) << "step " << step << ": a window no tool knows of";
  }
  EXPECT_EQ(trees_unended, 0);
}

// Messages of any type with any words, as if sent by anyone: each is handled or ignored, and
// the pass ends with the lock released.
TEST_F(RealEnvironment, AnyMessageIsHandledOrIgnoredWithoutHarm) {
  std::mt19937 rng(11);
  const int16_t types[] = {20, 21, 22, 28, 40, 41, 100, 101, 0, -1, 7};
  for (int i = 0; i < 3000; i++) {
    if (rng() % 5 == 0) core_->choose_menu((rng() % 2) ? "Calculator" : "Print Spooler");
    env_message m;
    for (int16_t& w : m) w = static_cast<int16_t>(rng());
    m[0] = types[rng() % (sizeof types / sizeof types[0])];
    if (rng() % 2) m[3] = static_cast<int16_t>(rng() % 10 - 1);  // a handle that may exist
    if (rng() % 2) m[4] = static_cast<int16_t>(rng() % 5);       // a menu id that may exist
    core_->post_message(env_desktop_app, m);
    for (int k = 0;
         k < 20 && (core_->raw_input_pending() > 0 || !core_->pending_messages().empty()); k++) {
      acc_pass();
      ASSERT_EQ(core_->lock_depth(), 0);
    }
  }
}

}  // namespace
