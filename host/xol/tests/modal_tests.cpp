// Pressing an object, the rubber box and the effects, fed through raw input.
#include <cstring>
#include <vector>

#include "host/xol/tests/env_fixture.h"

namespace {

// Feeds pointer moves and button changes into the core and checks what the calls that follow a
// held button return and leave in the object's state and on the screen. The press is consumed
// before the call; the rest of the gesture is queued beforehand, fed by frontend.steps while the
// call waits, or left out. The effect tests compare clock and pixels with animation off and on.
class Modal : public EnvTest {
 protected:
  void SetUp() override {
    EnvTest::SetUp();
    handle = open_window(100, 100, 200, 120);
    // Takes the messages that opening the window left, since press() compares the events exactly
    // and a waiting message would add its own bit.
    messages();
    // A root over the work area with one button in it.
    tree[0] = {-1, 1, 1, obj_box, 0, 0, look_word(0, 0, 0x1100), 100, 100, 200, 120};
    // The place is relative to the root, so on the screen the button covers x 120 to 159 and y 120
    // to 149; 250, 200 is inside the root but off the button.
    tree[1] = {
        0,  -1, -1, obj_char_box, flag_selectable | flag_last, 0, look_word('5', -1, 0x1100), 20,
        20, 40, 30};
  }
  // A press at the point as the accessory's loop would get it.
  void press(int x, int y) {
    core->input_move(x, y);
    core->input_button(true, x, y);
    // Consumes the press, so that the call under test finds only what is fed after it.
    ASSERT_EQ(wait_event(0x33, 1000).events, xol_ev_button);
  }
  std::vector<uint8_t> pixels() const {
    const env_screen& s = core->screen();
    return {s.pixels(), s.pixels() + static_cast<size_t>(s.width()) * s.height()};
  }
  int16_t handle = 0;
  xol_object tree[2];
};

TEST_F(Modal, TrackPressReleasedOverTheObject) {
  press(130, 130);
  core->input_move(135, 131);
  core->input_button(false, 135, 131);
  EXPECT_EQ(xol_track_press(tree, 1, 1, 0), 1);
  EXPECT_EQ(tree[1].state, 1);
  EXPECT_EQ(core->raw_input_pending(), 0u);
}

TEST_F(Modal, TrackPressReleasedOutside) {
  press(130, 130);
  core->input_move(250, 200);
  core->input_button(false, 250, 200);
  EXPECT_EQ(xol_track_press(tree, 1, 1, 0), 0);
  EXPECT_EQ(tree[1].state, 0);
}

TEST_F(Modal, TrackPressFollowsThePointerOutAndBackIn) {
  press(130, 130);
  std::vector<uint16_t> states;
  // The later steps read the state the move before them led to, then feed their own input: 0 after
  // 250, 200 and 1 after 140, 140.
  frontend.steps = {
      [&](env_core& c) { c.input_move(250, 200); },
      [&](env_core& c) {
        states.push_back(tree[1].state);
        c.input_move(140, 140);
      },
      [&](env_core& c) {
        states.push_back(tree[1].state);
        c.input_button(false, 140, 140);
      },
  };
  EXPECT_EQ(xol_track_press(tree, 1, 1, 0), 1);
  EXPECT_EQ(states, (std::vector<uint16_t>{0, 1}));
}

TEST_F(Modal, TrackPressWithTheButtonAlreadyUpEndsAtOnce) {
  core->feed_click(130, 130);
  ASSERT_EQ(wait_event(0x33, 1000).events, xol_ev_button);
  wait_event(0x33, 0);  // the release goes by
  // The answer comes from where the pointer stands, 130, 130, which is over the button.
  EXPECT_EQ(xol_track_press(tree, 1, 1, 0), 1);
  EXPECT_EQ(frontend.waits, 0);
}

TEST_F(Modal, TrackPressEndsWhenInputEnds) {
  press(130, 130);
  EXPECT_EQ(xol_track_press(tree, 1, 1, 0), 0);  // the script ran out with the button held
  EXPECT_EQ(tree[1].state, 0);
}

TEST_F(Modal, RubberBoxFollowsThePointerAndLeavesTheScreenAsItWas) {
  press(110, 110);
  std::vector<uint8_t> before = pixels();
  bool outline_drawn = false;
  frontend.steps = {
      [&](env_core& c) { c.input_move(150, 140); },
      [&](env_core& c) {
        outline_drawn = pixels() != before;
        c.input_move(170, 150);
        c.input_button(false, 170, 150);
      },
  };
  int16_t w, h;
  xol_rubber_box(110, 110, 6, 6, &w, &h);
  // Release point less origin: 170 - 110 = 60 across and 150 - 110 = 40 down.
  EXPECT_EQ(w, 60);
  EXPECT_EQ(h, 40);
  EXPECT_TRUE(outline_drawn);
  EXPECT_EQ(pixels(), before);
}

TEST_F(Modal, RubberBoxIsNeverSmallerThanAsked) {
  press(110, 110);
  core->input_move(100, 112);
  core->input_button(false, 100, 112);
  int16_t w, h;
  xol_rubber_box(110, 110, 6, 6, &w, &h);
  // The pointer gives 100 - 110 = -10 and 112 - 110 = 2; both are raised to the 6 asked for.
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 6);
}

TEST_F(Modal, EffectsAreInstantWithoutAnimation) {
  int64_t before = clock.now_us();
  std::vector<uint8_t> screen = pixels();
  xol_effect_grow(16, 0, 32, 16, 100, 100, 200, 100);
  xol_effect_shrink(16, 0, 32, 16, 100, 100, 200, 100);
  EXPECT_EQ(clock.now_us(), before);
  EXPECT_EQ(pixels(), screen);
}

class AnimatedEffects : public EnvTest {
 protected:
  // A default configuration in place of the one EnvTest gives, under which the effects take no
  // time.
  env_config config() const override { return {}; }
};

TEST_F(AnimatedEffects, DrawOutlinesOverTimeAndPutTheScreenBack) {
  const env_screen& s = core->screen();
  std::vector<uint8_t> before(s.pixels(), s.pixels() + s.width() * s.height());
  int64_t t0 = clock.now_us();
  int presents = frontend.presents;
  xol_effect_grow(16, 0, 32, 16, 100, 100, 200, 100);
  EXPECT_GT(clock.now_us(), t0);
  EXPECT_GT(frontend.presents, presents + 3);
  EXPECT_EQ(std::vector<uint8_t>(s.pixels(), s.pixels() + s.width() * s.height()), before);
}

}  // namespace
