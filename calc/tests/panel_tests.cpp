// The calculator's tree after its build, in both variants, and the key map.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "calc/calc_state.h"
#include "calc/tests/keys.h"
#include "platform/tests/xol_fake.h"
#include "platform/xol.h"
#include "shell/shell.h"

namespace {

// The tree and its records as the program starts with them, so that each test can build them
// afresh with its own plane count.
struct stored_panel {
  xol_object tree[calc_objects];
  text_info texts[calc_text_count];
  stored_panel() {
    std::memcpy(tree, calc_tree, sizeof tree);
    std::memcpy(texts, calc_texts, sizeof texts);
  }
};
const stored_panel stored;

void build_with_planes(int16_t planes) {
  std::memcpy(calc_tree, stored.tree, sizeof stored.tree);
  std::memcpy(calc_texts, stored.texts, sizeof stored.texts);
  screen_planes = planes;
  calc_env_install();  // objects fixed up with an 8x16 cell
  calc_build_tree();
}

class Panel : public ::testing::Test {
 protected:
  void TearDown() override { xol_fake_remove(); }
};

TEST_F(Panel, StoredFormHoldsCellsAndRecordNumbers) {
  EXPECT_EQ(stored.tree[2].h, 0x0301);  // one cell and three pixels
  EXPECT_EQ(stored.tree[26].w, 0x0300);
  const int boxed[] = {1, 2, 4, 6, 11, 16, 21};
  for (int k = 0; k < calc_text_count; k++) {
    EXPECT_EQ(stored.tree[boxed[k]].spec, static_cast<far_addr>(k)) << boxed[k];
    EXPECT_EQ(stored.texts[k].text, static_cast<far_addr>(k)) << k;
  }
  EXPECT_STREQ(calc_strings[0], calc_display);
  EXPECT_EQ(std::string(calc_display), "              0");
}

TEST_F(Panel, BuildFixesEveryObjectOnceInIndexOrder) {
  std::memcpy(calc_tree, stored.tree, sizeof stored.tree);
  std::memcpy(calc_texts, stored.texts, sizeof stored.texts);
  screen_planes = 1;
  calc_env_install();
  EXPECT_EQ(calc_build_tree(), calc_tree);
  auto fixes = xol_fake_calls_of(xol_op_fix_object);
  ASSERT_EQ(fixes.size(), static_cast<size_t>(calc_objects));
  for (int j = 0; j < calc_objects; j++) {
    EXPECT_EQ(fixes[j].in[0], j);
    EXPECT_EQ(fixes[j].tree(), calc_tree);
  }
}

// What an object shows: the character of a box with a character, the text of a boxed text.
std::string label_of(int16_t j) {
  const xol_object& o = calc_tree[j];
  if (o.type == obj_char_box) {
    return std::string(1, static_cast<char>(look_char(static_cast<uint32_t>(o.spec))));
  }
  if (o.type == obj_boxed_text) {
    return reinterpret_cast<const char*>(reinterpret_cast<text_info*>(o.spec)->text);
  }
  return std::string();
}

// The panel as the user sees it: five rows of keys under the display line, each label in
// its row and column (cells), the sign-change key five cells wide.
const char* const picture[5][5] = {
    {"EC", "C", "+\\-", nullptr, "*"}, {"MC", "7", "8", "9", "/"}, {"MR", "4", "5", "6", "+"},
    {"M+", "1", "2", "3", "-"},        {"M-", "0", ".", "%", "="},
};
const int picture_x[5] = {2, 6, 9, 12, 15};
const int picture_y[5] = {3, 5, 7, 9, 11};

// The key with that label; -1 when none or more than one shows it.
int16_t key_labelled(const std::string& label) {
  int16_t found = -1;
  for (int16_t j = 0; j < calc_objects; j++) {
    if (!(calc_tree[j].flags & flag_selectable) || label_of(j) != label) continue;
    if (found != -1) return -1;
    found = j;
  }
  return found;
}

TEST_F(Panel, KeysStandWhereThePanelShowsThem) {
  build_with_planes(1);
  int keys = 0;
  for (int row = 0; row < 5; row++) {
    for (int col = 0; col < 5; col++) {
      if (picture[row][col] == nullptr) continue;
      std::string label = picture[row][col];
      SCOPED_TRACE(label);
      int16_t j = key_labelled(label);
      ASSERT_NE(j, -1) << "no single key shows it";
      keys++;
      const xol_object& o = calc_tree[j];
      int cells_wide = col == 0 ? 3 : label == "+\\-" ? 5 : 2;
      // Pixels with an 8x16 cell; a key is one cell and three pixels high.
      EXPECT_EQ(std::vector<int16_t>({o.x, o.y, o.w, o.h}),
                std::vector<int16_t>({static_cast<int16_t>(picture_x[col] * 8),
                                      static_cast<int16_t>(picture_y[row] * 16),
                                      static_cast<int16_t>(cells_wide * 8), 19}));
      EXPECT_EQ(o.type, label.size() == 1 ? obj_char_box : obj_boxed_text);
    }
  }
  EXPECT_EQ(keys, 24);
  // Every key lies inside the root, 19 x 13 cells, and no two keys overlap.
  const xol_object& root = calc_tree[0];
  EXPECT_EQ(std::vector<int16_t>({root.x, root.y, root.w, root.h}),
            std::vector<int16_t>({0, 0, 152, 208}));
  for (int16_t j = 1; j < calc_objects; j++) {
    const xol_object& a = calc_tree[j];
    EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= root.w && a.y + a.h <= root.h) << j;
    if (!(a.flags & flag_selectable)) continue;
    for (int16_t k = static_cast<int16_t>(j + 1); k < calc_objects; k++) {
      const xol_object& b = calc_tree[k];
      if (!(b.flags & flag_selectable)) continue;
      bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
      EXPECT_TRUE(apart) << j << " and " << k;
    }
  }
}

// Above the keys, one line: the indicator (cells 1 and 2), the display (cells 3 to 17) and a
// filler of three pixels, side by side.
TEST_F(Panel, TheDisplayLineRunsWithoutAGap) {
  build_with_planes(1);
  const xol_object& ind = calc_tree[calc_obj_indicator];
  const xol_object& disp = calc_tree[calc_obj_display];
  const xol_object& fill = calc_tree[calc_obj_filler];
  EXPECT_EQ(std::vector<int16_t>({ind.x, ind.w, disp.x, disp.w, fill.x, fill.w}),
            std::vector<int16_t>({8, 16, 24, 120, 144, 3}));
  for (const xol_object* o : {&ind, &disp, &fill}) {
    EXPECT_EQ(o->y, 16);
    EXPECT_EQ(o->h, 16);
  }
  EXPECT_EQ(ind.x + ind.w, disp.x);
  EXPECT_EQ(disp.x + disp.w, fill.x);
  EXPECT_EQ(ind.type, obj_char_box);
  EXPECT_EQ(disp.type, obj_boxed_text);
  EXPECT_EQ(fill.type, obj_box);
  EXPECT_EQ(calc_tree[0].type, obj_box);
}

// One chain of children under the root, in index order; only the keys take a press; the
// root casts a shadow.
TEST_F(Panel, LinksFlagsAndStates) {
  build_with_planes(1);
  EXPECT_EQ(calc_tree[0].next, -1);
  EXPECT_EQ(calc_tree[0].head, 1);
  EXPECT_EQ(calc_tree[0].tail, calc_objects - 1);
  EXPECT_EQ(calc_tree[0].state, state_shadowed);
  for (int16_t j = 0; j < calc_objects; j++) {
    SCOPED_TRACE(j);
    const xol_object& o = calc_tree[j];
    if (j > 0) {
      EXPECT_EQ(o.next, j == calc_objects - 1 ? 0 : j + 1);
      EXPECT_EQ(o.head, -1);
      EXPECT_EQ(o.tail, -1);
      EXPECT_EQ(o.state, 0);
    }
    bool key = j != calc_obj_root && j != calc_obj_display && j != calc_obj_indicator &&
               j != calc_obj_filler;
    EXPECT_EQ(o.flags & flag_selectable, key ? flag_selectable : 0);
    EXPECT_EQ(o.flags & flag_last, j == calc_objects - 1 ? flag_last : 0);
    EXPECT_EQ(o.flags & ~(flag_selectable | flag_last), 0);
  }
}

// The colours by what an object is: frame colour 1 everywhere, text colour 2 on the root and
// 1 elsewhere, never replace mode; the fill 4 on the root, 6 on the display line, 0 on the
// digit keys and 5 on the other keys; hollow but for the root's pattern 6, and solid
// everywhere in the colour variant.
void expect_colour(int16_t j, uint16_t c, bool colour) {
  SCOPED_TRACE(j);
  bool root = j == calc_obj_root;
  bool line = j == calc_obj_display || j == calc_obj_indicator || j == calc_obj_filler;
  bool digit = calc_digit_of_key(j) >= 0;
  EXPECT_EQ(colour_frame(c), 1);
  EXPECT_EQ(colour_text(c), root ? 2 : 1);
  EXPECT_EQ(colour_replace(c), 0);
  EXPECT_EQ(colour_pattern(c), colour ? 7 : root ? 6 : 0);
  EXPECT_EQ(colour_fill(c), root ? 4 : line ? 6 : digit ? 0 : 5);
}

// The frame: three pixels inside the root, one inside each key, none on the display line.
int8_t thickness_of(int16_t j) {
  if (j == calc_obj_root) return -3;
  if (j == calc_obj_display || j == calc_obj_indicator || j == calc_obj_filler) return 0;
  return -1;
}

void expect_variant(int16_t planes, bool colour) {
  SCOPED_TRACE(planes);
  build_with_planes(planes);
  int record = 0;
  for (int16_t j = 0; j < calc_objects; j++) {
    const xol_object& o = calc_tree[j];
    if (o.type != obj_boxed_text) {
      auto look = static_cast<uint32_t>(o.spec);
      expect_colour(j, look_colour(look), colour);
      EXPECT_EQ(look_thick(look), thickness_of(j)) << j;
      continue;
    }
    // The boxed texts take the records in order, each its string of the same number.
    SCOPED_TRACE(j);
    ASSERT_EQ(o.spec, reinterpret_cast<far_addr>(&calc_texts[record]));
    const text_info& t = calc_texts[record];
    EXPECT_EQ(t.text, reinterpret_cast<far_addr>(calc_strings[record]));
    expect_colour(j, static_cast<uint16_t>(t.colour), colour);
    EXPECT_EQ(t.thick, thickness_of(j));
    EXPECT_EQ(t.tmplt, far_none);
    EXPECT_EQ(t.valid, far_none);
    EXPECT_EQ(t.font, 3);
    EXPECT_EQ(t.reserved1, 6);
    EXPECT_EQ(t.reserved2, 0);
    // The display's 13 digits stand at its right edge; a key's label in its middle.
    bool display = j == calc_obj_display;
    EXPECT_EQ(t.just, display ? just_right : just_centre);
    EXPECT_EQ(t.text_len, display ? 13 : 0);
    EXPECT_EQ(t.tmplt_len, display ? 13 : 0);
    record++;
  }
  EXPECT_EQ(record, calc_text_count);
  EXPECT_EQ(reinterpret_cast<const char*>(calc_texts[0].text), calc_display);
  EXPECT_EQ(label_of(calc_obj_display), "              0");

  // The indicator shows a blank until something is stored, then "m"; the filler shows no
  // character, and in the colour variant takes the indicator's blank look.
  const uint16_t line = static_cast<uint16_t>(look_colour(calc_blank_look));
  expect_colour(calc_obj_indicator, line, colour);
  EXPECT_EQ(calc_blank_look, look_word(' ', 0, line));
  EXPECT_EQ(calc_m_look, look_word('m', 0, line));
  EXPECT_EQ(calc_tree[calc_obj_indicator].spec, calc_blank_look);
  EXPECT_EQ(calc_tree[calc_obj_filler].spec, colour ? calc_blank_look : look_word(0, 0, line));
}

TEST_F(Panel, MonochromeLooksWithOneOrTwoPlanes) {
  expect_variant(1, false);
  expect_variant(2, false);
}

TEST_F(Panel, ColourLooksWithThreeOrMorePlanes) {
  expect_variant(3, true);
  expect_variant(4, true);
}

// The codes the shell stores as the previous key for a row of characters typed in turn,
// from a reset (no prefix in force).
std::vector<int16_t> codes(const std::string& keys) {
  calc_env_install();
  calc_reset();
  std::vector<int16_t> v;
  for (char ch : keys) {
    type(std::string(1, ch));
    v.push_back(calc_last_key);
  }
  return v;
}

TEST_F(Panel, KeyMapEveryCharacterWithoutPrefix) {
  struct key_row {
    char ch;
    int16_t code;
  };
  // clang-format off
  const key_row rows[] = {
    {'0', 22}, {'1', 17}, {'2', 18}, {'3', 19}, {'4', 12}, {'5', 13}, {'6', 14}, {'7', 7},
    {'8', 8},  {'9', 9},  {'.', 23}, {'*', 5},  {'/', 10}, {'+', 15}, {'-', 20}, {'\\', 4},
    {'%', 24}, {'=', 27}, {'C', 3},  {'c', 3},  {'R', 0},  {'r', 0},  {'E', 30}, {'e', 30},
    {'M', 31}, {'m', 31}, {'x', 0},  {'\r', 0}, {'\0', 0}, {' ', 0},  {'D', 0},  {'\x80', 0},
  };
  // clang-format on
  for (const auto& k : rows) {
    EXPECT_EQ(codes(std::string(1, k.ch)), std::vector<int16_t>{k.code}) << int(k.ch);
  }
}

TEST_F(Panel, KeyMapPrefixesLastExactlyOneKey) {
  struct seq_row {
    std::string keys;
    std::vector<int16_t> codes;
  };
  // clang-format off
  const seq_row rows[] = {
    {"MC",  {31, 6}},       {"EC",  {30, 2}},       {"C",   {3}},
    {"mc",  {31, 6}},       {"mC",  {31, 6}},       {"ec",  {30, 2}},   {"eC", {30, 2}},
    {"EMC", {30, 31, 6}},   {"MEC", {31, 30, 2}},   // the later prefix wins
    {"M5C", {31, 13, 3}},   {"MxC", {31, 0, 3}},    // any key ends the prefix
    {"M+",  {31, 16}},      {"M-",  {31, 21}},      {"MR",  {31, 11}},  {"mr", {31, 11}},
    {"M+C", {31, 16, 3}},   {"MM+", {31, 31, 16}},
    {"ER",  {30, 0}},       {"ERC", {30, 0, 3}},    // R presses nothing and cancels E
    {"E+",  {30, 15}},      {"E5",  {30, 13}},      {"M*",  {31, 5}},   {"M=", {31, 27}},
  };
  // clang-format on
  for (const auto& k : rows) EXPECT_EQ(codes(k.keys), k.codes) << k.keys;
}

// Typing what a key shows presses that key, the code a click on it gives.
TEST_F(Panel, EveryKeyIsTypedAsItIsLabelled) {
  build_with_planes(1);
  int keys = 0;
  for (int16_t j = 0; j < calc_objects; j++) {
    const xol_object& o = calc_tree[j];
    if (!(o.flags & flag_selectable)) continue;
    keys++;
    std::string label = label_of(j);
    if (label == "+\\-") label = "\\";  // the sign-change key is typed as the backslash
    EXPECT_EQ(codes(label).back(), j) << label;
  }
  EXPECT_EQ(keys, 24);
}

TEST(KeyMap, ReadsThePreviousKeyAndChangesNothing) {
  calc_last_key = calc_code_prefix_m;
  EXPECT_EQ(calc_key_to_button('C'), 6);
  EXPECT_EQ(calc_key_to_button('+'), 16);
  EXPECT_EQ(calc_last_key, calc_code_prefix_m);
  calc_last_key = calc_code_prefix_e;
  EXPECT_EQ(calc_key_to_button('c'), 2);
  EXPECT_EQ(calc_key_to_button('+'), 15);
}

}  // namespace
