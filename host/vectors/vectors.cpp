/*
 * Both functions change the vectors between int_disable and int_enable, keeping interrupts out of
 * a half-changed table.
 */
#include "host/vectors/vectors.h"

void vectors_install(const host_vectors& v) {
  int_disable();
  int_vectors[int_xol] = v.xol;
  int_vectors[int_dos] = v.dos;
  int_vectors[int_printer] = v.printer;
  int_enable();
}

void vectors_clear() {
  int_disable();
  for (auto& v : int_vectors) v = nullptr;
  int_enable();
}
