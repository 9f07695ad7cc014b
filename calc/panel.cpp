// The calculator's panel: its object tree, the texts of its boxed labels, the build at
// start-up and the key map.
//
// The tree is a display line (memory indicator, display, a narrow filler) above five rows of
// keys, all children of a shadowed box. Coordinates are stored in character cells with extra
// pixels in the high byte, and the boxed-text objects hold their record's number until the
// build puts the addresses in.
#include "calc/calc.h"
#include "calc/calc_state.h"
#include "platform/xol.h"
#include "shell/shell.h"

namespace {

// With a 16-pixel cell the fix-up turns this into 19 pixels, so a key at row 3 covers pixels 48 to
// 66 and leaves 13 free before the next row at 80.
constexpr int16_t key_h = cells(1, 3);  // keys are one cell and three pixels high

// Each pair holds the low spec word for one role in the two variants. The tree and the text
// records are written with the mono values, and calc_build_tree puts the colour ones in when the
// screen has enough planes.
constexpr uint16_t mono_root = 0x1264, colour_root = 0x1274;
constexpr uint16_t mono_op = 0x1105, colour_op = 0x1175;        // operator and function keys
constexpr uint16_t mono_digit = 0x1100, colour_digit = 0x1170;  // digit keys
constexpr uint16_t mono_line = 0x1106, colour_line = 0x1176;    // display line objects

// Characters for the memory indicator: a space while it is blank, and a lower-case m. The two
// looks made from them differ in nothing but this character.
constexpr uint8_t blank = 0x20;
constexpr uint8_t letter_m = 0x6D;

}  // namespace

// Fifteen places and a terminating zero. The array must stay writable and at this address, because
// the first text record points straight at it after the build.
char calc_display[16] = "              0";

// clang-format off
const char* const calc_strings[calc_text_count] = {calc_display, "EC", "+\\-", "MC", "MR", "M+", "M-"};

// The records must stand in the same order as the boxed-text objects in calc_tree. The build pairs
// them by counting and overwrites the numbers stored here without reading them, so a changed
// number has no effect but a changed order gives a key the wrong label.
text_info calc_texts[calc_text_count] = {
  // text tmplt     valid     font rsv just         colour      rsv thick len tlen    object
  {  0,   far_none, far_none, 3,   6,  just_right,  mono_line,  0,   0,   13, 13},  // 1 display
  {  1,   far_none, far_none, 3,   6,  just_centre, mono_op,    0,  -1,   0,  0},   // 2 EC
  {  2,   far_none, far_none, 3,   6,  just_centre, mono_op,    0,  -1,   0,  0},   // 4 sign change
  {  3,   far_none, far_none, 3,   6,  just_centre, mono_op,    0,  -1,   0,  0},   // 6 MC
  {  4,   far_none, far_none, 3,   6,  just_centre, mono_op,    0,  -1,   0,  0},   // 11 MR
  {  5,   far_none, far_none, 3,   6,  just_centre, mono_op,    0,  -1,   0,  0},   // 16 M+
  {  6,   far_none, far_none, 3,   6,  just_centre, mono_op,    0,  -1,   0,  0},   // 21 M-
};

// Array order matters here: calc_colour_words is indexed by the same object numbers, and the key
// codes name objects by them. The root's head and tail are the first and last child, each child's
// next leads to the following one, and the last child's next leads back to the root, 0. flag_last
// must sit on the final entry, since walks over the array stop there. An inserted object therefore
// shifts links, colour words and key numbers together.
xol_object calc_tree[calc_objects] = {
  // next head tail type            flags                      state           spec                              x          y          w             h
  {  -1,   1,  27, obj_box,        0,                         state_shadowed, look_word(0,       -3, mono_root),  cells(0),  cells(0),  cells(19),    cells(13)},  //  0 root
  {   2,  -1,  -1, obj_boxed_text, 0,                         0,              0,                                cells(3),  cells(1),  cells(15),    cells(1)},   //  1 display
  {   3,  -1,  -1, obj_boxed_text, flag_selectable,           0,              1,                                cells(2),  cells(3),  cells(3),     key_h},      //  2 EC
  {   4,  -1,  -1, obj_char_box,   flag_selectable,           0,              look_word('C',     -1, mono_op),    cells(6),  cells(3),  cells(2),     key_h},      //  3 C
  {   5,  -1,  -1, obj_boxed_text, flag_selectable,           0,              2,                                cells(9),  cells(3),  cells(5),     key_h},      //  4 sign change
  {   6,  -1,  -1, obj_char_box,   flag_selectable,           0,              look_word('*',     -1, mono_op),    cells(15), cells(3),  cells(2),     key_h},      //  5 *
  {   7,  -1,  -1, obj_boxed_text, flag_selectable,           0,              3,                                cells(2),  cells(5),  cells(3),     key_h},      //  6 MC
  {   8,  -1,  -1, obj_char_box,   flag_selectable,           0,              look_word('7',     -1, mono_digit), cells(6),  cells(5),  cells(2),     key_h},      //  7
  {   9,  -1,  -1, obj_char_box,   flag_selectable,           0,              look_word('8',     -1, mono_digit), cells(9),  cells(5),  cells(2),     key_h},      //  8
  {  10,  -1,  -1, obj_char_box,   flag_selectable,           0,              look_word('9',     -1, mono_digit), cells(12), cells(5),  cells(2),     key_h},      //  9
  {  11,  -1,  -1, obj_char_box,   flag_selectable,           0,              look_word('/',     -1, mono_op),    cells(15), cells(5),  cells(2),     key_h},      // 10 /
  {  12,  -1,  -1, obj_boxed_text, flag_selectable,           0,              4,                                cells(2),  cells(7),  cells(3),     key_h},      // 11 MR
  {  13,  -1,  -1, obj_char_box,   flag_selectable,           0,              look_word('4',     -1, mono_digit), cells(6),  cells(7),  cells(2),     key_h},      // 12
  {  14,  -1,  -1, obj_char_box,   flag_selectable,           0,              look_word('5',     -1, mono_digit), cells(9),  cells(7),  cells(2),     key_h},      // 13
  {  15,  -1,  -1, obj_char_box,   flag_selectable,           0,              look_word('6',     -1, mono_digit), cells(12), cells(7),  cells(2),     key_h},      // 14
  {  16,  -1,  -1, obj_char_box,   flag_selectable,           0,              look_word('+',     -1, mono_op),    cells(15), cells(7),  cells(2),     key_h},      // 15 +
  {  17,  -1,  -1, obj_boxed_text, flag_selectable,           0,              5,                                cells(2),  cells(9),  cells(3),     key_h},      // 16 M+
  {  18,  -1,  -1, obj_char_box,   flag_selectable,           0,              look_word('1',     -1, mono_digit), cells(6),  cells(9),  cells(2),     key_h},      // 17
  {  19,  -1,  -1, obj_char_box,   flag_selectable,           0,              look_word('2',     -1, mono_digit), cells(9),  cells(9),  cells(2),     key_h},      // 18
  {  20,  -1,  -1, obj_char_box,   flag_selectable,           0,              look_word('3',     -1, mono_digit), cells(12), cells(9),  cells(2),     key_h},      // 19
  {  21,  -1,  -1, obj_char_box,   flag_selectable,           0,              look_word('-',     -1, mono_op),    cells(15), cells(9),  cells(2),     key_h},      // 20 -
  {  22,  -1,  -1, obj_boxed_text, flag_selectable,           0,              6,                                cells(2),  cells(11), cells(3),     key_h},      // 21 M-
  {  23,  -1,  -1, obj_char_box,   flag_selectable,           0,              look_word('0',     -1, mono_digit), cells(6),  cells(11), cells(2),     key_h},      // 22
  {  24,  -1,  -1, obj_char_box,   flag_selectable,           0,              look_word('.',     -1, mono_op),    cells(9),  cells(11), cells(2),     key_h},      // 23 .
  {  25,  -1,  -1, obj_char_box,   flag_selectable,           0,              look_word('%',     -1, mono_op),    cells(12), cells(11), cells(2),     key_h},      // 24 %
  {  26,  -1,  -1, obj_char_box,   0,                         0,              look_word(blank,    0, mono_line),  cells(1),  cells(1),  cells(2),     cells(1)},   // 25 indicator
  {  27,  -1,  -1, obj_box,        0,                         0,              look_word(0,        0, mono_line),  cells(18), cells(1),  cells(0, 3),  cells(1)},   // 26 filler
  {   0,  -1,  -1, obj_char_box,   flag_selectable|flag_last, 0,              look_word('=',     -1, mono_op),    cells(15), cells(11), cells(2),     key_h},      // 27 =
};

// The colour word of each object in the colour variant; a boxed text's goes to its record.
const uint16_t calc_colour_words[calc_objects] = {
  colour_root,                                                          //  0
  colour_line,  colour_op,    colour_op,    colour_op,    colour_op,    //  1 to 5
  colour_op,    colour_digit, colour_digit, colour_digit, colour_op,    //  6 to 10
  colour_op,    colour_digit, colour_digit, colour_digit, colour_op,    // 11 to 15
  colour_op,    colour_digit, colour_digit, colour_digit, colour_op,    // 16 to 20
  colour_op,    colour_digit, colour_op,    colour_op,    colour_line,  // 21 to 25
  colour_line,  colour_op,                                              // 26, 27
};
// clang-format on

uint32_t calc_blank_look, calc_m_look;
// The code that calc_key_to_button compares with the two prefix codes, so that M followed by + can
// mean the M+ key. That function only reads it; the key handling has to update it between keys.
int16_t calc_last_key;

// Makes calc_tree usable in place and returns that same static array. It must run only once per
// program: the fix-up overwrites cell coordinates with pixels, so with an 8-pixel cell an x of 15
// becomes 120, and a second run would make it 960. screen_planes must be set before the call.
xol_object* calc_build_tree() {
  xol_object* tree = calc_tree;
  // calc_strings[0] is calc_display: the display shows its text.
  calc_blank_look = look_word(blank, 0, mono_line);
  // These are the monochrome looks; the colour branch below replaces both.
  calc_m_look = look_word(letter_m, 0, mono_line);

  // Counts boxed texts, not objects: object 1 takes record 0, object 2 record 1, object 4 record
  // 2, and so on up to object 21 with record 6.
  int record = 0;
  for (int16_t j = 0; j < calc_objects; j++) {
    xol_fix_object(tree, j);
    if (tree[j].type == obj_boxed_text) {
      // From here on spec holds an address instead of a look word, which the colour pass has to
      // respect.
      tree[j].spec = reinterpret_cast<far_addr>(&calc_texts[record]);
      calc_texts[record].text = reinterpret_cast<far_addr>(calc_strings[record]);
      record++;
    }
  }

  // Three planes give at least eight colours. With fewer, the monochrome words already in the
  // tables stay as they are.
  if (screen_planes >= 3) {
    for (int j = 0; j < calc_objects; j++) {
      if (tree[j].type == obj_boxed_text) {
        // A boxed text's spec is now the address of its record, so replacing its low half as for
        // the other types would ruin the pointer. This relies on the first loop having run.
        reinterpret_cast<text_info*>(tree[j].spec)->colour =
            static_cast<int16_t>(calc_colour_words[j]);
      } else {
        // Only the low 16 bits are the colour word. The upper half, with the character and border,
        // is kept: a digit key goes from 0x1100 to 0x1170 and still shows its digit.
        tree[j].spec = (tree[j].spec & ~static_cast<far_addr>(0xFFFF)) | calc_colour_words[j];
      }
    }
    // Both looks must carry the colour word too, or changing the indicator between them would
    // bring the monochrome look back.
    calc_blank_look = look_word(blank, 0, colour_line);
    calc_m_look = look_word(letter_m, 0, colour_line);
    tree[calc_obj_indicator].spec = calc_blank_look;
    // The filler was given character 0 in the table; in colour it takes the indicator's blank
    // look.
    tree[calc_obj_filler].spec = calc_blank_look;
  }
  return tree;
}

// Gives the object number of the key that a typed character stands for, a prefix code for E or M,
// or calc_code_none for a character without a meaning. The result depends on calc_last_key, so the
// same character can select different keys.
int16_t calc_key_to_button(uint8_t ch) {
  bool after_e = calc_last_key == calc_code_prefix_e;
  bool after_m = calc_last_key == calc_code_prefix_m;
  // Digits ignore a waiting prefix: 5 after M is still the 5 key.
  if (ch >= '0' && ch <= '9') return calc_key_of_digit(ch - '0');
  switch (ch) {
    case '.':
      return calc_key_point;
    case '*':
      return calc_key_mul;
    case '/':
      return calc_key_div;
    case '+':
      // After M this is the M+ key, otherwise plain addition; minus works the same way.
      return after_m ? calc_key_mem_add : calc_key_add;
    case '-':
      return after_m ? calc_key_mem_sub : calc_key_sub;
    // The backslash is the middle character of the sign key's label, and minus is already taken by
    // subtraction.
    case '\\':
      return calc_key_sign;
    case '%':
      return calc_key_percent;
    case '=':
      return calc_key_equals;
    case 'C':
    case 'c':
      // C has three meanings: EC after E, MC after M, and the C key otherwise.
      if (after_e) return calc_key_clear_entry;
      return after_m ? calc_key_mem_clear : calc_key_clear;
    case 'R':
    case 'r':
      // R exists only as the second half of MR, so without M before it nothing is selected.
      return after_m ? calc_key_mem_recall : calc_code_none;
    case 'E':
    case 'e':
      // E and M have no key of their own on the panel. Their codes matter only to the character
      // that follows.
      return calc_code_prefix_e;
    case 'M':
    case 'm':
      return calc_code_prefix_m;
    default:
      return calc_code_none;
  }
}
