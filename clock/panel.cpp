// The clock's panel: its tree of two rows, the text records and buffers of its fields, the
// two looks of the mode switch, and the build that fixes all of it up once at start-up.
//
//   row A:  [mode] hh:mm am [alarm]
//   row B:         mm/dd/yy
#include "clock/clock.h"

#include "platform/xol.h"
#include "shell/shell.h"

xol_object clock_tree[clock_objects];
text_info clk_texts[7];
char clk_bufs[7][4] = {"  ", "  ", "  ", "   ", "  ", "  ", "  "};
uint32_t clk_time_look, clk_alarm_look;
int16_t clk_field, clk_digit_phase, clk_alarm_hour, clk_alarm_minute, clk_alarm_on;

namespace {

constexpr int16_t row_b = cells(1, 4);
constexpr int16_t field_h = cells(1, 3);
constexpr int16_t row_h = cells(1, 4);

constexpr uint16_t sel = flag_selectable;

// The tree as stored, before the fix-up: coordinates in cells and pixels, and for a boxed
// text (type 22) the number of its text record in place of the record's address.
// clang-format off
constexpr xol_object clock_stored[clock_objects] = {
  //next head tail type            flags            state           spec                        x   y      w          h
  {  -1,   1,  18, obj_invisible,  0,               0,              look_word(0,   0, 0x0000),   0,  0,     cells(16), cells(2, 7)},  //  0 root
  {   2,  -1,  -1, obj_box,        0,               0,              look_word(0,  -4, 0x1201),   0,  0,     cells(16), row_h},        //  1 row A
  {   3,  -1,  -1, obj_box,        0,               0,              look_word(0,  -4, 0x1201),   0,  row_b, cells(16), row_h},        //  2 row B
  {   4,  -1,  -1, obj_char_box,   sel,             0,              look_word(9,   0, 0x1100),   0,  0,     cells(2),  field_h},      //  3 mode switch
  {   5,  -1,  -1, obj_char_box,   0,               0,              look_word(32,  0, 0x1203),   2,  0,     cells(1),  field_h},      //  4 blank
  {   6,  -1,  -1, obj_boxed_text, sel,             0,              0,                           3,  0,     cells(3),  field_h},      //  5 hour
  {   7,  -1,  -1, obj_char_box,   0,               0,              look_word(':', 0, 0x1103),   6,  0,     cells(1),  field_h},      //  6 separator
  {   8,  -1,  -1, obj_boxed_text, sel,             0,              1,                           7,  0,     cells(3),  field_h},      //  7 minute
  {   9,  -1,  -1, obj_char_box,   0,               0,              look_word(32,  0, 0x1103),  10,  0,     cells(1),  field_h},      //  8 blank
  {  10,  -1,  -1, obj_boxed_text, sel,             0,              2,                          11,  0,     cells(3),  field_h},      //  9 am or pm
  {  11,  -1,  -1, obj_char_box,   0,               0,              look_word(32,  0, 0x1203),  14,  0,     cells(1),  field_h},      // 10 blank
  {  12,  -1,  -1, obj_char_box,   sel,             state_disabled, look_word(11,  0, 0x1100),  14,  0,     cells(2),  field_h},      // 11 alarm switch, over 10
  {  13,  -1,  -1, obj_boxed_text, 0,               0,              3,                           0,  row_b, cells(3),  field_h},      // 12 blank
  {  14,  -1,  -1, obj_boxed_text, sel,             0,              4,                           3,  row_b, cells(3),  field_h},      // 13 month
  {  15,  -1,  -1, obj_char_box,   0,               0,              look_word('/', 0, 0x1405),   6,  row_b, cells(1),  field_h},      // 14 separator
  {  16,  -1,  -1, obj_boxed_text, sel,             0,              5,                           7,  row_b, cells(3),  field_h},      // 15 day
  {  17,  -1,  -1, obj_char_box,   0,               0,              look_word('/', 0, 0x1405),  10,  row_b, cells(1),  field_h},      // 16 separator
  {  18,  -1,  -1, obj_char_box,   0,               0,              look_word(32,  0, 0x1405),  14,  row_b, cells(2),  field_h},      // 17 blank
  {   0,  -1,  -1, obj_boxed_text, sel | flag_last, 0,              6,                          11,  row_b, cells(3),  field_h},      // 18 year
};

// The fields' text records; the text holds the number of its buffer until the build.
constexpr text_info texts_stored[7] = {
  // text  template   validation font res just         colour  res thick len tlen
  {0,      far_none,  far_none,  3,   6,  just_centre, 0x1103, 0,  0,    13, 13},  // hour
  {1,      far_none,  far_none,  3,   6,  just_centre, 0x1103, 0,  0,    13, 13},  // minute
  {2,      far_none,  far_none,  3,   6,  just_centre, 0x1103, 0,  0,    13, 13},  // am or pm
  {3,      far_none,  far_none,  3,   6,  just_centre, 0x1405, 0,  0,    13, 13},  // blank
  {4,      far_none,  far_none,  3,   6,  just_centre, 0x1405, 0,  0,    13, 13},  // month
  {5,      far_none,  far_none,  3,   6,  just_centre, 0x1405, 0,  0,    13, 13},  // day
  {6,      far_none,  far_none,  3,   6,  just_centre, 0x1405, 0,  0,    13, 13},  // year
};

// With 3 planes or more: the new colour words of the objects' looks. Object 11 is also
// enabled there, since its colour shows whether the alarm is on.
struct colour_change {
  int16_t obj;
  uint16_t colour;
};
constexpr colour_change colour_objects[] = {
  { 3, 0x1170},
  { 4, 0x1273},
  { 6, 0x1173},
  { 8, 0x1173},
  {10, 0x1273},
  {11, 0x1170},
  {14, 0x1475},
  {16, 0x1475},
  {17, 0x1475},
};
constexpr int16_t colour_time_text = 0x1173;  // texts 0 to 2
constexpr int16_t colour_date_text = 0x1175;  // texts 3 to 6
// clang-format on

void apply_colour_variant() {
  clk_time_look = clk_with_colour(clk_time_look, 0x1170);
  clk_alarm_look = clk_with_colour(clk_alarm_look, 0x1270);
  for (const colour_change& c : colour_objects) {
    xol_object& o = clock_tree[c.obj];
    o.spec = clk_with_colour(static_cast<uint32_t>(o.spec), c.colour);
  }
  clock_tree[clk_obj_alarm].state = 0;
  for (int16_t k = 0; k < 7; k++) clk_texts[k].colour = k < 3 ? colour_time_text : colour_date_text;
}

}  // namespace

// Fixes every object to pixels in index order, points each boxed text at its record and
// the record at its buffer, blanks the fields, and applies the colour variant on a screen
// of 3 planes or more. Starting from the stored table each time, it may run again.
xol_object* clk_build_tree() {
  clk_time_look = look_word(9, 0, 0x1100);
  clk_alarm_look = look_word(10, 0, 0x1200);
  // The whole table first: the environment finds a tree's end by its last object's flag.
  for (int16_t i = 0; i < clock_objects; i++) clock_tree[i] = clock_stored[i];
  int16_t k = 0;
  for (int16_t i = 0; i < clock_objects; i++) {
    xol_fix_object(clock_tree, i);
    if (clock_tree[i].type != obj_boxed_text) continue;
    clk_texts[k] = texts_stored[k];
    clk_texts[k].text = reinterpret_cast<far_addr>(clk_bufs[k]);
    clk_bufs[k][0] = ' ';
    clk_bufs[k][1] = ' ';
    clock_tree[i].spec = reinterpret_cast<far_addr>(&clk_texts[k]);
    k++;
  }
  if (screen_planes >= 3) apply_colour_variant();
  return clock_tree;
}
