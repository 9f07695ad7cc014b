// The alert: its text's parts, malformed texts, and choosing a button by Return or a click.
#include <cstring>

#include "host/xol/env_alert_parse.h"
#include "host/xol/tests/env_fixture.h"

namespace {

// One alert text and the parts env_alert_parse must find in it. The strings are compared whole, so
// blanks inside a button's brackets count: "[  OK  ]" has to give "  OK  ".
struct parse_case {
  const char* text;
  int icon;
  std::vector<std::string> lines, buttons;
};

// Fixes what a caller gets for texts that break the form. An empty part after the last bar is
// dropped, so "[One|" gives one button. An icon number out of range becomes 0 while the rest is
// kept. Lines past the fifth and buttons past the third are left out. An empty group of lines
// still gives one empty line, but an empty group of buttons gives OK.
TEST(AlertParse, GoodAndMalformedTexts) {
  // clang-format off
  const parse_case cases[] = {
    {"[1][The Print Spooler is only able to|directly print text files.][  OK  ]", 1,
     {"The Print Spooler is only able to", "directly print text files."}, {"  OK  "}},
    {"[3][Stop][Yes|No|Maybe]",   3, {"Stop"}, {"Yes", "No", "Maybe"}},
    {"[2][Question]",              2, {"Question"}, {"OK"}},           // no buttons: OK
    {"[0][a|b][One|",              0, {"a", "b"}, {"One"}},            // unclosed, empty button
    {"[1][unclosed line",          1, {"unclosed line"}, {"OK"}},
    {"no brackets|at all",         0, {"no brackets", "at all"}, {"OK"}},
    {"[x][first][B]",              0, {"x"}, {"first"}},               // no icon number
    {"[9][icon out of range][B]",  0, {"icon out of range"}, {"B"}},
    {"",                           0, {}, {"OK"}},
    {"[1][1|2|3|4|5|6|7][A|B|C|D]", 1, {"1", "2", "3", "4", "5"}, {"A", "B", "C"}},
    {"[1][][]",                    1, {""}, {"OK"}},
  };
  // clang-format on
  for (const parse_case& c : cases) {
    SCOPED_TRACE(c.text);
    env_alert_text t = env_alert_parse(c.text);
    EXPECT_EQ(t.icon, c.icon);
    EXPECT_EQ(t.lines, c.lines);
    EXPECT_EQ(t.buttons, c.buttons);
  }
  // Null gives the same lone OK as an empty text, so the alert always has a button to leave by.
  EXPECT_EQ(env_alert_parse(nullptr).buttons, (std::vector<std::string>{"OK"}));
}

TEST(AlertParse, LongLinesAreCutAndTheTextIsNotReadPastItsEnd) {
  std::string long_line(100, 'x');
  env_alert_text t = env_alert_parse(("[1][" + long_line + "][OK]").c_str());
  ASSERT_EQ(t.lines.size(), 1u);
  // The 100 characters must be more than the limit for this to show a cut; raise the length above
  // if env_alert_line_chars ever grows to that size.
  EXPECT_EQ(t.lines[0].size(), env_alert_line_chars);
  // A buffer with no terminating zero: only its bytes are read.
  char raw[12];
  // The literal is 12 characters and a zero. Copying sizeof raw leaves the zero out, so the length
  // passed below is the only mark of the end, and it falls inside the unclosed button group.
  std::memcpy(raw, "[1][abc][OKX", sizeof raw);
  t = env_alert_parse(raw, sizeof raw);
  EXPECT_EQ(t.lines, (std::vector<std::string>{"abc"}));
  EXPECT_EQ(t.buttons, (std::vector<std::string>{"OKX"}));
}

// pixels() copies the whole screen, width times height, so that a picture taken before an alert
// can be compared with the screen after it.
class Alerts : public EnvTest {
 protected:
  std::vector<uint8_t> pixels() const {
    const env_screen& s = core->screen();
    return {s.pixels(), s.pixels() + static_cast<size_t>(s.width()) * s.height()};
  }
};

TEST_F(Alerts, ReturnChoosesTheDefaultButton) {
  // The step has to be in place before xol_alert is called: the call returns only when the alert
  // is over, and the front end runs the step while it waits.
  frontend.steps = {[](env_core& c) { c.input_key(0x1C0D); }};
  EXPECT_EQ(xol_alert(2, "[1][Sure?][Yes|No]"), 2);
}

// With the keyboard alone every button can be chosen: Tab and Right make the next button the
// default (drawn with the thickest frame), Left and Shift+Tab the one before, round the row.
TEST_F(Alerts, TabAndTheArrowsMoveTheDefaultThatReturnChooses) {
  // Buttons count from 1, in default_button and in chosen; a default_button of 0 means that the
  // alert starts without a default.
  struct move_case {
    int default_button;
    std::vector<uint16_t> keys;  // before Return
    int chosen;
  };
  // The scan code is in the high byte and the character in the low one. Shift+Tab has the scan
  // code of Tab, 0x0F, but character 0 in place of 9.
  const uint16_t tab = 0x0F09, shift_tab = 0x0F00, left = 0x4B00, right = 0x4D00;
  const move_case cases[] = {
      {2, {tab}, 1},  // Quit or Cancel, Cancel the default: Tab reaches Quit
      {1, {right}, 2},     {1, {right, right}, 1}, {1, {left}, 2},
      {2, {shift_tab}, 1}, {0, {tab}, 1},  // without a default the first becomes it
      {0, {left}, 2},
  };
  for (const move_case& m : cases) {
    std::vector<std::string> thick;
    // Two steps are needed: the keys fed by the first are handled before the front end waits
    // again, so the second sees the default where they left it. For {1, {right, right}} it goes
    // from 1 to 2 and round to 1.
    frontend.steps = {[&](env_core& c) {
                        for (uint16_t k : m.keys) c.input_key(k);
                      },
                      [&](env_core& c) {
                        for (const env_dialog_object& o : c.dialog_objects())
                          if (o.flags & flag_default) thick.push_back(o.text);
                        c.input_key(0x1C0D);
                      }};
    EXPECT_EQ(xol_alert(static_cast<int16_t>(m.default_button), "[2][Files wait][Quit|Cancel]"),
              m.chosen)
        << m.default_button << " then " << m.keys.size() << " keys";
    // Comparing the whole list also shows that exactly one object carries the default flag after
    // the move.
    EXPECT_EQ(thick, (std::vector<std::string>{m.chosen == 1 ? "Quit" : "Cancel"}));
  }
}

TEST_F(Alerts, ReturnWithoutADefaultDoesNothing) {
  // Return comes first and must leave the alert open; only the click in the second step ends it.
  // The two waits counted below show that the second step was reached.
  frontend.steps = {[](env_core& c) { c.input_key(0x1C0D); },
                    [](env_core& c) {
                      for (const env_dialog_object& o : c.dialog_objects()) {
                        if (o.text == "Yes") c.feed_click(o.rect.x + 3, o.rect.y + 3);
                      }
                    }};
  EXPECT_EQ(xol_alert(0, "[1][Sure?][Yes|No]"), 1);
  EXPECT_EQ(frontend.waits, 2);
}

TEST_F(Alerts, AClickOnAButtonChoosesItAndTheScreenComesBack) {
  messages();
  std::vector<uint8_t> before = pixels();
  std::vector<std::string> shown;
  frontend.steps = {[&](env_core& c) {
    for (const env_dialog_object& o : c.dialog_objects()) {
      // Objects without text are passed over, so the list holds just the lines and then the
      // buttons, in the order of the alert's text.
      if (!o.text.empty()) shown.push_back(o.text);
      if (o.text == "Maybe") c.feed_click(o.rect.x + o.rect.w / 2, o.rect.y + o.rect.h / 2);
    }
  }};
  EXPECT_EQ(xol_alert(1, "[3][Line one|Line two][Yes|No|Maybe]"), 3);
  EXPECT_EQ(shown, (std::vector<std::string>{"Line one", "Line two", "Yes", "No", "Maybe"}));
  EXPECT_EQ(pixels(), before);
}

TEST_F(Alerts, PressingAButtonAndLeavingItChoosesNothing) {
  frontend.steps = {[](env_core& c) {
                      for (const env_dialog_object& o : c.dialog_objects()) {
                        if (o.text == "No") {
                          // Press, move and release go in as one step, with the release far from
                          // the button. Had the press alone chosen No, the result would be 2;
                          // instead the alert stays up and Return takes the default, 1.
                          c.input_button(true, o.rect.x + 2, o.rect.y + 2);
                          c.input_move(5, 390);
                          c.input_button(false, 5, 390);
                        }
                      }
                    },
                    [](env_core& c) { c.input_key(0x1C0D); }};
  EXPECT_EQ(xol_alert(1, "[1][x][Yes|No]"), 1);
}

TEST_F(Alerts, AMalformedTextStillShowsAndCanBeLeft) {
  frontend.steps = {[](env_core& c) { c.input_key(0x1C0D); }};
  EXPECT_EQ(xol_alert(1, "[1][broken"), 1);
  // The call before used up the only step, so wait() returns false here and the alert has to end
  // by itself.
  EXPECT_EQ(xol_alert(1, nullptr), 1);  // no input left: the default
}

}  // namespace
