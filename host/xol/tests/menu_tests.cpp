// The menu bar: desk entries, "Close Accessories", "Quit" and "Print File...", chosen by
// clicking as a person would.
#include <cstring>

#include "host/xol/env_font.h"
#include "host/xol/env_text.h"
#include "host/xol/tests/env_fixture.h"
#include "host/xol/tests/fake_files.h"
#include "platform/abi/far.h"

namespace {

class Menus : public EnvTest {
 protected:
  void SetUp() override {
    EnvTest::SetUp();
    calc = xol_desk_entry(ap, "  Calculator");
    clock_id = xol_desk_entry(ap, "  Clock");
  }
  std::vector<uint8_t> pixels() const {
    const env_screen& s = core->screen();
    return {s.pixels(), s.pixels() + static_cast<size_t>(s.width()) * s.height()};
  }
  int16_t calc = 0, clock_id = 0;
};

TEST_F(Menus, TheDeskMenuComesFirstWithItsEntriesThenTheDesktopsMenu) {
  std::vector<env_menu_info> ms = core->menus();
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[0].entries, (std::vector<std::string>{"  Calculator", "  Clock"}));
  ASSERT_EQ(ms[1].entries.size(), 4u);
  EXPECT_EQ(ms[1].entries[0].find("Print File..."), 2u);
  EXPECT_EQ(ms[1].entries[1].find("Close Accessories"), 2u);
  EXPECT_EQ(ms[1].entries[2].find("Keys..."), 2u);
  EXPECT_EQ(ms[1].entries[3].find("Quit"), 2u);
  EXPECT_LT(ms[0].title_rect.right(), ms[1].title_rect.x + 1);
  EXPECT_NE(calc, clock_id);
}

TEST_F(Menus, ChoosingADeskEntrySendsItsMenuId) {
  EXPECT_TRUE(core->choose_menu("Clock"));
  std::vector<env_message> ms = messages();
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(ms[0][0], msg_desk_entry);
  EXPECT_EQ(ms[0][4], clock_id);
  EXPECT_TRUE(core->choose_menu("   Calculator "));
  EXPECT_EQ(messages().at(0)[4], calc);
  EXPECT_FALSE(core->choose_menu("Calc"));
}

TEST_F(Menus, AMenuOpenedAndLeftPutsTheScreenBack) {
  messages();
  std::vector<uint8_t> before = pixels();
  env_rect t = core->menus()[0].title_rect;
  core->feed_click(t.x + 4, t.y + 4);
  frontend.steps = {[&](env_core& c) {
    EXPECT_NE(pixels(), before);  // the menu is showing
    c.feed_click(600, 300);
  }};
  EXPECT_EQ(wait_event(0x33, 0).events, xol_ev_timer);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(pixels(), before);
}

TEST_F(Menus, CloseAccessoriesRemovesTheWindowsThenSends41ForEachEntry) {
  int16_t a = open_window(100, 100, 100, 50);
  int16_t b = open_window(300, 100, 100, 50);
  messages();
  EXPECT_TRUE(core->choose_menu("Close Accessories"));
  std::vector<env_message> ms = messages();
  EXPECT_TRUE(core->windows().empty());
  int16_t x, y, w, h;
  EXPECT_EQ(xol_win_get(a, xol_wf_work, &x, &y, &w, &h), 0);
  EXPECT_EQ(xol_win_get(b, xol_wf_work, &x, &y, &w, &h), 0);
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[0][0], msg_accessories_gone);
  EXPECT_EQ(ms[0][4], calc);
  EXPECT_EQ(ms[1][4], clock_id);
}

// The right end of the menu bar shows what its source says, asked again within half a
// second of the clock while the accessory waits; a text too long for the room is cut.
TEST_F(Menus, TheRightEndShowsTheStatusAndFollowsItsChanges) {
  std::string said = "Printer: Office";
  int asked = 0;
  std::vector<uint8_t> blank = pixels();
  core->set_status_source([&] {
    asked++;
    return said;
  });
  EXPECT_EQ(core->status(), "Printer: Office");
  const env_screen& s = core->screen();
  auto ink = [&] {
    long dark = 0;
    for (int y = 0; y < 19; y++)
      for (int x = s.width() / 2; x < s.width(); x++)
        dark += s.pixels()[y * s.width() + x] != s.white();
    return dark;
  };
  long office = ink();
  EXPECT_GT(office, 0);
  said = "Printer: Office - off line: the queue is stopped (paused)";
  clock.advance_us(env_core::status_check_us - 1);
  wait_event(0x20, 0);
  EXPECT_EQ(core->status(), "Printer: Office") << "not asked again yet";
  clock.advance_us(1);
  wait_event(0x20, 0);
  EXPECT_EQ(core->status(), said);
  EXPECT_GT(ink(), office);
  said = std::string(200, 'x');
  core->refresh_status();
  std::string shown = core->status();
  EXPECT_LT(shown.size(), 70u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  std::vector<env_menu_info> ms = core->menus();
  env_rect room{ms.back().title_rect.right() + 16, 0, 0, 0};
  for (int x = 0; x < room.x; x++)
    EXPECT_EQ(s.pixels()[8 * s.width() + x], blank[8 * s.width() + x]) << x;
  EXPECT_GT(asked, 2);
}

// F10 opens the menu bar; the arrows, Return, Space and Escape work it. The keys typed
// while it is open are its own: none reaches the accessory, and the screen comes back. With
// the keyboard pointer on, the menu F10 opens takes the arrows, Return and Escape all the
// same; the pointer stays where it is, on.
TEST_F(Menus, TheKeyboardWorksTheMenus) {
  constexpr uint16_t f10 = 0x4400, up = 0x4800, down = 0x5000, left = 0x4B00, right = 0x4D00;
  constexpr uint16_t ret = 0x1C0D, space = 0x3920, esc = 0x011B, five = 0x0635, f9 = 0x4300;
  struct keys_case {
    std::vector<uint16_t> keys;
    std::vector<int16_t> sent;  // message type and menu id of each message that follows
  };
  const keys_case cases[] = {
      {{f10, ret}, {msg_desk_entry, calc}},  // the first entry shows highlighted
      {{f10, down, ret}, {msg_desk_entry, clock_id}},
      {{f10, up, space}, {msg_desk_entry, clock_id}},
      {{f10, down, down, ret}, {msg_desk_entry, calc}},  // round from the last
      {{f10, left, left, ret}, {msg_desk_entry, calc}},  // round by the File menu
      {{f10, right, down, ret}, {msg_accessories_gone, calc, msg_accessories_gone, clock_id}},
      {{f10, down, esc}, {}},
      {{f10, down, f10}, {}},
      {{f10, five, ret}, {msg_desk_entry, calc}},  // a key it does not use changes nothing
  };
  messages();
  const std::vector<uint8_t> before = pixels();
  for (bool pointer : {false, true}) {
    if (pointer) {
      core->input_move(300, 200);
      core->input_key(f9);
    }
    const env_point at = frontend.key_at;
    for (const keys_case& c : cases) {
      SCOPED_TRACE(testing::PrintToString(c.keys) + (pointer ? " with the pointer on" : ""));
      for (uint16_t k : c.keys) core->input_key(k);
      std::vector<int16_t> sent;
      for (const env_message& m : messages()) {
        sent.push_back(m[0]);
        sent.push_back(m[4]);
      }
      // Space is still the pointer's click: off the menu, it closes the menu.
      const bool clicked = pointer && c.keys.back() == space;
      EXPECT_EQ(sent, clicked ? std::vector<int16_t>{} : c.sent);
      EXPECT_EQ(wait_event(xol_ev_key | xol_ev_timer, 0).events, xol_ev_timer)
          << "no key reached the accessory";
      EXPECT_EQ(pixels(), before);
      EXPECT_EQ(core->key_pointer_on(), pointer);
      EXPECT_EQ(frontend.key_at, at) << "the pointer stayed";
    }
  }
  core->input_key(f9);
  // A menu a press opened shows no entry highlighted: Return chooses nothing there.
  env_rect t = core->menus()[env_menu_desk].title_rect;
  core->feed_click(t.x + 4, t.y + 4);
  frontend.steps = {[&](env_core& c) {
    c.input_key(ret);
    c.input_key(esc);
  }};
  EXPECT_EQ(wait_event(xol_ev_key | xol_ev_timer, 0).events, xol_ev_timer);
  EXPECT_TRUE(messages().empty()) << "Return in a menu opened by a press";
  EXPECT_EQ(pixels(), before);
  // With the menu closed, keys are the accessory's again.
  core->input_key(five);
  event_result r = wait_event(xol_ev_key | xol_ev_timer, 0);
  EXPECT_TRUE(r.events & xol_ev_key);
  EXPECT_EQ(static_cast<uint16_t>(r.key), five);
}

// Ctrl+Q takes File > Quit's path: the same question first, and the same quit.
TEST_F(Menus, CtrlQQuitsAsFileQuitDoes) {
  int quits = 0;
  std::string question = "[2][1 file is still waiting to print.][Quit|Cancel]";
  core->set_quit_handler([&] { quits++; });
  core->set_quit_question([&] { return question; });
  bool asked = false;
  frontend.steps = {[&](env_core& c) {
    asked = !c.dialog_objects().empty();
    c.input_key(0x1C0D);  // Cancel
  }};
  core->input_key(0x1011, 4);
  messages();
  EXPECT_TRUE(asked);
  EXPECT_EQ(quits, 0);
  EXPECT_FALSE(core->quit_requested());
  question.clear();
  core->input_key(0x1011, 4);
  messages();
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(core->quit_chosen()) << "a quit the person chose, as File > Quit is";
  EXPECT_EQ(wait_event(xol_ev_key | xol_ev_timer, 0).events, xol_ev_timer);
}

// File > Keys... lists the tools' keys as the program gives them, then the desktop's own; OK,
// Return or Escape puts the screen back.
TEST_F(Menus, KeysListsTheToolsKeysThenTheDesktops) {
  core->set_tool_keys({"Calculator", "  0 to 9      digits"});
  messages();
  const std::vector<uint8_t> before = pixels();
  for (uint16_t leave : {uint16_t{0x011B}, uint16_t{0x1C0D}, uint16_t{0}}) {
    std::vector<std::string> texts;
    frontend.steps = {[&](env_core& c) {
      for (const env_dialog_object& o : c.dialog_objects())
        if (!o.text.empty()) texts.push_back(o.text);
      if (leave != 0) {
        c.input_key(leave);
        return;
      }
      for (const env_dialog_object& o : c.dialog_objects())
        if (o.text == "OK") c.feed_click(o.rect.x + o.rect.w / 2, o.rect.y + o.rect.h / 2);
    }};
    EXPECT_TRUE(core->choose_menu("Keys..."));
    messages();
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], "Calculator");
    EXPECT_EQ(texts[1], "  0 to 9      digits");
    EXPECT_EQ(texts[2], "Desktop");
    EXPECT_EQ(texts.back(), "OK");
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.end() - 1), core->keys_lines());
    EXPECT_TRUE(core->dialog_objects().empty());
    EXPECT_EQ(pixels(), before) << "left with " << leave;
  }
}

// However long the tools' list, the dialog keeps to the desk below the menu bar, and every
// line of a list that fits there shows whole, none over another: a heading and its lines stay in
// one column, the columns side by side. A list too long for the screen is cut, never drawn off it.
TEST_F(Menus, KeysShowsEveryLineWholeInColumnsWithinTheScreen) {
  struct list_case {
    int groups, lines, chars;  // groups of a heading and lines of that many characters
    bool fits;
  };
  const list_case cases[] = {{1, 1, 20, true},   {2, 8, 34, true}, {3, 4, 30, true},
                             {1, 18, 20, true},   // a group as tall as a whole column
                             {1, 30, 20, false},  // taller: it goes on at the top of the next
                             {6, 12, 30, false}};
  const env_rect desk = env_desk_area(core->screen());
  for (const list_case& lc : cases) {
    std::vector<std::string> tools;
    for (int g = 0; g < lc.groups; g++) {
      tools.push_back("Tool " + std::to_string(g));
      for (int l = 0; l < lc.lines; l++) {
        std::string line = "  key " + std::to_string(g) + "." + std::to_string(l);
        tools.push_back(line + std::string(static_cast<size_t>(lc.chars) - line.size(), '='));
      }
    }
    core->set_tool_keys(tools);
    std::vector<env_dialog_object> shown;
    env_rect box;
    frontend.steps = {[&](env_core& c) {
      box = c.overlays().at(0).area;
      shown = c.dialog_objects();
      c.input_key(0x011B);
    }};
    EXPECT_TRUE(core->choose_menu("Keys..."));
    messages();
    const std::string what = std::to_string(lc.groups) + " groups of " + std::to_string(lc.lines);
    EXPECT_TRUE(desk.contains(box.x, box.y) && desk.contains(box.right() - 1, box.bottom() - 1))
        << what;
    std::vector<env_dialog_object> lines;
    for (const env_dialog_object& o : shown)
      if (o.type == obj_text) lines.push_back(o);
    for (size_t i = 0; i < lines.size(); i++) {
      const env_rect& r = lines[i].rect;
      EXPECT_EQ(r.w, static_cast<int>(lines[i].text.size()) * env_font_w) << lines[i].text;
      EXPECT_TRUE(box.contains(r.x, r.y) && box.contains(r.right() - 1, r.bottom() - 1))
          << what << ": " << lines[i].text;
      for (size_t j = 0; j < i; j++)
        EXPECT_TRUE(env_intersect(r, lines[j].rect).empty())
            << lines[i].text << " over " << lines[j].text;
      // A line under a heading shows in the heading's column, below it.
      if (i > 0 && lines[i].text[0] == ' ' && lc.lines < 20) {
        EXPECT_EQ(r.x, lines[i - 1].rect.x) << what << ": " << lines[i].text;
        EXPECT_EQ(r.y, lines[i - 1].rect.bottom()) << what << ": " << lines[i].text;
      }
      // Else the line is the next one down its column, or the first of the next column.
      if (i > 0 && r.y != lines[i - 1].rect.bottom()) {
        EXPECT_EQ(r.y, lines[0].rect.y) << what << ": " << lines[i].text;
        EXPECT_GT(r.x, lines[i - 1].rect.x) << what << ": " << lines[i].text;
      }
    }
    if (!lc.fits) continue;
    std::vector<std::string> texts;
    for (const env_dialog_object& o : lines) texts.push_back(o.text);
    EXPECT_EQ(texts, core->keys_lines()) << what << ": every line, whole, in order";
  }
}

// Every dialog, the tallest each can be, lies on the desk: below the menu bar, its frame and
// shadow wholly on the screen, and never over the menu bar's titles.
TEST_F(Menus, EveryDialogLiesBelowTheMenuBarWhollyOnTheScreen) {
  fake_files files;
  for (int i = 0; i < 30; i++) files.add("C:\\", "F" + std::to_string(i) + ".TXT", false);
  core->set_files(&files);
  std::vector<std::string> tools(40, "  key    what it does");
  core->set_tool_keys(tools);
  const std::vector<std::string> many(30, "a line");
  struct dialog_case {
    const char* what;
    std::function<void()> open;
    uint16_t leave;
  };
  char path[68] = "C:\\*.*";
  char name[14] = "";
  int16_t confirmed = 0;
  const dialog_case cases[] = {
      {"alert", [] { xol_alert(1, "[3][1|2|3|4|5][Yes|No|Maybe]"); }, 0x1C0D},
      {"picker", [&] { xol_pick_file(path, name, &confirmed); }, 0x011B},
      {"list", [&] { core->choose_from_list("Print on:", many, 0); }, 0x011B},
      {"keys", [&] { core->choose_menu("Keys..."); }, 0x011B},
  };
  const env_rect desk = env_desk_area(core->screen());
  const env_rect bar = core->menus().at(1).title_rect;
  for (const dialog_case& dc : cases) {
    std::vector<env_overlay> shown;
    frontend.steps = {[&](env_core& c) {
      shown = c.overlays();
      c.input_key(dc.leave);
    }};
    dc.open();
    messages();
    ASSERT_EQ(shown.size(), 1u) << dc.what;
    const env_rect box = shown[0].area;
    EXPECT_TRUE(desk.contains(box.x, box.y) && desk.contains(box.right() - 1, box.bottom() - 1))
        << dc.what << " at " << box.x << "," << box.y << " " << box.w << "x" << box.h;
    EXPECT_TRUE(env_intersect(box, bar).empty()) << dc.what;
    EXPECT_TRUE(core->dialog_objects().empty()) << dc.what;
  }
}

TEST_F(Menus, QuitCallsTheQuitHandler) {
  int quits = 0;
  core->set_quit_handler([&] { quits++; });
  EXPECT_TRUE(core->choose_menu("Quit"));
  messages();
  EXPECT_EQ(quits, 1);
}

// A person's quit (File > Quit, the window closed, Ctrl-C) shows the question when it says
// anything, with Cancel the default; a quit that just ends (a script done, SIGTERM) does not.
TEST_F(Menus, APersonsQuitIsAskedAboutWithCancelTheDefault) {
  int quits = 0;
  std::string question =
      "[2][2 files are still waiting to print.|If you quit now, they are "
      "not printed.][Quit|Cancel]";
  core->set_quit_handler([&] { quits++; });
  core->set_quit_question([&] { return question; });
  std::vector<std::string> seen;
  auto texts = [&](env_core& c) {
    std::string all;
    for (const env_dialog_object& o : c.dialog_objects())
      if (!o.text.empty()) all += o.text + "|";
    seen.push_back(all);
  };
  auto click = [](env_core& c, const std::string& text) {
    for (const env_dialog_object& o : c.dialog_objects())
      if (o.text == text) c.feed_click(o.rect.x + o.rect.w / 2, o.rect.y + o.rect.h / 2);
  };
  frontend.steps = {[&](env_core& c) {
    texts(c);
    c.input_key(0x1C0D);  // Return: Cancel
  }};
  EXPECT_TRUE(core->choose_menu("Quit"));
  messages();
  EXPECT_EQ(quits, 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0],
            "2 files are still waiting to print.|If you quit now, they are not "
            "printed.|Quit|Cancel|");
  EXPECT_TRUE(core->dialog_objects().empty()) << "the alert is gone";

  frontend.steps = {[&](env_core& c) { click(c, "Quit"); }};
  core->input_quit_asking();  // the window closed
  messages();
  EXPECT_EQ(quits, 1);

  core->input_quit();  // SIGTERM: no question
  messages();
  EXPECT_EQ(quits, 2);
  question.clear();  // nothing waits: no question either
  EXPECT_TRUE(core->choose_menu("Quit"));
  messages();
  EXPECT_EQ(quits, 3);
}

// "Printer..." shows in the File menu once a chooser is set; the list it shows is worked
// with the keys (Up, Down, Return, Escape) and the mouse (a click marks, a second chooses).
TEST_F(Menus, ThePrinterEntryAndItsListWithKeysAndMouse) {
  EXPECT_FALSE(core->choose_menu("Printer..."));
  std::vector<int> chosen;
  const std::vector<std::string> lines = {"Office - ready (default)", "Back - stopped",
                                          "File - /tmp/p.out"};
  core->set_printer_chooser(
      [&] { chosen.push_back(core->choose_from_list("Print on:", lines, 0)); });
  std::vector<env_menu_info> ms = core->menus();
  ASSERT_EQ(ms[1].entries.size(), 5u);
  EXPECT_EQ(env_trim(ms[1].entries[2]), "Printer...");
  EXPECT_EQ(env_trim(ms[1].entries[3]), "Keys...");
  EXPECT_EQ(env_trim(ms[1].entries[4]), "Quit") << "Quit stays last";
  auto marked = [](env_core& c) {
    for (const env_dialog_object& o : c.dialog_objects())
      if (o.state & state_selected) return o.text;
    return std::string();
  };
  auto click = [](env_core& c, const std::string& text) {
    for (const env_dialog_object& o : c.dialog_objects())
      if (o.text == text) c.feed_click(o.rect.x + o.rect.w / 2, o.rect.y + o.rect.h / 2);
  };
  std::vector<std::string> seen;
  frontend.steps = {
      [&](env_core& c) {
        seen.push_back(marked(c));
        for (uint16_t k : {0x5000, 0x5000, 0x5000, 0x4800}) c.input_key(k);  // past the end
      },
      [&](env_core& c) {
        seen.push_back(marked(c));
        c.input_key(0x1C0D);
      },
  };
  EXPECT_TRUE(core->choose_menu("Printer..."));
  messages();
  frontend.steps = {[&](env_core& c) { c.input_key(0x011B); }};
  EXPECT_TRUE(core->choose_menu("Printer..."));
  messages();
  frontend.steps = {[&](env_core& c) { click(c, "File - /tmp/p.out"); },
                    [&](env_core& c) {
                      seen.push_back(marked(c));
                      click(c, "File - /tmp/p.out");
                    }};
  EXPECT_TRUE(core->choose_menu("Printer..."));
  messages();
  EXPECT_EQ(seen, (std::vector<std::string>{"Office - ready (default)", "Back - stopped",
                                            "File - /tmp/p.out"}));
  EXPECT_EQ(chosen, (std::vector<int>{1, -1, 2}));
  EXPECT_TRUE(core->dialog_objects().empty());
}

TEST_F(Menus, PrintFileSendsMessage100FromTheDesktopAndAwaitsTheReply) {
  fake_files files;
  files.add("C:\\", "MEMO.TXT", false);
  core->set_files(&files);
  EXPECT_TRUE(core->choose_menu("Print File..."));
  frontend.steps = {[](env_core& c) {
    for (const env_dialog_object& o : c.dialog_objects()) {
      if (o.text == "MEMO.TXT") c.feed_click(o.rect.x + 2, o.rect.y + 2);
    }
    c.input_key(0x1C0D);
  }};
  event_result r = wait_event(0x33, 0);
  ASSERT_TRUE(r.events & xol_ev_message);
  EXPECT_EQ(r.message[0], msg_print_file);
  EXPECT_EQ(r.message[1], env_desktop_app);
  EXPECT_EQ(r.message[3], 11);
  EXPECT_EQ(r.message[6], 1);
  EXPECT_EQ(r.message[7], 0);
  uint32_t readable = 0;
  const char* name = static_cast<const char*>(far_resolve(
      static_cast<uint16_t>(r.message[5]), static_cast<uint16_t>(r.message[4]), &readable));
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "C:\\MEMO.TXT");
  EXPECT_EQ(core->print_requests_awaiting(), 1);
  int16_t reply[8] = {msg_print_reply, ap, 0, 0, 0, 0, 0, 0};
  xol_send(r.message[1], 16, reply);
  EXPECT_EQ(core->print_requests_awaiting(), 0);
  EXPECT_TRUE(core->dialog_objects().empty());
}

TEST_F(Menus, DeskEntriesHaveALimitAndAnOwner) {
  EXPECT_EQ(xol_desk_entry(42, "  Nobody"), -1);
  for (int i = 2; i < env_max_desk_entries; i++) EXPECT_GT(xol_desk_entry(ap, "  More"), 0);
  EXPECT_EQ(xol_desk_entry(ap, "  One too many"), -1);
  EXPECT_EQ(xol_desk_entry(ap, nullptr), -1);
}

}  // namespace
