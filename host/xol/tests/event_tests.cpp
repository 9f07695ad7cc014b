// The event wait, the presses the accessory hears of, and the messages a click sends.
#include <algorithm>
#include <thread>

#include "host/xol/tests/env_fixture.h"
#include "platform/abi/far.h"

namespace {

class Events : public EnvTest {};

TEST_F(Events, TimerOfZeroReturnsAtOnce) {
  int64_t before = clock.now_us();
  EXPECT_EQ(wait_event(0x33, 0).events, xol_ev_timer);
  EXPECT_EQ(clock.now_us(), before);
}

TEST_F(Events, TimerWaitsOnTheClockThroughTheFrontEnd) {
  // The virtual clock stands still unless moved, so the step itself lets the 1500 ms pass, as
  // 1500000 us.
  frontend.steps.push_back(
      [](env_core& c) { static_cast<virtual_clock&>(c.clock()).advance_us(1500000); });
  int64_t before = clock.now_us();
  EXPECT_EQ(wait_event(0x33, 1500).events, xol_ev_timer);
  EXPECT_EQ(frontend.last_deadline, before + 1500000);
  EXPECT_EQ(clock.now_us(), before + 1500000);
}

TEST_F(Events, KeyWordsCarryScanCodeAndCharacter) {
  core->input_key(0x1C0D, xol_shift_left);
  event_result r = wait_event();
  // A timer of 0 has already run out, so its bit comes back together with the key.
  EXPECT_EQ(r.events, xol_ev_key | xol_ev_timer);
  EXPECT_EQ(r.key, 0x1C0D);
  EXPECT_EQ(r.shift, xol_shift_left);
}

TEST_F(Events, APressInTheTopWorkAreaReachesTheAccessory) {
  open_window(100, 100, 200, 120);
  messages();
  core->feed_click(150, 160, xol_shift_right);
  // With a timer of 1000 ms and a clock that stands still, the button bit must come alone; a timer
  // of 0 would add its own bit.
  event_result r = wait_event(0x33, 1000);
  EXPECT_EQ(r.events, xol_ev_button);
  EXPECT_EQ(r.x, 150);
  EXPECT_EQ(r.y, 160);
  EXPECT_EQ(r.buttons, 1);
  EXPECT_EQ(r.shift, xol_shift_right);
  EXPECT_EQ(r.clicks, 1);
  EXPECT_EQ(core->raw_input_pending(), 1u);  // the release waits for what the accessory does
}

struct click_case {
  const char* what;
  int16_t message;  // 0: none at all
};

// Window b is opened last and lies on top, overlapping a. Clicks on a only ask for it to be
// topped, even on its close box, and this test never answers them, so b stays on top and each row
// starts from the same state.
TEST_F(Events, ClicksOnFramesAndOtherWindowsAreTheEnvironments) {
  int16_t a = open_window(100, 100, 200, 120);
  int16_t b = open_window(200, 150, 200, 120);
  messages();
  struct target {
    const char* what;
    env_point at;
    int16_t type, handle;
  };
  const target targets[] = {
      {"work area of the lower window", {110, 110}, msg_topped, a},
      {"close box of the lower window", core->close_box_point(a), msg_topped, a},
      {"title of the lower window", {150, outer_area(a).y + 5}, msg_topped, a},
      {"close box of the top window", core->close_box_point(b), msg_closed, b},
      {"the desktop", {600, 380}, 0, 0},
      {"the frame of the top window", {outer_area(b).x, 200}, 0, 0},
  };
  for (const target& t : targets) {
    SCOPED_TRACE(t.what);
    core->feed_click(t.at.x, t.at.y);
    event_result r = wait_event(0x33, 0);
    EXPECT_FALSE(r.events & xol_ev_button);
    std::vector<env_message> ms;
    // The wait that checks for a button may itself have fetched the message, so it is put in front
    // of the rest; otherwise the count below would miss it.
    if (r.events & xol_ev_message) ms.push_back(r.message);
    for (const env_message& m : messages()) ms.push_back(m);
    if (t.type == 0) {
      EXPECT_TRUE(ms.empty());
    } else {
      ASSERT_EQ(ms.size(), 1u);
      EXPECT_EQ(ms[0][0], t.type);
      EXPECT_EQ(ms[0][3], t.handle);
    }
    EXPECT_EQ(core->top_window(), b);  // only the accessory tops a window
  }
}

// The message carries the handle in word 3 and the new outer rectangle in words 4 to 7. A drag by
// 40 and 30 shifts x and y by that much and leaves the size alone.
TEST_F(Events, DraggingATitleBarSendsTheNewOuterRectangle) {
  int16_t h = open_window(100, 100, 200, 120);
  messages();
  env_rect outer = outer_area(h);
  env_point p = core->title_point(h);
  core->feed_drag(p.x, p.y, p.x + 40, p.y + 30);
  std::vector<env_message> moved = of_type(messages(), msg_moved);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0][3], h);
  EXPECT_EQ((env_rect{moved[0][4], moved[0][5], moved[0][6], moved[0][7]}),
            (env_rect{outer.x + 40, outer.y + 30, outer.w, outer.h}));
  EXPECT_EQ(outer_area(h), outer);  // moving is the accessory's answer
}

TEST_F(Events, ADragStaysBelowTheMenuBar) {
  int16_t h = open_window(100, 100, 200, 120);
  messages();
  env_point p = core->title_point(h);
  // The drag ends at y 0, which would put the title bar over the menu bar; the y sent is held at
  // the menu bar's height instead.
  core->feed_drag(p.x, p.y, p.x, 0);
  std::vector<env_message> moved = of_type(messages(), msg_moved);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0][5], env_menu_bar_h);
}

// The length given to xol_send is in bytes, so 16 is a full message of eight words. Another
// application's handler has run by the time the call returns, while a message to the accessory
// itself waits for messages(). An unknown id or a length of 0 gives 0.
TEST_F(Events, SendToItselfIsQueuedAndToAnotherAppDelivered) {
  std::vector<env_message> got;
  int16_t other = core->register_app("other", [&](const env_message& m) { got.push_back(m); });
  int16_t m[8] = {101, ap, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(xol_send(other, 16, m), 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][0], 101);
  int16_t redraw[8] = {20, ap, 0, 3, 1, 2, 3, 4};
  EXPECT_EQ(xol_send(ap, 16, redraw), 1);
  std::vector<env_message> ms = messages();
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(ms[0][3], 3);
  EXPECT_EQ(xol_send(77, 16, m), 0);
  EXPECT_EQ(xol_send(other, 0, m), 0);
  // A short message is read only as far as its length; the rest is zero.
  int16_t short_msg[2] = {55, 66};
  EXPECT_EQ(xol_send(other, 4, short_msg), 1);
  EXPECT_EQ(got.back(), (env_message{55, 66, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Events, ApplicationIdsGoRoundAndRunOut) {
  int16_t first = core->register_app("a", nullptr);
  EXPECT_GE(first, 2);
  core->unregister_app(first);
  std::vector<int16_t> ids;
  // The accessory and the desktop hold two of the places and the first id was given back, so this
  // fills the table exactly and the next registration must fail.
  for (int i = 0; i < env_max_apps - 2; i++) ids.push_back(core->register_app("many", nullptr));
  EXPECT_EQ(std::count(ids.begin(), ids.end(), -1), 0);
  EXPECT_EQ(core->register_app("one too many", nullptr), -1);
  core->unregister_app(ids[5]);
  // A freed place takes a new id, so that a late reply to the old one reaches nobody.
  int16_t again = core->register_app("again", nullptr);
  EXPECT_GE(again, 2);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), again), 0);
  core->unregister_app(env_accessory_app);  // the accessory and the desktop stay
  int16_t m[8] = {1};
  // The id still takes messages, which shows that the unregister call above had no effect on it.
  EXPECT_EQ(xol_send(env_accessory_app, 16, m), 1);
}

TEST_F(Events, PayloadIsReadableExactlyUntilTheNextWait) {
  int16_t other = core->register_app("print", nullptr);
  // The 999 in word 3 is a dummy: posting replaces it with the payload's length, 11 for this name,
  // and fills in the sender in word 1 and the far address in words 4 and 5.
  ASSERT_TRUE(core->post_message(other, {100, 0, 0, 999, 0, 0, 2, 1}, "C:\\MEMO.TXT"));
  event_result r = wait_event(0x33, 0);
  ASSERT_TRUE(r.events & xol_ev_message);
  EXPECT_EQ(r.message[0], 100);
  EXPECT_EQ(r.message[1], other);
  EXPECT_EQ(r.message[3], 11);
  EXPECT_EQ(r.message[6], 2);
  EXPECT_EQ(r.message[7], 1);
  uint32_t readable = 0;
  auto* name = static_cast<const char*>(far_resolve(
      static_cast<uint16_t>(r.message[5]), static_cast<uint16_t>(r.message[4]), &readable));
  ASSERT_NE(name, nullptr);
  // One more than the length in word 3, since the terminating zero can be read too.
  EXPECT_EQ(readable, 12u);
  EXPECT_STREQ(name, "C:\\MEMO.TXT");
  // This wait ends the payload's life, so a receiver must copy the name before it waits again;
  // afterwards the same segment no longer resolves.
  wait_event(0x33, 0);
  EXPECT_EQ(far_resolve(static_cast<uint16_t>(r.message[5]), 0, &readable), nullptr);
  EXPECT_FALSE(core->post_message(555, {100}, "X"));
}

TEST_F(Events, PostedWorkFromAnotherThreadRunsAtTheNextWaitAndWakesTheFrontEnd) {
  int16_t other = core->register_app("ipc", nullptr);
  std::thread t([&] {
    // The posted function runs inside a later wait, on the waiting thread, and not on the thread
    // that posts it. It takes the id by value because it outlives the thread's lambda.
    core->post([other](env_core& c) {
      c.post_message(other, {100, 0, 0, 0, 0, 0, 1, 0}, "A.TXT");
    });
  });
  // Joining first makes sure that the work is queued before the wait below looks for it.
  t.join();
  EXPECT_EQ(frontend.wakes, 1);
  event_result r = wait_event(0x33, 0);
  EXPECT_TRUE(r.events & xol_ev_message);
  EXPECT_EQ(r.message[0], 100);
}

TEST_F(Events, IdleHooksRunOnEveryWait) {
  int calls = 0;
  int64_t seen = -1;
  int id = core->add_idle_hook([&](int64_t now) {
    calls++;
    seen = now;
  });
  clock.advance_us(777);
  // Each wait runs the hook once, even with a timer of 0, and passes it the clock's present time.
  for (int i = 0; i < 5; i++) wait_event(0x33, 0);
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(seen, clock.now_us());
  core->remove_idle_hook(id);
  wait_event(0x33, 0);
  EXPECT_EQ(calls, 5);
}

// A hook with work due at a time of its own (printer 0's idle delivery) runs when that time
// comes, while the accessory waits for something else.
TEST_F(Events, AnIdleHookRunsWhenItFallsDueDuringALongWait) {
  const int64_t start = clock.now_us();
  int64_t due = start + 200000;
  std::vector<int64_t> ran;
  core->add_idle_hook(
      [&](int64_t now) {
        ran.push_back(now);
        // A hook has to move its own due time on once the work is done. INT64_MAX means nothing
        // more is due, which leaves the accessory's timer as the next deadline.
        if (now >= due) due = INT64_MAX;  // its work is done
      },
      [&] { return due; });
  // Each wait of the front end lasts until its deadline.
  for (int i = 0; i < 4; i++) {
    frontend.steps.push_back([this](env_core&) { clock.wait_until_us(frontend.last_deadline); });
  }
  EXPECT_EQ(wait_event(0x33, 60000).events, xol_ev_timer);
  EXPECT_EQ(clock.now_us(), start + 60000000) << "the accessory's timer is kept";
  ASSERT_EQ(ran.size(), 2u) << "at the start of the wait and when due";
  EXPECT_EQ(ran[0], start);
  EXPECT_EQ(ran[1], start + 200000);
  EXPECT_EQ(frontend.waits, 2) << "one wait to the hook's time, one to the timer";
}

// The hook sets its next time 5000 us after each run. Two steps reach a due time while only a key
// can end the wait, and two more do so while a menu is open, which gives 2 runs and then 4.
TEST_F(Events, AnIdleHookFallsDueWithNoTimerAndInAMenu) {
  int64_t due = clock.now_us() + 5000;
  int runs_when_due = 0;
  core->add_idle_hook(
      [&](int64_t now) {
        if (now >= due) {
          runs_when_due++;
          due = now + 5000;
        }
      },
      [&] { return due; });
  auto to_deadline = [this](env_core&) { clock.wait_until_us(frontend.last_deadline); };
  // No timer: the wait still ends at the hook's times, and then for the key.
  frontend.steps = {to_deadline, to_deadline, [](env_core& c) { c.input_key(0x1E61); }};
  EXPECT_EQ(wait_event(xol_ev_key).key, 0x1E61);
  EXPECT_EQ(runs_when_due, 2);
  // A menu left open waits on the front end too, and the hook keeps its times.
  env_rect t = core->menus()[0].title_rect;
  core->feed_click(t.x + 4, t.y + 4);
  // The last click lands away from the menu and closes it, so that the wait can return.
  frontend.steps = {to_deadline, to_deadline, [](env_core& c) { c.feed_click(600, 300); }};
  EXPECT_EQ(wait_event(0x33, 0).events, xol_ev_timer);
  EXPECT_EQ(runs_when_due, 4);
}

TEST_F(Events, AnIdleHookDueAtOnceIsNotSpunOn) {
  int runs = 0;
  // A due time of 0 is always in the past. Used as the deadline it would end each wait at once, so
  // the deadline must be later than now, yet still finite because the hook does want to run.
  core->add_idle_hook([&](int64_t) { runs++; }, [] { return int64_t{0}; });
  int64_t now = clock.now_us();
  frontend.steps.push_back([](env_core&) {});
  wait_event(xol_ev_key);
  EXPECT_GT(frontend.last_deadline, now);
  EXPECT_LT(frontend.last_deadline, INT64_MAX);
  EXPECT_LE(runs, 3);
}

TEST_F(Events, SpinningPollsTheFrontEndOnlyNowAndThen) {
  messages();
  wait_event(0x33, 0);
  int before = frontend.polls;
  for (int i = 0; i < 640; i++) wait_event(0x33, 0);
  // One poll for each 64 passes: 640 waits give 10, wherever in the 64 the count began.
  EXPECT_EQ(frontend.polls - before, 10);
  // Input the poll brings is taken at the next pass.
  frontend.on_poll = [](env_core& c) { c.input_key(0x1E61); };
  int16_t got = 0;
  // 70 passes leave room for the 64 until the next poll and for the pass after it, which takes the
  // key.
  for (int i = 0; i < 70 && got == 0; i++) got = wait_event(0x33, 0).key;
  EXPECT_EQ(got, 0x1E61);
}

TEST_F(Events, AScriptThatEndsIsAQuitRequest) {
  int quits = 0;
  core->set_quit_handler([&] { quits++; });
  // No steps are set, so wait() returns false. That asks to quit once, and the wait still returns
  // as if its timer had run out instead of hanging.
  EXPECT_EQ(wait_event(0x33, 60000).events, xol_ev_timer);
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(core->quit_requested());
}

TEST_F(Events, PointerFormsAndNestedHiding) {
  // Hides are counted: after two, the first show leaves the pointer hidden and the second brings
  // it back. The count stops at 0, so after one show too many a single hide still hides it.
  xol_pointer(xol_ptr_busy, nullptr);
  EXPECT_EQ(frontend.last_form, 2);
  xol_pointer(xol_ptr_hide, nullptr);
  xol_pointer(xol_ptr_hide, nullptr);
  xol_pointer(xol_ptr_show, nullptr);
  EXPECT_FALSE(core->pointer_visible());
  xol_pointer(xol_ptr_show, nullptr);
  EXPECT_TRUE(core->pointer_visible());
  xol_pointer(xol_ptr_show, nullptr);  // one show too many does not bank a hide
  xol_pointer(xol_ptr_hide, nullptr);
  EXPECT_FALSE(core->pointer_visible());
  xol_pointer(xol_ptr_show, nullptr);
  xol_pointer(xol_ptr_arrow, nullptr);
  EXPECT_EQ(frontend.last_form, 0);
  EXPECT_TRUE(frontend.last_visible);
}

TEST_F(Events, PointerStateFollowsProcessedInput) {
  core->input_move(33, 44);
  // Input is only queued when fed; the wait handles it, and until then the pointer state would not
  // show the move.
  wait_event(0x33, 0);
  int16_t x, y, b, s;
  xol_pointer_state(&x, &y, &b, &s);
  EXPECT_EQ((env_point{x, y}), (env_point{33, 44}));
  EXPECT_EQ(b, 0);
}

TEST_F(Events, WaitMsMovesTheClockOn) {
  int64_t before = clock.now_us();
  xol_wait_ms(500, 0);
  EXPECT_EQ(clock.now_us(), before + 500000);
  // The second argument is the high half of the time: 1 there is 65536 ms, or 65536000 us.
  xol_wait_ms(0, 1);
  EXPECT_EQ(clock.now_us(), before + 500000 + 65536000LL);
}

}  // namespace
