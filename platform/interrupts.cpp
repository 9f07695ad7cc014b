#include "platform/interrupts.h"

int_handler int_vectors[256];

void int_raise(uint8_t number, cpu_regs& regs) {
  int_handler handler = int_vectors[number];
  if (handler != nullptr) handler(regs);
}

void int_disable() {}
void int_enable() {}
