// The shell in the real window environment, with the real tools and OS: start-up, opening
// from the desk menu, moving, redrawing through the visible rectangles, and closing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "calc/calc.h"
#include "clock/clock.h"
#include "host/clock/clock.h"
#include "host/dos/dos_host.h"
#include "host/vectors/vectors.h"
#include "host/xol/env_core.h"
#include "platform/far.h"
#include "platform/xol.h"
#include "shell/shell.h"
#include "spooler/spooler.h"

namespace {

// Every tree the accessory hands to the environment ends within its array: the environment
// reads a tree up to its last object, and nothing past it may be read.
int trees_checked;
int trees_unended;

// The scan stops at the first object flagged as last and is bounded by count, so the check itself
// never reads beyond the array it is testing.
bool ends_within(const xol_object* tree, int count) {
  for (int i = 0; i < count; i++)
    if (tree[i].flags & flag_last) return true;
  return false;
}

// Stands in the environment's vector in front of env_trap. It finds the parameter block through
// es:bx, inspects the tree for the operations that take one as their first address, and then
// forwards every call unchanged, so the environment behaves as it would without the check.
void checking_trap(cpu_regs& r) {
  auto* pb = static_cast<param_block*>(far_resolve(r.es, r.bx, nullptr));
  int16_t op = pb->control[0];
  if (op == xol_op_fix_object || op == xol_op_draw || op == xol_op_find || op == xol_op_origin ||
      op == xol_op_set_state || op == xol_op_track_press) {
    auto* tree = static_cast<const xol_object*>(pb->addr_in[0]);
    // The array size is found by comparing addresses. A pointer that is not the start of one of
    // the three trees gets 0 and counts as unended.
    int count = tree == calc_tree    ? calc_objects
                : tree == clock_tree ? clock_objects
                : tree == spool_tree ? spool_objects
                                     : 0;
    trees_checked++;
    if (count == 0 || !ends_within(tree, count)) trees_unended++;
  }
  env_trap(r);
}

// The fixture wires the real environment, DOS and the checking trap together before acc_startup,
// which already makes calls through them. Tests then feed menu choices or mouse input to the core,
// call settle so that the accessory handles them, and compare the core's view with the shell's
// globals.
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
    // The counters are zeroed before start-up and not after it, because the trees handed over
    // during start-up are to be checked as well.
    trees_checked = trees_unended = 0;
    acc_startup();
  }
  void TearDown() override {
    // The vectors go first, so that no call can arrive once DOS is uninstalled and the core
    // destroyed.
    vectors_clear();
    dos_install(nullptr);
    core_.reset();
  }
  // Passes until the environment has nothing left for the accessory.
  void settle() {
    // The limit turns an accessory that keeps causing new work into a failure instead of a hang.
    // Both queues must be empty, since input can still turn into messages. FAIL returns from
    // settle only; the calling test carries on.
    for (int i = 0; i < 200; i++) {
      acc_pass();
      if (core_->raw_input_pending() == 0 && core_->pending_messages().empty()) return;
    }
    FAIL() << "the accessory never settled";
  }
  env_window_info window(int16_t handle) {
    for (const auto& w : core_->windows())
      if (w.handle == handle) return w;
    // ADD_FAILURE is used because FAIL cannot return from a function with a result. The caller
    // goes on with an empty window.
    ADD_FAILURE() << "no window " << handle;
    return {};
  }

  virtual_clock clock_;
  // The host takes clock_ in its initialiser, so it must stay declared after it: members are
  // constructed in order of declaration.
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
  // Without this, the check for unended trees could pass simply because no tree was ever seen.
  EXPECT_GT(trees_checked, 0);
  EXPECT_EQ(trees_unended, 0) << "a tree was handed over before it was whole";
}

TEST_F(RealEnvironment, ADeskEntryOpensTheWindowOnTheGridAroundItsTree) {
  ASSERT_TRUE(core_->choose_menu("Calculator"));
  settle();
  ASSERT_NE(calc_wh, 0);
  env_window_info w = window(calc_wh);
  EXPECT_EQ(w.title, " Calculator ");
  // The same grid as align_x and align_y: x in steps of 16, y in steps of 2.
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
  // The distance is off the grid on purpose: 203 is no multiple of 16 and 101 is odd, so the
  // window has to be aligned for the checks below to hold.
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
  // The tree root keeps its position after the close, and win_open works the outer rectangle out
  // from it. Coordinates already on the grid align to themselves, so the window does not creep
  // when reopened.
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
  // Drags by the difference between the two outer corners plus 32 and 40, which puts the clock
  // just inside the calculator's top left corner.
  core_->feed_drag(title.x, title.y, title.x + calc.outer.x - clock.outer.x + 32,
                   title.y + calc.outer.y - clock.outer.y + 40);
  settle();
  clock = window(clock_wh);
  // If the windows did not overlap, the test would prove nothing about clipping.
  ASSERT_TRUE(env_meets(clock.outer, calc.work));

  auto pixels = [&](const env_rect& r) {
    std::vector<uint8_t> v;
    for (int y = r.y; y < r.bottom(); y++)
      for (int x = r.x; x < r.right(); x++) v.push_back(core_->screen().pixel(x, y));
    return v;
  };
  // Taken before the calculator is changed and redrawn, for an exact comparison of everything the
  // clock covers.
  std::vector<uint8_t> clock_before = pixels(clock.outer);
  // Something visibly different in the calculator, drawn through the shell's routine.
  calc_tree[0].spec = look_word(0, -3, 0x1172);
  win_redraw(calc_wh, 0, 8, 0, 0, 640, 400);
  EXPECT_EQ(pixels(clock.outer), clock_before) << "the window on top was painted over";
  env_region visible = core_->visible_rects(calc_wh);
  ASSERT_FALSE(visible.empty());
  // Counts pixels showing colour 2 within the calculator's visible rectangles after the redraw.
  // One is enough to prove that the redraw was not clipped away entirely.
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
    // Each choice is settled before the next, so that all three windows are open when the count is
    // taken.
    settle();
  }
  EXPECT_EQ(core_->windows().size(), 3u);
  ASSERT_TRUE(core_->choose_menu("Close Accessories"));
  settle();
  EXPECT_TRUE(core_->windows().empty());
  // The zero handles are what makes reopening possible: a tool with a non-zero handle is only
  // brought to the top.
  EXPECT_EQ(calc_wh, 0);
  EXPECT_EQ(clock_wh, 0);
  EXPECT_EQ(spool_wh, 0);
  // And they open again.
  ASSERT_TRUE(core_->choose_menu("Print Spooler"));
  settle();
  EXPECT_NE(spool_wh, 0);
  EXPECT_EQ(core_->windows().size(), 1u);
}

}  // namespace
