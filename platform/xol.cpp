/*
 * Carries an operation from its filled argument arrays through the trap and back. The caller
 * stores its arguments in the shared arrays, xol_call selects the control row and raises the
 * interrupt with ES:BX on the one parameter block, and results come back in xol_int_out. Since all
 * operations share these arrays, results must be copied out before the next call, and calls must
 * not overlap.
 */
#include "platform/xol.h"

#include "platform/abi/far.h"
#include "platform/interrupts.h"

int16_t xol_global[xol_global_words];
int16_t xol_int_in[xol_int_in_words];
int16_t xol_int_out[xol_int_out_words];
void* xol_addr_in[xol_addr_in_count];
void* xol_addr_out[xol_addr_out_count];
int16_t msg_buf[msg_words];

// The array pointers are set once here; control stays null until xol_call picks a row.
param_block xol_params = {nullptr, xol_global, xol_int_in, xol_int_out, xol_addr_in, xol_addr_out};

namespace {

// The struct is needed because a function cannot return a bare array.
struct counts_table {
  int16_t rows[xol_opcodes][5];
};

constexpr counts_table make_counts() {
  // Starts all zero, so opcodes without a row below keep five zeros.
  counts_table t{};
  auto row = [&t](int16_t op, int16_t in, int16_t out, int16_t ain, int16_t aout) {
    t.rows[op][0] = op;
    t.rows[op][1] = in;
    t.rows[op][2] = out;
    t.rows[op][3] = ain;
    t.rows[op][4] = aout;
  };
  // clang-format off
  //  opcode                     int_in int_out addr_in addr_out
  row(xol_op_start,                 0,     1,     0,     0);
  row(xol_op_send,                  2,     1,     1,     0);
  row(xol_op_wait_ms,               2,     1,     0,     0);
  // 16 words are four settings, two rectangles of five and two timer words; 7 are the events and
  // six details.
  row(xol_op_event_multi,          16,     7,     1,     0);
  row(xol_op_desk_entry,            1,     1,     1,     0);
  row(xol_op_draw,                  6,     1,     1,     0);
  row(xol_op_find,                  4,     1,     1,     0);
  row(xol_op_origin,                1,     3,     1,     0);
  row(xol_op_set_state,             8,     1,     1,     0);
  row(xol_op_alert,                 1,     1,     1,     0);
  row(xol_op_rubber_box,            4,     3,     0,     0);
  row(xol_op_effect_grow,           8,     1,     0,     0);
  row(xol_op_effect_shrink,         8,     1,     0,     0);
  row(xol_op_track_press,           4,     1,     1,     0);
  row(xol_op_cell_size,             0,     5,     0,     0);
  row(xol_op_pointer,               1,     1,     1,     0);
  row(xol_op_pointer_state,         0,     5,     0,     0);
  row(xol_op_pick_file,             0,     2,     2,     0);
  row(xol_op_win_create,            5,     1,     0,     0);
  row(xol_op_win_open,              5,     1,     0,     0);
  row(xol_op_win_close,             1,     1,     0,     0);
  row(xol_op_win_delete,            1,     1,     0,     0);
  row(xol_op_win_get,               2,     5,     0,     0);
  row(xol_op_win_set,               6,     1,     1,     0);
  row(xol_op_screen_lock,           1,     1,     0,     0);
  row(xol_op_win_calc,              6,     5,     0,     0);
  row(xol_op_fix_object,            1,     1,     1,     0);
  // clang-format on
  return t;
}

constexpr counts_table counts = make_counts();

// param_block never moves, so it keeps one segment for the life of the program.
uint16_t params_segment() {
  static uint16_t segment = far_map(&xol_params, sizeof xol_params);
  return segment;
}

}  // namespace

const int16_t (&xol_counts)[xol_opcodes][5] = counts.rows;

int16_t xol_call(int16_t opcode) {
  // Checked before the table is indexed; the block stays untouched.
  if (opcode < 0 || opcode >= xol_opcodes) return 0;
  xol_params.control = xol_counts[opcode];
  cpu_regs regs{};
  regs.cx = xol_trap_number;
  regs.dx = 0;
  regs.es = params_segment();
  regs.bx = 0;
  int_raise(int_xol, regs);
  // Nothing clears this word before the trap, so an unserved call returns its earlier value.
  return xol_int_out[0];
}
