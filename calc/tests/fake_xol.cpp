/*
 * Answers the calculator's window environment calls in tests. A handler in the interrupt table
 * finds the parameter block through ES:BX, records the call, and then writes the output words.
 * Opcodes without a case of their own get 1 in the first output word and nothing else. The record
 * is shared by all tests and grows until the next install; removing the handler leaves it
 * readable.
 */
#include "calc/tests/fake_xol.h"

#include "platform/abi/far.h"
#include "platform/interrupts.h"
#include "platform/xol.h"

std::vector<fake_call> fake_calls;

namespace {

constexpr int cell_w = 8, cell_h = 16;

// Low byte times the cell size plus the high byte: 0x0301 with a 16-pixel cell gives 19.
int16_t pixels(int16_t stored, int cell) {
  auto u = static_cast<uint16_t>(stored);
  return static_cast<int16_t>((u & 0xFF) * cell + (u >> 8));
}

// The parent of object j: the object whose chain of children holds j.
int16_t parent_of(const xol_object* tree, int16_t j) {
  for (int16_t k = 0;; k++) {
    // The last child's next is its parent, so reaching k again ends the chain.
    for (int16_t c = tree[k].head; c != -1 && c != k; c = tree[c].next) {
      if (c == j) return k;
    }
    if (tree[k].flags & flag_last) return -1;
  }
}

void fake_trap(cpu_regs& r) {
  auto* pb = static_cast<param_block*>(far_resolve(r.es, r.bx, nullptr));
  int16_t op = pb->control[0];
  // Calls that pass no address are recorded with a null tree.
  auto* tree = static_cast<xol_object*>(pb->control[3] > 0 ? pb->addr_in[0] : nullptr);
  fake_calls.push_back({op, std::vector<int16_t>(pb->int_in, pb->int_in + pb->control[1]), tree});
  int16_t* in = pb->int_in;
  int16_t* out = pb->int_out;
  out[0] = 1;
  switch (op) {
    case xol_op_fix_object: {
      xol_object& o = tree[in[0]];
      o.x = pixels(o.x, cell_w);
      o.y = pixels(o.y, cell_h);
      o.w = pixels(o.w, cell_w);
      o.h = pixels(o.h, cell_h);
      break;
    }
    case xol_op_origin: {
      int16_t x = 0, y = 0;
      // Coordinates are relative to the parent, so the origin is the sum up to the root, whose
      // parent is -1.
      for (int16_t j = in[0]; j != -1; j = parent_of(tree, j)) {
        x = static_cast<int16_t>(x + tree[j].x);
        y = static_cast<int16_t>(y + tree[j].y);
      }
      out[1] = x;
      out[2] = y;
      break;
    }
    case xol_op_win_get: {  // one visible rectangle, the whole screen
      bool first = in[1] == xol_wf_first;
      out[1] = 0;
      out[2] = 0;
      // Any request after the first gets an empty rectangle, which ends the caller's walk.
      out[3] = first ? 640 : 0;
      out[4] = first ? 400 : 0;
      break;
    }
    default:
      break;
  }
}

}  // namespace

void fake_xol_install() {
  fake_calls.clear();
  int_vectors[int_xol] = fake_trap;
}

void fake_xol_remove() { int_vectors[int_xol] = nullptr; }

std::vector<fake_call> fake_calls_of(int16_t op) {
  std::vector<fake_call> v;
  for (const auto& c : fake_calls) {
    if (c.op == op) v.push_back(c);
  }
  return v;
}
