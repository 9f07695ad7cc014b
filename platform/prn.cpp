#include "platform/os.h"

int_handler prn_vector;

void prn_save_vector() {
  int_disable();
  prn_vector = int_vectors[int_printer];
  int_enable();
}

namespace {

// Pushes the flags and calls the saved handler, as the interrupt would.
uint8_t prn_call(uint8_t function, uint8_t c) {
  cpu_regs r{};
  r.ax = reg_make(function, c);
  r.dx = 0;
  if (prn_vector != nullptr) prn_vector(r);
  return reg_hi(r.ax);
}

}  // namespace

int16_t prn_put(uint8_t c) {
  uint8_t status = prn_call(0x02, 0);
  if ((status & (prn_not_busy | prn_selected)) != (prn_not_busy | prn_selected)) return 0;
  status = prn_call(0x00, c);
  if (status & prn_timeout) return 0;
  return 1;
}
