// Raising an interrupt, as the accessory reaches the window environment, the OS and the
// printer. The vectors and the register frame are the machine's (platform/abi).
#pragma once

#include <cstdint>

#include "platform/abi/vectors.h"

inline void int_raise(uint8_t number, cpu_regs& regs) {
  int_handler handler = int_vectors[number];
  if (handler != nullptr) handler(regs);
}
