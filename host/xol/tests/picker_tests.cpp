// The file picker: its listing, navigation and confinement, and the operation that runs it.
#include <cstring>

#include "host/xol/env_picker_model.h"
#include "host/xol/tests/env_fixture.h"
#include "host/xol/tests/fake_files.h"

namespace {

class PickerModel : public ::testing::Test {
 protected:
  void SetUp() override {
    files.add("C:\\", "ZED.TXT", false);
    files.add("C:\\", "ALPHA.TXT", false);
    files.add("C:\\", "PIC.XOL", false);
    files.add("C:\\", "DOCS", true);
    files.add("C:\\", "BIN.OLD", true);
    files.add("C:\\DOCS\\", "NOTE.TXT", false);
    files.add("C:\\DOCS\\", "DEEP", true);
    files.add("C:\\DOCS\\DEEP\\", "X.TXT", false);
    files.add("D:\\", "D.TXT", false);
  }
  std::vector<std::string> names(const env_picker_model& m) {
    std::vector<std::string> out;
    for (const env_picker_entry& e : m.entries()) out.push_back(e.is_dir ? e.name + "\\" : e.name);
    return out;
  }
  fake_files files;
};

TEST_F(PickerModel, SubdirectoriesFirstThenMatchingFiles) {
  env_picker_model m(&files, "C:\\*.TXT", "", 67, 13);
  EXPECT_EQ(m.mask(), "C:\\*.TXT");
  EXPECT_EQ(names(m), (std::vector<std::string>{"BIN.OLD\\", "DOCS\\", "ALPHA.TXT", "ZED.TXT"}));
}

// Names as people read them: digits by their value, letters without regard to case.
TEST(PickerNameOrder, DigitsCountByValue) {
  struct order_case {
    const char* before;
    const char* after;
  };
  // clang-format off
  const order_case cases[] = {
    {"N2",        "N10"},
    {"N2.TXT",    "N10.TXT"},
    {"N9",        "N09A"},       // equal runs: what follows decides
    {"N09",       "N9"},         // equal in value: a fixed order by the bytes
    {"A10B2",     "A10B10"},
    {"REPORT",    "REPORT1"},
    {"alpha",     "BETA"},
    {"V1.9",      "V1.10"},
    {"X",         "X0"},
    {"99",        "100"},
    {"9.TXT",     "A.TXT"},      // digits before letters, as in the bytes
  };
  // clang-format on
  for (const order_case& c : cases) {
    EXPECT_TRUE(env_name_before(c.before, c.after)) << c.before << " before " << c.after;
    EXPECT_FALSE(env_name_before(c.after, c.before)) << c.after << " after " << c.before;
  }
  EXPECT_FALSE(env_name_before("N10", "N10"));
}

TEST_F(PickerModel, FilesListedAsPeopleReadThem) {
  for (const char* n : {"N10.TXT", "N2.TXT", "N1.TXT", "n3.txt"}) files.add("C:\\", n, false);
  env_picker_model m(&files, "C:\\N*.*", "", 67, 13);
  EXPECT_EQ(names(m), (std::vector<std::string>{"BIN.OLD\\", "DOCS\\", "N1.TXT", "N2.TXT", "n3.txt",
                                                "N10.TXT"}));
}

TEST_F(PickerModel, IntoADirectoryAndBackUp) {
  env_picker_model m(&files, "C:\\*.*", "", 67, 13);
  ASSERT_TRUE(m.choose(1));  // DOCS
  EXPECT_EQ(m.mask(), "C:\\DOCS\\*.*");
  EXPECT_EQ(names(m), (std::vector<std::string>{"..\\", "DEEP\\", "NOTE.TXT"}));
  ASSERT_TRUE(m.choose(2));
  EXPECT_EQ(m.name(), "NOTE.TXT");
  ASSERT_TRUE(m.choose(0));  // the way up
  EXPECT_EQ(m.mask(), "C:\\*.*");
  EXPECT_FALSE(m.up());  // never above the root
  EXPECT_EQ(m.mask(), "C:\\*.*");
}

TEST_F(PickerModel, StaysOnDrivesThatExist) {
  struct start_case {
    const char* mask;
    const char* expected;
  };
  // clang-format off
  const start_case cases[] = {
    {"A:*.*",                      "C:\\*.*"},         // no drive A: the first there is
    {"Z:\\DOCS\\*.*",              "C:\\DOCS\\*.*"},
    {"d:*.txt",                    "D:\\*.txt"},
    {"C:\\DOCS\\..\\..\\..\\*.*",  "C:\\*.*"},         // ".." stops at the root
    {"C:\\A\\.\\B\\*.*",           "C:\\A\\B\\*.*"},
    {"*.*",                        "C:\\*.*"},
    {"",                           "C:\\*.*"},
    {"C:\\DOCS\\",                 "C:\\DOCS\\*.*"},   // no pattern: all
  };
  // clang-format on
  for (const start_case& c : cases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(env_picker_model(&files, c.mask, "", 67, 13).mask(), c.expected);
  }
  env_picker_model m(&files, "C:\\DOCS\\*.*", "", 67, 13);
  EXPECT_FALSE(m.set_drive('Q'));
  EXPECT_EQ(m.mask(), "C:\\DOCS\\*.*");
  EXPECT_TRUE(m.set_drive('d'));
  EXPECT_EQ(m.mask(), "D:\\*.*");
  EXPECT_EQ(names(m), (std::vector<std::string>{"D.TXT"}));
}

TEST_F(PickerModel, NamesHoldOnlyWhatADosNameMay) {
  env_picker_model m(&files, "C:\\*.*", "", 67, 12);
  for (char c : std::string("ab\\:/c.t*?xt")) m.type(c);
  EXPECT_EQ(m.name(), "ABC.TXT");
  for (char c : std::string("12345678")) m.type(c);
  EXPECT_EQ(m.name().size(), 12u);
  m.backspace();
  EXPECT_EQ(m.name(), "ABC.TXT1234");
  EXPECT_FALSE(m.enter(".."));
  EXPECT_FALSE(m.enter("A\\B"));
}

TEST_F(PickerModel, ADirectoryThatWouldNotFitTheBufferIsNotEntered) {
  env_picker_model m(&files, "C:\\DOCS\\*.*", "", 14, 13);
  EXPECT_EQ(m.mask(), "C:\\DOCS\\*.*");
  EXPECT_FALSE(m.enter("DEEP"));  // C:\DOCS\DEEP\*.* is 16 characters
  EXPECT_EQ(m.mask(), "C:\\DOCS\\*.*");
}

TEST(DosMatch, PatternsAsTheDosWouldReadThem) {
  struct match_case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // clang-format off
  const match_case cases[] = {
    {"*.*",   "ANYTHING",  true},
    {"*.*",   "A.B",       true},
    {"*.TXT", "MEMO.TXT",  true},
    {"*.TXT", "memo.txt",  true},
    {"*.TXT", "MEMO.TXTX", false},
    {"*.TXT", "TXT",       false},
    {"M?MO.*", "MEMO.DOC", true},
    {"M?MO.*", "MMO.DOC",  false},
    {"A*",    "ABC",       true},
    {"A*",    "BA",        false},
  };
  // clang-format on
  for (const match_case& c : cases) {
    EXPECT_EQ(env_dos_match(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

class Picker : public EnvTest {
 protected:
  void SetUp() override {
    EnvTest::SetUp();
    files.add("C:\\", "DOCS", true);
    files.add("C:\\", "TOP.TXT", false);
    files.add("C:\\DOCS\\", "NOTE.TXT", false);
    core->set_files(&files);
  }
  static void click_text(env_core& c, const std::string& text) {
    for (const env_dialog_object& o : c.dialog_objects()) {
      if (o.text == text) {
        c.feed_click(o.rect.x + 2, o.rect.y + o.rect.h / 2);
        return;
      }
    }
    ADD_FAILURE() << "no " << text << " in the picker";
  }
  fake_files files;
};

TEST_F(Picker, NavigatesAndConfirmsThroughClicks) {
  char path[68] = "C:\\*.*";
  char name[14] = "";
  frontend.steps = {
      [](env_core& c) { click_text(c, "DOCS\\"); },
      [](env_core& c) { click_text(c, "NOTE.TXT"); },
      [](env_core& c) { click_text(c, "OK"); },
  };
  int16_t confirmed = -1;
  EXPECT_EQ(xol_pick_file(path, name, &confirmed), 1);
  EXPECT_EQ(confirmed, 1);
  EXPECT_STREQ(path, "C:\\DOCS\\*.*");
  EXPECT_STREQ(name, "NOTE.TXT");
}

TEST_F(Picker, CancelKeepsTheNameAndReturnsTheDirectory) {
  char path[68] = "C:\\*.*";
  char name[14] = "OLD.TXT";
  frontend.steps = {
      [](env_core& c) { click_text(c, "DOCS\\"); },
      [](env_core& c) {
        c.input_key(0x1E61);  // typing changes the name shown only
        click_text(c, "Cancel");
      },
  };
  int16_t confirmed = -1;
  xol_pick_file(path, name, &confirmed);
  EXPECT_EQ(confirmed, 0);
  EXPECT_STREQ(name, "OLD.TXT");
  EXPECT_STREQ(path, "C:\\DOCS\\*.*");
}

TEST_F(Picker, TypedNameAndReturn) {
  char path[68] = "C:\\*.*";
  char name[14] = "";
  frontend.steps = {[](env_core& c) {
    for (char ch : std::string("top.txx")) c.input_key(static_cast<uint16_t>(ch));
    c.input_key(0x0E08);  // Backspace
    c.input_key('t');
    c.input_key(0x1C0D);
  }};
  int16_t confirmed = -1;
  xol_pick_file(path, name, &confirmed);
  EXPECT_EQ(confirmed, 1);
  EXPECT_STREQ(name, "TOP.TXT");
}

// A typed name that names no file there is refused inside the picker, which stays open; the
// name of a file that is there (in another case, outside the pattern) is taken.
TEST_F(Picker, ATypedNameThatIsNotThereIsRefusedInThePicker) {
  char path[68] = "C:\\*.TXT";
  char name[14] = "";
  files.add("C:\\", "LOGO.XOL", false);
  auto said = [](env_core& c) {
    std::string text;
    for (const env_dialog_object& o : c.dialog_objects()) {
      if (o.text.rfind("There is", 0) == 0) text = o.text;
    }
    return text;
  };
  std::vector<std::string> seen;
  frontend.steps = {
      [](env_core& c) {
        for (char ch : std::string("gone.txt")) c.input_key(static_cast<uint16_t>(ch));
        c.input_key(0x1C0D);
      },
      [&](env_core& c) {
        seen.push_back(said(c));
        click_text(c, "OK");  // the mouse is refused alike
      },
      [&](env_core& c) {
        seen.push_back(said(c));
        for (int i = 0; i < 8; i++) c.input_key(0x0E08);
        for (char ch : std::string("docs.txt")) c.input_key(static_cast<uint16_t>(ch));
        c.input_key(0x1C0D);  // a directory's name with more to it is no file
      },
      [&](env_core& c) {
        seen.push_back(said(c));
        c.input_key(0x0E08);
      },
      [&](env_core& c) {
        seen.push_back(said(c));
        for (int i = 0; i < 7; i++) c.input_key(0x0E08);
        for (char ch : std::string("logo.xol")) c.input_key(static_cast<uint16_t>(ch));
        c.input_key(0x1C0D);
      },
  };
  int16_t confirmed = -1;
  xol_pick_file(path, name, &confirmed);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], "There is no file GONE.TXT here");
  EXPECT_EQ(seen[1], "There is no file GONE.TXT here");
  EXPECT_EQ(seen[2], "There is no file DOCS.TXT here");
  EXPECT_EQ(seen[3], "") << "typing clears it";
  EXPECT_EQ(confirmed, 1);
  EXPECT_STREQ(name, "LOGO.XOL");
}

// With the keyboard alone: the typed name of a directory there, and Return, open it (the
// picker stays open, the name cleared); ".." and Return go back up. A directory is never
// handed on as the file chosen.
TEST_F(Picker, ATypedDirectoryNameOpensIt) {
  char path[68] = "C:\\*.*";
  char name[14] = "";
  auto type = [](env_core& c, const std::string& text) {
    for (char ch : text) c.input_key(static_cast<uint16_t>(ch));
    c.input_key(0x1C0D);
  };
  auto name_shown = [](env_core& c) {
    for (const env_dialog_object& o : c.dialog_objects())
      if (!o.text.empty() && o.text.back() == '_') return o.text;
    return std::string();
  };
  std::vector<std::string> masks, names;
  auto look = [&](env_core& c) {
    for (const env_dialog_object& o : c.dialog_objects())
      if (o.text.find("*.*") != std::string::npos) masks.push_back(o.text);
    names.push_back(name_shown(c));
  };
  frontend.steps = {
      [&](env_core& c) { type(c, "docs"); },
      [&](env_core& c) {
        look(c);
        type(c, "..");
      },
      [&](env_core& c) {
        look(c);
        type(c, "Docs");
      },
      [&](env_core& c) { type(c, "note.txt"); },
  };
  int16_t confirmed = -1;
  xol_pick_file(path, name, &confirmed);
  EXPECT_EQ(masks, (std::vector<std::string>{"C:\\DOCS\\*.*", "C:\\*.*"}));
  EXPECT_EQ(names, (std::vector<std::string>{"_", "_"}));
  EXPECT_EQ(confirmed, 1);
  EXPECT_STREQ(path, "C:\\DOCS\\*.*");
  EXPECT_STREQ(name, "NOTE.TXT");
}

TEST_F(Picker, BuffersAreNeitherReadNorWrittenPastTheirSize) {
  char path[68];
  std::memset(path, 'A', sizeof path);  // no terminating zero at all
  char name[14];
  std::memset(name, 'B', sizeof name);
  files.add("C:\\", std::string(sizeof name - 1, 'B'), false);  // the name, cut to fit, is there
  frontend.steps = {[](env_core& c) { c.input_key(0x1C0D); }};
  int16_t confirmed = -1;
  xol_pick_file(path, name, &confirmed);
  EXPECT_EQ(confirmed, 1);
  EXPECT_NE(std::memchr(path, 0, sizeof path), nullptr);
  EXPECT_NE(std::memchr(name, 0, sizeof name), nullptr);
  EXPECT_EQ(path[0], 'C');  // drive A does not exist here
  EXPECT_EQ(xol_pick_file(nullptr, name, &confirmed), 0);
}

TEST_F(Picker, ScrollsByArrowAndKey) {
  for (int i = 0; i < 15; i++)
    files.add("C:\\DOCS\\", "F" + std::to_string(10 + i) + ".TXT", false);
  auto shown = [](env_core& c) {
    std::vector<std::string> out;
    for (const env_dialog_object& o : c.dialog_objects()) {
      if (o.text.size() == 7 && o.text[0] == 'F') out.push_back(o.text);
    }
    return out;
  };
  std::vector<std::vector<std::string>> seen;
  char path[68] = "C:\\DOCS\\*.*";
  char name[14] = "";
  frontend.steps = {
      [&](env_core& c) {
        seen.push_back(shown(c));
        int arrows = 0;
        for (const env_dialog_object& o : c.dialog_objects()) {
          if (o.type == obj_char_box && ++arrows == 2) c.feed_click(o.rect.x + 2, o.rect.y + 2);
        }
      },
      [&](env_core& c) {
        seen.push_back(shown(c));
        for (int i = 0; i < 20; i++) c.input_key(0x5000);  // down, past the end
      },
      [&](env_core& c) {
        seen.push_back(shown(c));
        c.input_key(0x011B);
      },
  };
  int16_t confirmed = -1;
  xol_pick_file(path, name, &confirmed);
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& s : seen) ASSERT_FALSE(s.empty());
  // Ten lines: the way up, then F10 to F18; one down, F10 to F19; at the end F16 to F24 and
  // NOTE.TXT on the last line.
  EXPECT_EQ(seen[0].front(), "F10.TXT");
  EXPECT_EQ(seen[0].size(), 9u);
  EXPECT_EQ(seen[1].front(), "F10.TXT");
  EXPECT_EQ(seen[1].back(), "F19.TXT");
  EXPECT_EQ(seen[2].front(), "F16.TXT");
  EXPECT_EQ(seen[2].back(), "F24.TXT");
  EXPECT_EQ(confirmed, 0);
}

// With the keys alone: Up and Down (PgUp, PgDn, Home, End) move the mark through the list,
// scrolling it, the name following a marked file; Return on a marked directory opens it, on
// a marked file takes it. Typing takes the mark away, so Return is OK on the typed name.
TEST_F(Picker, TheKeysMarkALineAndReturnOpensOrTakesIt) {
  for (int i = 0; i < 25; i++) files.add("C:\\", "F" + std::to_string(10 + i) + ".TXT", false);
  constexpr uint16_t up = 0x4800, down = 0x5000, page_up = 0x4900, page_down = 0x5100,
                     home = 0x4700, end = 0x4F00, ret = 0x1C0D;
  // What shows after each step: the marked line ("" for none), the first line, the name.
  struct shown {
    std::string marked, first, name;
    bool operator==(const shown&) const = default;
  };
  auto look = [](env_core& c) {
    shown s;
    for (const env_dialog_object& o : c.dialog_objects()) {
      if (o.type != obj_text || !(o.flags & flag_selectable)) continue;
      if (s.first.empty()) s.first = o.text;
      if (o.state & state_selected) s.marked = o.text;
    }
    for (const env_dialog_object& o : c.dialog_objects())
      if (!o.text.empty() && o.text.back() == '_') s.name = o.text;
    return s;
  };
  struct step {
    std::vector<uint16_t> keys;
    shown then;
  };
  // C:\ lists DOCS\, F10.TXT to F34.TXT and TOP.TXT; C:\DOCS\ the way up and NOTE.TXT.
  const step steps[] = {
      {{down}, {"DOCS\\", "DOCS\\", "_"}},
      {{down, down}, {"F11.TXT", "DOCS\\", "F11.TXT_"}},
      {{page_down}, {"F21.TXT", "F12.TXT", "F21.TXT_"}},
      {{end}, {"TOP.TXT", "F26.TXT", "TOP.TXT_"}},
      {{page_up, up}, {"F24.TXT", "F24.TXT", "F24.TXT_"}},
      {{'x'}, {"", "F24.TXT", "F24.TXTX_"}},
      {{home}, {"DOCS\\", "DOCS\\", "_"}},
      {{ret}, {"", "..\\", "_"}},
      {{up, ret}, {"", "DOCS\\", "_"}},
      {{down, ret, down, down}, {"NOTE.TXT", "..\\", "NOTE.TXT_"}},
  };
  // Each step looks at what the keys before it did, then presses its own.
  std::vector<shown> seen;
  for (size_t i = 0; i <= std::size(steps); i++) {
    frontend.steps.push_back([&seen, &steps, i, look](env_core& c) {
      if (i > 0) seen.push_back(look(c));
      if (i == std::size(steps)) return c.input_key(ret);
      for (uint16_t k : steps[i].keys) c.input_key(k);
    });
  }
  char path[68] = "C:\\*.*";
  char name[14] = "";
  int16_t confirmed = -1;
  xol_pick_file(path, name, &confirmed);
  ASSERT_EQ(seen.size(), std::size(steps));
  for (size_t i = 0; i < seen.size(); i++) {
    EXPECT_EQ(seen[i], steps[i].then) << "after step " << i << ": marked " << seen[i].marked
                                      << ", first " << seen[i].first << ", name " << seen[i].name;
  }
  EXPECT_EQ(confirmed, 1);
  EXPECT_STREQ(path, "C:\\DOCS\\*.*");
  EXPECT_STREQ(name, "NOTE.TXT");
}

TEST_F(Picker, WithoutInputItIsCancelled) {
  char path[68] = "C:\\*.*";
  char name[14] = "";
  int16_t confirmed = -1;
  xol_pick_file(path, name, &confirmed);
  EXPECT_EQ(confirmed, 0);
  EXPECT_TRUE(core->dialog_objects().empty());
}

}  // namespace
