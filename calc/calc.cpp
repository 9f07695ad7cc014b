// The Calculator's keys and memory are not built yet: until they are, calc_press and
// calc_reset do nothing.
#include "calc/calc.h"

bcd_num calc_memory;

int16_t calc_press(int16_t) { return 0; }
void calc_reset() {}
