// The spooler's window: its tree, the twelve list lines that show the queue, and the two
// buttons under them, which enable and disable themselves with the queue's length.
#include "platform/os.h"
#include "platform/xol.h"
#include "shell/shell.h"
#include "spooler/spooler.h"

spool_queue_arrays spool_queue;
char spool_slots[spool_max][spool_slot_bytes];
char spool_lines[spool_max][spool_line_bytes];
int16_t spool_count;

namespace {

const char add_text[] = "Add Name...";
const char delete_text[] = "Delete Name";

constexpr uint32_t root_look = look_word(0, 0, 0x0100);
constexpr uint32_t root_colour_look = look_word(0, 0, 0x0175);
constexpr uint32_t list_look = look_word(0, -2, 0x1100);

// Until the tree is built, a text object holds the number of its text in place of its address.
constexpr far_addr text_no(int n) { return static_cast<far_addr>(n); }

}  // namespace

// clang-format off
xol_object spool_tree[spool_objects] = {
//  next head tail  type        flags   state  spec         x          y          w          h
  {  -1,   1,  15, obj_box,    0x0000,  0,     root_look,   cells(0),  cells(0),  cells(20), cells(18)},
  {  14,   2,  13, obj_box,    0x0000,  0,     list_look,   cells(2),  cells(1),  cells(16), cells(12)},
  {   3,  -1,  -1, obj_text,   0x0000,  0,     text_no(0),  cells(1),  cells(0),  cells(14), cells(1)},
  {   4,  -1,  -1, obj_text,   0x0000,  0,     text_no(1),  cells(1),  cells(1),  cells(14), cells(1)},
  {   5,  -1,  -1, obj_text,   0x0000,  0,     text_no(2),  cells(1),  cells(2),  cells(14), cells(1)},
  {   6,  -1,  -1, obj_text,   0x0000,  0,     text_no(3),  cells(1),  cells(3),  cells(14), cells(1)},
  {   7,  -1,  -1, obj_text,   0x0000,  0,     text_no(4),  cells(1),  cells(4),  cells(14), cells(1)},
  {   8,  -1,  -1, obj_text,   0x0000,  0,     text_no(5),  cells(1),  cells(5),  cells(14), cells(1)},
  {   9,  -1,  -1, obj_text,   0x0000,  0,     text_no(6),  cells(1),  cells(6),  cells(14), cells(1)},
  {  10,  -1,  -1, obj_text,   0x0000,  0,     text_no(7),  cells(1),  cells(7),  cells(14), cells(1)},
  {  11,  -1,  -1, obj_text,   0x0000,  0,     text_no(8),  cells(1),  cells(8),  cells(14), cells(1)},
  {  12,  -1,  -1, obj_text,   0x0000,  0,     text_no(9),  cells(1),  cells(9),  cells(14), cells(1)},
  {  13,  -1,  -1, obj_text,   0x0000,  0,     text_no(10), cells(1),  cells(10), cells(14), cells(1)},
  {   1,  -1,  -1, obj_text,   0x0000,  0,     text_no(11), cells(1),  cells(11), cells(14), cells(1)},
  {  15,  -1,  -1, obj_button, 0x0005,  0,     text_no(12), cells(2),  cells(14), cells(16), cells(1)},
  {   0,  -1,  -1, obj_button, 0x0025,  0,     text_no(13), cells(2),  cells(16), cells(16), cells(1)},
};
// clang-format on

xol_object* spl_build_tree() {
  for (int16_t o = 0; o < spool_objects; o++) xol_fix_object(spool_tree, o);

  // The twelve lines, then the two buttons' texts, in index order.
  int text = 0;
  for (int16_t o = 0; o < spool_objects; o++) {
    xol_object& ob = spool_tree[o];
    if (ob.type != obj_text && ob.type != obj_button) continue;
    if (text < spool_max) {
      ob.spec = reinterpret_cast<far_addr>(spool_lines[text]);
      if (ob.type == obj_text) spool_lines[text][0] = 0;
    } else {
      ob.spec = reinterpret_cast<far_addr>(text == spool_max ? add_text : delete_text);
    }
    text++;
  }
  if (screen_planes >= 3) spool_tree[spool_obj_root].spec = root_colour_look;

  for (int k = 0; k < spool_max; k++) {
    spool_queue.name[k] = nullptr;
    spool_slots[k][0] = 0;
    spool_queue.delete_after[k] = 0;
    spool_queue.text_mode[k] = 0;
    spool_queue.copies[k] = 0;
  }
  spool_count = 0;
  spool_tree[spool_obj_add].state = 0;
  spool_tree[spool_obj_delete].state = state_disabled;

  spool_dir_mask[0] = static_cast<char>('A' + os_get_drive());
  const char rest[] = ":*.*";
  for (int i = 0; i < 5; i++) spool_dir_mask[1 + i] = rest[i];

  spl_make_lines();
  return spool_tree;
}

namespace {

// Writes the line for file part f of n characters. The usual layout is one space, the part
// before the first '.' padded to 9 columns, then the rest from that '.' padded to 14.
//
// A line holds 14 characters; only other programs can send a name too long for that layout.
// When the name itself fits, the padding before its '.' shrinks so that the rest ends in
// the last column. When it does not fit, the line shows the name's first characters, a '~'
// for what was left out, and its extension (from the last '.', at most 8 characters, else
// the name's last 8 characters), so that the kind of file stays visible.
void make_line(char* line, const char* f, int n) {
  int b = 0;
  while (b < n && f[b] != '.') b++;
  int e = n - b;
  int used = (1 + b > 9 ? 1 + b : 9) + e;
  int at = 0;
  line[at++] = ' ';
  if (used <= 14 || 1 + n <= 14) {
    int rest_at = used <= 14 ? 9 : 14 - e;
    for (int i = 0; i < b; i++) line[at++] = f[i];
    while (at < rest_at) line[at++] = ' ';
    for (int i = b; i < n; i++) line[at++] = f[i];
  } else {
    int dot = n;
    while (dot > 0 && f[dot - 1] != '.') dot--;
    int tail = dot > 0 ? n - (dot - 1) : 0;
    if (tail > 8) tail = 8;
    for (int i = 0; i < 12 - tail; i++) line[at++] = f[i];
    line[at++] = '~';
    for (int i = n - tail; i < n; i++) line[at++] = f[i];
  }
  while (at < 14) line[at++] = ' ';
  line[at] = 0;
}

}  // namespace

void spl_make_lines() {
  for (int k = 0; k < spool_max; k++) {
    char* line = spool_lines[k];
    const char* name = spool_queue.name[k];
    line[0] = 0;
    if (name == nullptr || name[0] == 0) continue;
    int start = 0, n = 0;
    for (int i = 0; name[i] != 0 && i < spool_slot_bytes; i++) {
      if (name[i] == '\\' || name[i] == ':') start = i + 1;
      n = i + 1;
    }
    if (n == start) continue;
    make_line(line, name + start, n - start);
  }
}

void spl_refresh(int16_t object) {
  spl_make_lines();
  if (spool_wh == 0) return;
  int16_t x, y;
  xol_origin(spool_tree, object, &x, &y);
  int16_t msg[msg_words] = {msg_redraw,          ap_id, 0, spool_wh, x, y, spool_tree[object].w,
                            spool_tree[object].h};
  xol_send(ap_id, 16, msg);
}

void spl_update_buttons() {
  uint16_t& add = spool_tree[spool_obj_add].state;
  uint16_t& del = spool_tree[spool_obj_delete].state;
  if (spool_count < spool_max && add != 0) {
    add = 0;
    spl_refresh(spool_obj_add);
  }
  if (spool_count == 0 && del != state_disabled) {
    del = state_disabled;
    spl_refresh(spool_obj_delete);
  }
  if (spool_count == spool_max && add != state_disabled) {
    add = state_disabled;
    spl_refresh(spool_obj_add);
  }
  if (spool_count != 0 && del != 0) {
    del = 0;
    spl_refresh(spool_obj_delete);
  }
}
