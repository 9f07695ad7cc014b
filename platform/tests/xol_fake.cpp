/*
 * Plays the window environment's side of the trap for tests. The installed handler decodes the
 * parameter block, presets the result words, records the call and then hands both to the test's
 * answer, which may overwrite the results. The recorded list and the current answer are shared by
 * the whole test program: installing resets both, while removing keeps the list readable. The tree
 * helpers are independent of this and work on object arrays linked by index.
 */
#include "platform/tests/xol_fake.h"

#include <gtest/gtest.h>

#include "platform/abi/far.h"
#include "platform/abi/trap.h"
#include "platform/abi/vectors.h"

std::vector<xol_fake_call> xol_fake_calls;

namespace {

xol_fake_answer current_answer;

void recording_trap(cpu_regs& r) {
  xol_fake_call call;
  xol_fake_reply reply;
  // A trap that fails to decode is neither recorded nor answered.
  if (!xol_fake_decode(r, call, reply)) return;
  for (int i = 0; i < reply.out_count; i++) reply.out[i] = 0;
  if (reply.out_count > 0) reply.out[0] = 1;
  xol_fake_calls.push_back(call);
  if (current_answer) current_answer(xol_fake_calls.back(), reply);
}

// The low byte counts cells and the high byte adds pixels: 0x0302 with a cell of 8 gives 2 * 8 + 3
// = 19.
int16_t pixels(int16_t stored, int16_t cell) {
  auto u = static_cast<uint16_t>(stored);
  return static_cast<int16_t>((u & 0xFF) * cell + (u >> 8));
}

}  // namespace

bool xol_fake_decode(const cpu_regs& r, xol_fake_call& call, xol_fake_reply& reply) {
  uint32_t readable = 0;
  auto* pb = static_cast<param_block*>(far_resolve(r.es, r.bx, &readable));
  if (pb == nullptr || readable < sizeof(param_block)) {
    ADD_FAILURE() << "ES:BX addresses no parameter block";
    return false;
  }
  if (r.cx != xol_trap_number || r.dx != 0) {
    ADD_FAILURE() << "the trap came with CX " << r.cx << " and DX " << r.dx;
    return false;
  }
  call.cx = r.cx;
  call.dx = r.dx;
  call.control.assign(pb->control, pb->control + 5);
  call.op = pb->control[0];
  call.in.assign(pb->int_in, pb->int_in + pb->control[1]);
  call.addr.assign(pb->addr_in, pb->addr_in + pb->control[3]);
  reply.out = pb->int_out;
  reply.out_count = pb->control[2];
  reply.global = pb->global;
  return true;
}

void xol_fake_install(xol_fake_answer answer) {
  xol_fake_calls.clear();
  current_answer = std::move(answer);
  int_vectors[int_xol] = recording_trap;
}

void xol_fake_remove() {
  int_vectors[int_xol] = nullptr;
  current_answer = nullptr;
}

std::vector<xol_fake_call> xol_fake_calls_of(int16_t op) {
  std::vector<xol_fake_call> v;
  for (const auto& c : xol_fake_calls) {
    if (c.op == op) v.push_back(c);
  }
  return v;
}

int16_t xol_fake_parent(const xol_object* tree, int16_t obj) {
  for (int16_t p = 0;; p++) {
    // The last child's next leads back to its parent, so reaching p ends the chain.
    for (int16_t c = tree[p].head; c != -1 && c != p; c = tree[c].next) {
      if (c == obj) return p;
    }
    if (tree[p].flags & flag_last) return -1;
  }
}

void xol_fake_origin(const xol_object* tree, int16_t obj, int16_t* x, int16_t* y) {
  int sx = 0, sy = 0;
  for (int16_t j = obj; j != -1; j = xol_fake_parent(tree, j)) {
    sx += tree[j].x;
    sy += tree[j].y;
  }
  *x = static_cast<int16_t>(sx);
  *y = static_cast<int16_t>(sy);
}

// Converts in place, so fix each object once; a second pass would read pixels as cells.
void xol_fake_fix(xol_object* tree, int16_t obj, int16_t cell_w, int16_t cell_h) {
  xol_object& o = tree[obj];
  o.x = pixels(o.x, cell_w);
  o.y = pixels(o.y, cell_h);
  o.w = pixels(o.w, cell_w);
  o.h = pixels(o.h, cell_h);
}
