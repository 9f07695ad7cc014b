// One recording window environment for the accessory's tests.
//
// It reads the gateway's parameter block as the environment does: through ES:BX, and only as
// far as the control row's counts say. Every call is recorded, in order; the test's answer
// then writes the results. Before the answer the row's int_out words are 0 and int_out[0] is
// 1, the usual "done".
//
// The tree helpers below do what the environment does with a tree, so that each test's
// answer can place and fix objects without a copy of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/abi/records.h"
#include "platform/abi/registers.h"

struct xol_fake_call {
  uint16_t cx = 0, dx = 0;
  int16_t op = 0;
  std::vector<int16_t> control;  // the row's five words
  std::vector<int16_t> in;       // int_in, as many words as the row gives
  std::vector<void*> addr;       // addr_in, as many as the row gives
  // addr_in[0] read as a tree (for the operations on a tree); null when the row gives none.
  xol_object* tree() const { return addr.empty() ? nullptr : static_cast<xol_object*>(addr[0]); }
};

struct xol_fake_reply {
  int16_t* out = nullptr;  // int_out
  int out_count = 0;       // the words of int_out the row gives
  int16_t* global = nullptr;
};

using xol_fake_answer = std::function<void(const xol_fake_call& call, xol_fake_reply& reply)>;

// Every call since the last install, in order.
extern std::vector<xol_fake_call> xol_fake_calls;

// Serves interrupt 0xEF from now on with the given answer (none: every call is only
// recorded), and forgets earlier calls. remove() takes it away.
void xol_fake_install(xol_fake_answer answer = nullptr);
void xol_fake_remove();

// The calls of one opcode, in order.
std::vector<xol_fake_call> xol_fake_calls_of(int16_t op);

// Reads one trap's parameter block; a test failure and false when ES:BX addresses no whole
// block or CX and DX are not the window environment's.
bool xol_fake_decode(const cpu_regs& regs, xol_fake_call& call, xol_fake_reply& reply);

// The environment's work on a tree: the parent of an object (the object whose chain of
// children holds it, -1 for the root), an object's screen origin, and the fix-up of its
// stored cells and pixels to pixels with the given cell.
int16_t xol_fake_parent(const xol_object* tree, int16_t obj);
void xol_fake_origin(const xol_object* tree, int16_t obj, int16_t* x, int16_t* y);
void xol_fake_fix(xol_object* tree, int16_t obj, int16_t cell_w, int16_t cell_h);
