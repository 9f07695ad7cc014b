// The keyboard pointer (F9) and the window keys (F6, Ctrl+W): keys that do what the mouse
// does, through the same raw input.
#include "host/xol/tests/env_fixture.h"
#include "host/xol/tests/fake_files.h"

namespace {

constexpr uint16_t f9 = 0x4300, f6 = 0x4000, up = 0x4800, down = 0x5000, left = 0x4B00,
                   right = 0x4D00, space = 0x3920, enter = 0x1C0D, escape = 0x011B, d = 0x2064,
                   ctrl_w = 0x1117;
constexpr uint16_t shift = 2, ctrl = 4;

class KeyPointer : public EnvTest {
 protected:
  // The keyboard pointer on, then arrows to the cell that holds (x, y).
  void keys_to(int x, int y) {
    if (!core->key_pointer_on()) core->input_key(f9);
    while (frontend.key_at.x / 8 < x / 8) core->input_key(right);
    while (frontend.key_at.x / 8 > x / 8) core->input_key(left);
    while (frontend.key_at.y / 16 < y / 16) core->input_key(down);
    while (frontend.key_at.y / 16 > y / 16) core->input_key(up);
  }
  // Every message that the raw input queued so far brings, with any the wait itself gives.
  std::vector<env_message> all_messages() {
    std::vector<env_message> ms;
    event_result r = wait_event(0x33, 0);
    if (r.events & xol_ev_message) ms.push_back(r.message);
    for (const env_message& m : messages()) ms.push_back(m);
    return ms;
  }
};

TEST_F(KeyPointer, ArrowsMoveByCellsAndStopAtTheScreensEdges) {
  core->input_move(100, 100);
  core->input_key(f9);
  EXPECT_TRUE(frontend.key_on);
  // To the middle of the cell it was in.
  EXPECT_EQ(frontend.key_at, (env_point{100 / 8 * 8 + 4, 100 / 16 * 16 + 8}));
  struct step {
    uint16_t key, shift;
    env_point at;
  };
  const step steps[] = {
      {right, 0, {108, 104}}, {down, 0, {108, 120}},  {left, shift, {76, 120}},
      {up, shift, {76, 56}},  {up, shift, {76, 8}},  // the top row, not beyond
      {left, shift, {44, 8}}, {left, shift, {12, 8}}, {left, shift, {4, 8}},
      {left, 0, {4, 8}},  // the left edge
  };
  for (const step& s : steps) {
    core->input_key(s.key, s.shift);
    EXPECT_EQ(frontend.key_at, s.at) << std::hex << s.key << " shift " << s.shift;
  }
  for (int i = 0; i < 100; i++) core->input_key(right, shift);
  for (int i = 0; i < 30; i++) core->input_key(down);
  EXPECT_EQ(frontend.key_at, (env_point{636, 392}));  // the bottom right cell
  // The environment's pointer went there too, once the input is taken; the arrows reached
  // no one as keys.
  event_result r = wait_event(0x33, 0);
  EXPECT_FALSE(r.events & xol_ev_key);
  EXPECT_EQ(core->pointer_position(), (env_point{636, 392}));
  core->input_key(escape);
  EXPECT_FALSE(frontend.key_on);
  EXPECT_FALSE(core->key_pointer_on());
  // Off, the arrows and Escape are keys again.
  core->input_key(up);
  r = wait_event(0x33, 0);
  EXPECT_EQ(r.events & xol_ev_key, xol_ev_key);
  EXPECT_EQ(static_cast<uint16_t>(r.key), up);
}

// Space or Return at the pointer gives the accessory exactly what a mouse click there gives;
// other keys are typed as usual while it is on, and Control keeps its keys.
TEST_F(KeyPointer, AClickByKeysIsTheMouseClickThere) {
  int16_t h = open_window(100, 100, 200, 120);
  messages();
  const env_point at{150 / 8 * 8 + 4, 160 / 16 * 16 + 8};
  core->feed_click(at.x, at.y);
  event_result by_mouse = wait_event(0x33, 0);
  wait_event(0x33, 0);  // the release
  for (uint16_t click : {space, enter}) {
    keys_to(at.x, at.y);
    core->input_key(click);
    event_result by_keys = wait_event(0x33, 0);
    EXPECT_EQ(by_keys.events, by_mouse.events) << std::hex << click;
    EXPECT_EQ((env_point{by_keys.x, by_keys.y}), at);
    EXPECT_EQ(by_keys.buttons, by_mouse.buttons);
    EXPECT_EQ(by_keys.clicks, by_mouse.clicks);
    EXPECT_EQ(core->raw_input_pending(), 1u);  // the release, as after the mouse's press
    wait_event(0x33, 0);
  }
  core->input_key(0x0635);  // '5'
  core->input_key(0x2E03, ctrl);
  event_result typed = wait_event(0x33, 0);
  EXPECT_EQ(static_cast<uint16_t>(typed.key), 0x0635);
  EXPECT_TRUE(core->key_pointer_on());
  EXPECT_EQ(core->top_window(), h);
}

// The frames answer a click by keys as they answer the mouse: a window below is topped, the
// close box closes, and D held on the title bar drags the window.
TEST_F(KeyPointer, ClicksOnFramesAndADragByKeys) {
  int16_t a = open_window(100, 100, 200, 120);
  int16_t b = open_window(200, 150, 200, 120);
  messages();
  keys_to(110, 110);
  core->input_key(space);
  std::vector<env_message> ms = all_messages();
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(ms[0][0], msg_topped);
  EXPECT_EQ(ms[0][3], a);

  env_point box = core->close_box_point(b);
  keys_to(box.x, box.y);
  core->input_key(enter);
  ms = all_messages();
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(ms[0][0], msg_closed);
  EXPECT_EQ(ms[0][3], b);

  const env_rect outer = outer_area(b);
  env_point title = core->title_point(b);
  keys_to(title.x + 24, title.y);
  const env_point from = frontend.key_at;
  core->input_key(d);
  EXPECT_TRUE(core->key_pointer_holding());
  for (int i = 0; i < 3; i++) core->input_key(right);
  core->input_key(down, shift);
  core->input_key(d);
  EXPECT_FALSE(core->key_pointer_holding());
  ms = of_type(all_messages(), msg_moved);
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(ms[0][3], b);
  EXPECT_EQ((env_rect{ms[0][4], ms[0][5], ms[0][6], ms[0][7]}),
            (env_rect{outer.x + frontend.key_at.x - from.x, outer.y + frontend.key_at.y - from.y,
                      outer.w, outer.h}));
  EXPECT_EQ(frontend.key_at, (env_point{from.x + 24, from.y + 64}));
}

// Escape while D holds the button lets it go where the pointer is: the drag ends there.
TEST_F(KeyPointer, TurningItOffLetsTheButtonGo) {
  int16_t h = open_window(100, 100, 200, 120);
  messages();
  env_point title = core->title_point(h);
  keys_to(title.x, title.y);
  core->input_key(d);
  core->input_key(right, shift);
  core->input_key(escape);
  EXPECT_FALSE(core->key_pointer_holding());
  std::vector<env_message> moved = of_type(all_messages(), msg_moved);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0][4], outer_area(h).x + 32);
}

// A dialog takes the keys: the pointer goes off as it opens, so Return chooses the alert's
// default and a name typed in the picker (a D in it too) is the name; F9 there turns the
// pointer on, and its clicks press the dialog's buttons. As each dialog goes, the pointer
// is back where it was.
TEST_F(KeyPointer, ADialogTakesTheKeysAndThePointerComesBackAfter) {
  fake_files files;
  files.add("C:\\", "DATA.TXT", false);
  core->set_files(&files);
  keys_to(300, 300);
  const env_point at = frontend.key_at;
  std::vector<bool> on_inside;
  bool left_open = false;
  frontend.steps = {[&](env_core& c) {
                      on_inside.push_back(frontend.key_on || c.key_pointer_on());
                      c.input_key(enter);
                    },
                    [&](env_core&) { left_open = true; }};
  EXPECT_EQ(xol_alert(2, "[1][Sure?][Yes|No]"), 2);
  EXPECT_FALSE(left_open) << "Return chose the default";
  frontend.steps.clear();
  EXPECT_TRUE(frontend.key_on);
  EXPECT_EQ(frontend.key_at, at);

  char path[68] = "C:\\*.*";
  char name[14] = "";
  int16_t confirmed = -1;
  frontend.steps = {[&](env_core& c) {
    on_inside.push_back(frontend.key_on || c.key_pointer_on());
    for (char k : std::string("data.txt")) c.input_key(static_cast<uint16_t>(k));
    c.input_key(enter);
  }};
  xol_pick_file(path, name, &confirmed);
  EXPECT_EQ(confirmed, 1);
  EXPECT_STREQ(name, "DATA.TXT");
  EXPECT_EQ(on_inside, (std::vector<bool>{false, false}));
  EXPECT_TRUE(core->key_pointer_on());
  EXPECT_EQ(frontend.key_at, at);

  frontend.steps = {[&](env_core& c) {
    c.input_key(f9);
    on_inside.push_back(c.key_pointer_on());
    for (const env_dialog_object& o : c.dialog_objects())
      if (o.text == "Yes") keys_to(o.rect.x + o.rect.w / 2, o.rect.y + o.rect.h / 2);
    c.input_key(space);
  }};
  EXPECT_EQ(xol_alert(2, "[1][Sure?][Yes|No]"), 1) << "the pointer's click chose Yes";
  EXPECT_TRUE(on_inside.back()) << "F9 turned it on inside";
  EXPECT_TRUE(core->key_pointer_on());
}

// F6 tops the window at the back, so that pressing it again and again goes round them all
// as the accessory tops them; Shift+F6 the one just behind. Ctrl+W closes the top window as
// its close box does. None of them reaches the accessory as a key.
TEST_F(KeyPointer, WindowKeysTopAndClose) {
  int16_t a = open_window(100, 100, 200, 120);
  int16_t b = open_window(150, 130, 200, 120);
  int16_t c = open_window(200, 160, 200, 120);
  messages();
  struct row {
    uint16_t key, shift;
    int16_t type, handle;
  };
  const row rows[] = {
      {f6, 0, msg_topped, a}, {f6, shift, msg_topped, b}, {ctrl_w, ctrl, msg_closed, c}};
  for (const row& r : rows) {
    core->input_key(r.key, r.shift);
    event_result e = wait_event(0x33, 0);
    EXPECT_FALSE(e.events & xol_ev_key);
    std::vector<env_message> ms;
    if (e.events & xol_ev_message) ms.push_back(e.message);
    for (const env_message& m : messages()) ms.push_back(m);
    ASSERT_EQ(ms.size(), 1u) << std::hex << r.key;
    EXPECT_EQ(ms[0][0], r.type);
    EXPECT_EQ(ms[0][3], r.handle);
  }
  // Topped as the accessory would on message 21: the next F6 brings the next at the back.
  xol_win_set(a, 10, 0, 0, 0, 0);
  messages();
  core->input_key(f6);
  std::vector<env_message> ms = all_messages();
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(ms[0][3], b);
  // One window: nothing to bring; a window without a close box stays.
  xol_win_delete(b);
  xol_win_delete(c);
  messages();
  core->input_key(f6);
  EXPECT_TRUE(all_messages().empty());
  int16_t bare = xol_win_create(xol_kind_title, 300, 200, 100, 80);
  xol_win_open(bare, 300, 200, 100, 80);
  messages();
  core->input_key(ctrl_w, ctrl);
  EXPECT_TRUE(all_messages().empty());
}

}  // namespace
