// A small window environment for the calculator's tests: it fixes objects up with an 8x16
// cell, gives objects' screen origins, shows every window whole (one visible rectangle, the
// 640x400 screen), and records every call it gets.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/abi/records.h"

struct fake_call {
  int16_t op;
  std::vector<int16_t> in;
  void* tree;
};

extern std::vector<fake_call> fake_calls;

// Installs the environment at interrupt 0xEF and forgets earlier calls; remove() takes it away.
void fake_xol_install();
void fake_xol_remove();

// The calls of one opcode, in order.
std::vector<fake_call> fake_calls_of(int16_t op);
