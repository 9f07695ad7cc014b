/*
 * Keeps a copy of the printer vector that later vector changes leave alone.
 */
#include "platform/os.h"

int_handler prn_vector;

void prn_save_vector() {
  int_disable();
  prn_vector = int_vectors[int_printer];
  int_enable();
}
