// Fills the machine's interrupt vectors with the host's services before the accessory starts.
#pragma once

#include "platform/abi/vectors.h"

struct host_vectors {
  int_handler xol = nullptr;      // 0xEF, the window environment
  int_handler dos = nullptr;      // 0x21, the OS
  int_handler printer = nullptr;  // 0x17, printer 0
};

void vectors_install(const host_vectors& v);
// Every vector back to "nobody serves it".
void vectors_clear();
