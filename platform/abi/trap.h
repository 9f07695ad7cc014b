// The window environment's trap, as the accessory raises it and the environment answers it.
//
// Interrupt 0xEF (int_xol) with CX = xol_trap_number, DX = 0 and ES:BX addressing a
// param_block: the far addresses of control (the opcode, then the counts of int_in, int_out,
// addr_in and addr_out given), global, int_in, int_out, addr_in and addr_out. Beside them,
// the opcodes and the code words their arguments and results use.
#pragma once

#include <cstdint>

constexpr uint16_t xol_trap_number = 200;

struct param_block {
  const int16_t* control;  // opcode, then the counts of int_in, int_out, addr_in, addr_out
  int16_t* global;
  int16_t* int_in;
  int16_t* int_out;
  void** addr_in;
  void** addr_out;
};

constexpr int xol_global_words = 15;
constexpr int xol_int_in_words = 16;
constexpr int xol_int_out_words = 7;
constexpr int xol_addr_in_count = 4;
constexpr int xol_addr_out_count = 7;
constexpr int xol_opcodes = 125;

// Global word 10: the colour plane count.
constexpr int xol_global_planes = 10;

// Opcodes.
constexpr int16_t xol_op_start = 10;
constexpr int16_t xol_op_send = 12;
constexpr int16_t xol_op_wait_ms = 24;
constexpr int16_t xol_op_event_multi = 25;
constexpr int16_t xol_op_desk_entry = 35;
constexpr int16_t xol_op_draw = 42;
constexpr int16_t xol_op_find = 43;
constexpr int16_t xol_op_origin = 44;
constexpr int16_t xol_op_set_state = 47;
constexpr int16_t xol_op_alert = 52;
constexpr int16_t xol_op_rubber_box = 70;
constexpr int16_t xol_op_effect_grow = 73;
constexpr int16_t xol_op_effect_shrink = 74;
constexpr int16_t xol_op_track_press = 75;
constexpr int16_t xol_op_cell_size = 77;
constexpr int16_t xol_op_pointer = 78;
constexpr int16_t xol_op_pointer_state = 79;
constexpr int16_t xol_op_pick_file = 90;
constexpr int16_t xol_op_win_create = 100;
constexpr int16_t xol_op_win_open = 101;
constexpr int16_t xol_op_win_close = 102;
constexpr int16_t xol_op_win_delete = 103;
constexpr int16_t xol_op_win_get = 104;
constexpr int16_t xol_op_win_set = 105;
constexpr int16_t xol_op_screen_lock = 107;
constexpr int16_t xol_op_win_calc = 108;
constexpr int16_t xol_op_fix_object = 114;

// Event bits of xol_event_multi.
constexpr int16_t xol_ev_key = 1;
constexpr int16_t xol_ev_button = 2;
constexpr int16_t xol_ev_message = 16;
constexpr int16_t xol_ev_timer = 32;

// Pointer forms.
constexpr int16_t xol_ptr_arrow = 0;
constexpr int16_t xol_ptr_busy = 2;
constexpr int16_t xol_ptr_hide = 256;
constexpr int16_t xol_ptr_show = 257;

// Window fields.
constexpr int16_t xol_wf_title = 2;
constexpr int16_t xol_wf_work = 4;
constexpr int16_t xol_wf_outer = 5;
constexpr int16_t xol_wf_top = 10;
constexpr int16_t xol_wf_first = 11;
constexpr int16_t xol_wf_next = 12;

// Window kind bits: 1 title, 2 close box, 8 move bar.
constexpr int16_t xol_kind_title = 0x01;
constexpr int16_t xol_kind_close = 0x02;
constexpr int16_t xol_kind_move = 0x08;

// Shift state bits.
constexpr int16_t xol_shift_right = 0x01;
constexpr int16_t xol_shift_left = 0x02;
constexpr int16_t xol_shift_ctrl = 0x04;
constexpr int16_t xol_shift_alt = 0x08;
