// The calculator's tree after its build, in both variants, and the key map.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "calc/calc_state.h"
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

// The environment fixes objects up with an 8x16 cell.
void install_env() {
  xol_fake_install([](const xol_fake_call& call, xol_fake_reply&) {
    if (call.op == xol_op_fix_object) xol_fake_fix(call.tree(), call.in[0], 8, 16);
  });
}

void build_with_planes(int16_t planes) {
  std::memcpy(calc_tree, stored.tree, sizeof stored.tree);
  std::memcpy(calc_texts, stored.texts, sizeof stored.texts);
  screen_planes = planes;
  install_env();
  calc_build_tree();
  xol_fake_remove();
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
  install_env();
  EXPECT_EQ(calc_build_tree(), calc_tree);
  auto fixes = xol_fake_calls_of(xol_op_fix_object);
  ASSERT_EQ(fixes.size(), static_cast<size_t>(calc_objects));
  for (int j = 0; j < calc_objects; j++) {
    EXPECT_EQ(fixes[j].in[0], j);
    EXPECT_EQ(fixes[j].tree(), calc_tree);
  }
}

TEST_F(Panel, ObjectsLinksFlagsAndPixels) {
  build_with_planes(1);
  struct obj_row {
    uint16_t type, flags, state;
    int16_t x, y, w, h;  // pixels with an 8x16 cell
  };
  // clang-format off
  const obj_row rows[calc_objects] = {
    {obj_box,        0,    state_shadowed,   0,   0, 152, 208},  //  0 root
    {obj_boxed_text, 0,    0,               24,  16, 120,  16},  //  1 display
    {obj_boxed_text, 0x01, 0,               16,  48,  24,  19},  //  2 EC
    {obj_char_box,   0x01, 0,               48,  48,  16,  19},  //  3 C
    {obj_boxed_text, 0x01, 0,               72,  48,  40,  19},  //  4 sign change
    {obj_char_box,   0x01, 0,              120,  48,  16,  19},  //  5 *
    {obj_boxed_text, 0x01, 0,               16,  80,  24,  19},  //  6 MC
    {obj_char_box,   0x01, 0,               48,  80,  16,  19},  //  7
    {obj_char_box,   0x01, 0,               72,  80,  16,  19},  //  8
    {obj_char_box,   0x01, 0,               96,  80,  16,  19},  //  9
    {obj_char_box,   0x01, 0,              120,  80,  16,  19},  // 10 /
    {obj_boxed_text, 0x01, 0,               16, 112,  24,  19},  // 11 MR
    {obj_char_box,   0x01, 0,               48, 112,  16,  19},  // 12
    {obj_char_box,   0x01, 0,               72, 112,  16,  19},  // 13
    {obj_char_box,   0x01, 0,               96, 112,  16,  19},  // 14
    {obj_char_box,   0x01, 0,              120, 112,  16,  19},  // 15 +
    {obj_boxed_text, 0x01, 0,               16, 144,  24,  19},  // 16 M+
    {obj_char_box,   0x01, 0,               48, 144,  16,  19},  // 17
    {obj_char_box,   0x01, 0,               72, 144,  16,  19},  // 18
    {obj_char_box,   0x01, 0,               96, 144,  16,  19},  // 19
    {obj_char_box,   0x01, 0,              120, 144,  16,  19},  // 20 -
    {obj_boxed_text, 0x01, 0,               16, 176,  24,  19},  // 21 M-
    {obj_char_box,   0x01, 0,               48, 176,  16,  19},  // 22
    {obj_char_box,   0x01, 0,               72, 176,  16,  19},  // 23 .
    {obj_char_box,   0x01, 0,               96, 176,  16,  19},  // 24 %
    {obj_char_box,   0,    0,                8,  16,  16,  16},  // 25 indicator
    {obj_box,        0,    0,              144,  16,   3,  16},  // 26 filler
    {obj_char_box,   0x21, 0,              120, 176,  16,  19},  // 27 =
  };
  // clang-format on
  EXPECT_EQ(calc_tree[0].next, -1);
  EXPECT_EQ(calc_tree[0].head, 1);
  EXPECT_EQ(calc_tree[0].tail, 27);
  for (int j = 0; j < calc_objects; j++) {
    SCOPED_TRACE(j);
    const xol_object& o = calc_tree[j];
    if (j > 0) {
      EXPECT_EQ(o.next, j == 27 ? 0 : j + 1);
      EXPECT_EQ(o.head, -1);
      EXPECT_EQ(o.tail, -1);
    }
    EXPECT_EQ(o.type, rows[j].type);
    EXPECT_EQ(o.flags, rows[j].flags);
    EXPECT_EQ(o.state, rows[j].state);
    EXPECT_EQ(std::vector<int16_t>({o.x, o.y, o.w, o.h}),
              std::vector<int16_t>({rows[j].x, rows[j].y, rows[j].w, rows[j].h}));
  }
}

// The looks of every object but the boxed texts, and the colour of every text record.
struct look_row {
  int obj;
  uint8_t ch;
  int8_t thick;
  uint16_t mono, colour;
};
// clang-format off
const look_row looks[] = {
  { 0, 0,   -3, 0x1264, 0x1274},
  { 3, 'C', -1, 0x1105, 0x1175}, { 5, '*', -1, 0x1105, 0x1175}, { 7, '7', -1, 0x1100, 0x1170},
  { 8, '8', -1, 0x1100, 0x1170}, { 9, '9', -1, 0x1100, 0x1170}, {10, '/', -1, 0x1105, 0x1175},
  {12, '4', -1, 0x1100, 0x1170}, {13, '5', -1, 0x1100, 0x1170}, {14, '6', -1, 0x1100, 0x1170},
  {15, '+', -1, 0x1105, 0x1175}, {17, '1', -1, 0x1100, 0x1170}, {18, '2', -1, 0x1100, 0x1170},
  {19, '3', -1, 0x1100, 0x1170}, {20, '-', -1, 0x1105, 0x1175}, {22, '0', -1, 0x1100, 0x1170},
  {23, '.', -1, 0x1105, 0x1175}, {24, '%', -1, 0x1105, 0x1175}, {27, '=', -1, 0x1105, 0x1175},
  {25, ' ',  0, 0x1106, 0x1176},
};
// clang-format on

struct text_row {
  int obj;
  const char* text;
  int16_t just, mono, colour, thick, len, tlen;
};
// clang-format off
const text_row texts[calc_text_count] = {
  { 1, "              0", just_right,  0x1106, 0x1176,  0, 13, 13},
  { 2, "EC",              just_centre, 0x1105, 0x1175, -1,  0,  0},
  { 4, "+\\-",            just_centre, 0x1105, 0x1175, -1,  0,  0},
  { 6, "MC",              just_centre, 0x1105, 0x1175, -1,  0,  0},
  {11, "MR",              just_centre, 0x1105, 0x1175, -1,  0,  0},
  {16, "M+",              just_centre, 0x1105, 0x1175, -1,  0,  0},
  {21, "M-",              just_centre, 0x1105, 0x1175, -1,  0,  0},
};
// clang-format on

void expect_variant(int16_t planes, bool colour) {
  SCOPED_TRACE(planes);
  build_with_planes(planes);
  for (const auto& k : looks) {
    SCOPED_TRACE(k.obj);
    EXPECT_EQ(calc_tree[k.obj].spec, look_word(k.ch, k.thick, colour ? k.colour : k.mono));
  }
  // The filler shows no character; in the colour variant it takes the blank look.
  EXPECT_EQ(calc_tree[26].spec, colour ? look_word(' ', 0, 0x1176) : look_word(0, 0, 0x1106));
  const uint16_t line = colour ? 0x1176 : 0x1106;
  EXPECT_EQ(calc_blank_look, look_word(' ', 0, line));
  EXPECT_EQ(calc_m_look, look_word('m', 0, line));
  EXPECT_EQ(calc_tree[calc_obj_indicator].spec, calc_blank_look);

  for (int k = 0; k < calc_text_count; k++) {
    SCOPED_TRACE(texts[k].obj);
    ASSERT_EQ(calc_tree[texts[k].obj].spec, reinterpret_cast<far_addr>(&calc_texts[k]));
    const text_info& t = calc_texts[k];
    EXPECT_EQ(t.text, reinterpret_cast<far_addr>(calc_strings[k]));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.text)), texts[k].text);
    EXPECT_EQ(t.tmplt, far_none);
    EXPECT_EQ(t.valid, far_none);
    EXPECT_EQ(t.font, 3);
    EXPECT_EQ(t.reserved1, 6);
    EXPECT_EQ(t.just, texts[k].just);
    EXPECT_EQ(t.colour, static_cast<int16_t>(colour ? texts[k].colour : texts[k].mono));
    EXPECT_EQ(t.reserved2, 0);
    EXPECT_EQ(t.thick, texts[k].thick);
    EXPECT_EQ(t.text_len, texts[k].len);
    EXPECT_EQ(t.tmplt_len, texts[k].tlen);
  }
  EXPECT_EQ(reinterpret_cast<const char*>(calc_texts[0].text), calc_display);
}

TEST_F(Panel, MonochromeLooksWithOneOrTwoPlanes) {
  expect_variant(1, false);
  expect_variant(2, false);
}

TEST_F(Panel, ColourLooksWithThreeOrMorePlanes) {
  expect_variant(3, true);
  expect_variant(4, true);
}

// Codes for a row of characters typed in turn, each stored as the previous key as the shell
// does whether or not it presses anything.
std::vector<int16_t> codes(const std::string& keys) {
  calc_last_key = calc_key_clear;
  std::vector<int16_t> v;
  for (char ch : keys) {
    int16_t code = calc_key_to_button(static_cast<uint8_t>(ch));
    calc_last_key = code;
    v.push_back(code);
  }
  return v;
}

TEST(KeyMap, EveryCharacterWithoutPrefix) {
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

TEST(KeyMap, PrefixesLastExactlyOneKey) {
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
    std::string label;
    if (o.type == obj_char_box) {
      label = std::string(1, static_cast<char>(look_char(static_cast<uint32_t>(o.spec))));
    } else {
      label = reinterpret_cast<const char*>(reinterpret_cast<text_info*>(o.spec)->text);
      if (label == "+\\-") label = "\\";  // the sign-change key is typed as the backslash
    }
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
