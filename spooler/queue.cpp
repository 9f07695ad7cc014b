// Selecting list lines with the mouse, "Delete Name", and the removal of an entry from the
// queue. A line's selected state marks its entry for deletion and moves with the entry.
#include "platform/os.h"
#include "platform/xol.h"
#include "shell/shell.h"
#include "spooler/spooler.h"

namespace {

bool in_use(int16_t line_object) {
  return spool_queue.name[line_object - spool_obj_first_line] != nullptr;
}

bool is_line(int16_t object) {
  return object >= spool_obj_first_line && object <= spool_obj_last_line;
}

void deselect_all(int16_t skip) {
  const xol_object& root = spool_tree[spool_obj_root];
  spl_select_in_rect(skip, root.x, root.y, root.w, root.h, state_selected, 0);
}

}  // namespace

void spl_set_state(int16_t object, uint16_t state) {
  win_object_state(spool_tree, object, static_cast<int16_t>(state));
}

void spl_select_in_rect(int16_t skip, int16_t x, int16_t y, int16_t w, int16_t h, uint16_t bits,
                        int16_t set) {
  for (int16_t o = spool_tree[spool_obj_list].head; o != spool_obj_list; o = spool_tree[o].next) {
    if (o == skip || !in_use(o)) continue;
    int16_t r[4];
    xol_origin(spool_tree, o, &r[0], &r[1]);
    r[2] = spool_tree[o].w;
    r[3] = spool_tree[o].h;
    if (rect_intersect(x, y, w, h, r) != 1) continue;
    uint16_t old_state = spool_tree[o].state;
    uint16_t new_state = set ? (old_state | bits) : (old_state & ~bits);
    if (new_state != old_state) spl_set_state(o, new_state);
  }
}

void spl_list_click(int16_t x, int16_t y, int16_t, int16_t shift) {
  bool extend = (shift & (xol_shift_right | xol_shift_left)) != 0;
  int16_t o = xol_find(spool_tree, 0, 8, x, y);
  if (is_line(o) && in_use(o)) {
    uint16_t s = spool_tree[o].state;
    if (extend) {
      s ^= state_selected;
    } else if (!(s & state_selected)) {
      deselect_all(o);
      s |= state_selected;
    }
    if (s != spool_tree[o].state) spl_set_state(o, s);
  } else {
    deselect_all(o);
  }
  int16_t px, py, buttons, now_shift;
  xol_pointer_state(&px, &py, &buttons, &now_shift);
  if (buttons & 0x01) spl_rubber_band(px, py);
}

void spl_rubber_band(int16_t x, int16_t y) {
  int16_t o = xol_find(spool_tree, 0, 8, x, y);
  if (o != spool_obj_root && o != spool_obj_list) return;
  int16_t w, h;
  xol_rubber_box(x, y, 6, 6, &w, &h);
  spl_select_in_rect(o, x, y, w, h, state_selected, 1);
}

void spl_button(int16_t obj) {
  if (obj == spool_obj_add) {
    // A disabled button still reaches us, and the press left it drawn enabled: with the
    // queue full there is nothing to pick a file for, so only its state is set again.
    if (spool_count >= spool_max) {
      spl_update_buttons();
      return;
    }
    spl_add_name();
  } else if (obj == spool_obj_delete) {
    spl_delete_names();
    // As above: a press on the disabled button must not leave it looking enabled.
    spl_update_buttons();
  }
}

void spl_delete_names() {
  int deleted = 0;
  bool printing_deleted = false;
  bool printing_was_raw = false;
  int16_t o = spool_tree[spool_obj_list].head;
  while (o != spool_obj_list) {
    if (!(spool_tree[o].state & state_selected)) {
      o = spool_tree[o].next;
      continue;
    }
    spool_tree[o].state = 0;
    if (!in_use(o)) continue;
    int16_t entry = static_cast<int16_t>(o - spool_obj_first_line);
    if (o == spool_obj_first_line && !printing_deleted) {
      printing_deleted = true;
      printing_was_raw = spool_queue.text_mode[0] == 0;
    }
    spl_remove(entry);
    deleted++;
  }
  if (deleted == 0) return;
  if (printing_deleted) {
    spl_end_job();
    // A text entry had its form feed as it left; a raw one gets it here, so the page
    // comes out whatever the entry's mode.
    if (printing_was_raw) spl_form_feed();
    if (spool_count != 0) spl_start_job(spool_queue.name[0], spool_queue.text_mode[0]);
  }
  spl_refresh(spool_obj_list);
}

void spl_remove(int16_t i) {
  if (i < 0 || i >= spool_max || spool_queue.name[i] == nullptr) return;
  spool_count--;
  // A file printed only as far as 4 GiB is kept: deleting it would lose the rest.
  bool cut_short = i == 0 && spool_job.cut_short != 0;
  if (spool_queue.delete_after[i] != 0 && !cut_short) os_delete(spool_queue.name[i]);
  spool_queue.name[i][0] = 0;
  if (i == 0 && spool_queue.text_mode[0] != 0) spl_form_feed();
  for (int j = i; j < spool_max - 1; j++) {
    spool_queue.name[j] = spool_queue.name[j + 1];
    spool_queue.delete_after[j] = spool_queue.delete_after[j + 1];
    spool_queue.text_mode[j] = spool_queue.text_mode[j + 1];
    spool_queue.copies[j] = spool_queue.copies[j + 1];
    spool_tree[spool_obj_first_line + j].state = spool_tree[spool_obj_first_line + j + 1].state;
  }
  spool_queue.name[spool_max - 1] = nullptr;
  spool_queue.delete_after[spool_max - 1] = 0;
  spool_queue.text_mode[spool_max - 1] = 0;
  spool_queue.copies[spool_max - 1] = 0;
  spool_tree[spool_obj_last_line].state = 0;
  spl_update_buttons();
}
