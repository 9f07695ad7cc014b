// The trap: one dispatcher for the window environment's operations, a comment per opcode;
// each goes to the part that owns what it concerns, or to the front when it spans them. The
// installed core is the only state here.
//
// The parameter block is read through ES:BX only as far as its far segment reaches, and each
// array only as far as the control row's counts say (never past the gateway's array sizes);
// inputs not given read as 0, and results are written back only as far as int_out's count.
#include <algorithm>

#include "host/xol/env_core.h"
#include "host/xol/env_render.h"
#include "platform/abi/far.h"
#include "platform/abi/trap.h"

env_core* env_core::installed_ = nullptr;

void env_core::install() { installed_ = this; }
env_core* env_core::installed() { return installed_; }

void env_trap(cpu_regs& regs) {
  if (env_core::installed() != nullptr) env_core::installed()->trap(regs);
}

void env_core::trap(cpu_regs& regs) {
  if (regs.cx != xol_trap_number) return;
  uint32_t readable = 0;
  auto* pb = static_cast<param_block*>(far_resolve(regs.es, regs.bx, &readable));
  if (pb == nullptr || readable < sizeof(param_block) || pb->control == nullptr) return;
  // The idle pass of printing comes millions of times a second: answered before the block is
  // unpacked, when nothing is pending, and with no call at all when nothing is due either.
  if (events_.quiet_idle_pass(*pb)) return;
  trap_busy(*pb);
}

// Out of the trap's line, so that the quiet idle pass needs no frame.
[[gnu::noinline]] void env_core::trap_busy(param_block& pb) {
  bool hooks_ran = false;
  if (!events_.idle_pass(pb, &hooks_ran)) trap_unpacked(pb, hooks_ran);
  if (busy_trap_watch_ != nullptr) busy_trap_watch_();
}

[[gnu::noinline]] void env_core::trap_unpacked(param_block& block, bool hooks_ran) {
  param_block* pb = &block;
  const int16_t* control = pb->control;
  int opcode = control[0];
  int n_in = std::clamp<int>(control[1], 0, xol_int_in_words);
  int n_out = std::clamp<int>(control[2], 1, xol_int_out_words);  // int_out[0] always answers
  int n_addr = std::clamp<int>(control[3], 0, xol_addr_in_count);
  op_args a;
  a.global = pb->global;
  if (pb->int_in != nullptr && n_in == xol_int_in_words) {
    a.in = pb->int_in;
  } else {
    std::fill(std::begin(a.in_copy), std::end(a.in_copy), int16_t{0});
    if (pb->int_in != nullptr) std::copy(pb->int_in, pb->int_in + n_in, a.in_copy);
    a.in = a.in_copy;
  }
  const bool out_whole = pb->int_out != nullptr && n_out == xol_int_out_words;
  a.out = out_whole ? pb->int_out : a.out_copy;
  std::fill(a.out, a.out + xol_int_out_words, int16_t{0});
  // A small number where an address belongs (a spec not yet fixed up, a stray word) is no
  // address: the operations see null and answer as for a missing argument.
  for (int i = 0; pb->addr_in != nullptr && i < n_addr; i++) {
    void* p = pb->addr_in[i];
    a.addr[i] = reinterpret_cast<uintptr_t>(p) < env_lowest_address ? nullptr : p;
  }

  int16_t result = 0;
  switch (opcode) {
    case xol_op_start:  // register the application: its id, and the global words
      result = op_start(a);
      break;
    case xol_op_send:  // a message to an application (the accessory itself included)
      result = events_.op_send(a);
      break;
    case xol_op_wait_ms:  // let time pass
      result = events_.op_wait_ms(a);
      break;
    case xol_op_event_multi:  // wait for keys, a button, messages and a timer at once
      result = events_.op_event_multi(a, hooks_ran);
      break;
    case xol_op_desk_entry:  // an entry in the desk menu
      result = desk_.op_desk_entry(a);
      break;
    case xol_op_draw:  // draw a tree, clipped
      result = op_draw(a);
      break;
    case xol_op_find:  // the object under a point
      result = op_find(a);
      break;
    case xol_op_origin:  // an object's screen position
      result = op_origin(a);
      break;
    case xol_op_set_state:  // set an object's state, redrawn when asked
      result = op_set_state(a);
      break;
    case xol_op_alert:  // a box of lines and buttons, until one is chosen
      result = op_alert(a);
      break;
    case xol_op_rubber_box:  // drag a box from a corner while the button is down
      result = op_rubber_box(a);
      break;
    case xol_op_effect_grow:  // outline frames from a small box to a large one
      result = op_effect(a, true);
      break;
    case xol_op_effect_shrink:  // and back
      result = op_effect(a, false);
      break;
    case xol_op_track_press:  // follow a press on an object until the button is let go
      result = op_track_press(a);
      break;
    case xol_op_cell_size:  // the character cell and box sizes
      result = op_cell_size(a);
      break;
    case xol_op_pointer:  // the pointer's form, hiding and showing
      result = op_pointer(a);
      break;
    case xol_op_pointer_state:  // where the pointer is, the buttons and shift keys
      result = events_.op_pointer_state(a);
      break;
    case xol_op_pick_file:  // the file picker
      result = op_pick_file(a);
      break;
    case xol_op_win_create:  // a new window, not yet shown
      result = windows_.op_create(a);
      break;
    case xol_op_win_open:  // show a window on top
      result = windows_.op_open(a);
      break;
    case xol_op_win_close:  // take a window off the screen
      result = windows_.op_close(a);
      break;
    case xol_op_win_delete:  // free a window's handle
      result = windows_.op_delete(a);
      break;
    case xol_op_win_get:  // a window's areas, the top window, its visible rectangles
      result = windows_.op_get(a);
      break;
    case xol_op_win_set:  // a window's title, place, or place in the stack
      result = windows_.op_set(a);
      break;
    case xol_op_screen_lock:  // bracket a pass that updates the screen
      result = op_screen_lock(a);
      break;
    case xol_op_win_calc:  // outer rectangle from work area and back
      result = env_window_stack::op_calc(a);
      break;
    case xol_op_fix_object:  // character cells to pixels
      result = op_fix_object(a);
      break;
    default:  // an operation this environment does not offer
      result = 0;
      break;
  }
  a.out[0] = result;
  if (!out_whole && pb->int_out != nullptr) std::copy(a.out, a.out + n_out, pb->int_out);
}
