// The Calculator's tree and entry points. Its panel, entry, operations and memory are not
// built yet: until they are, the tree is empty and every entry point does nothing.
#include "calc/calc.h"

xol_object calc_tree[calc_objects];
char calc_display[16];
int16_t calc_last_key;
bcd_num calc_memory;
uint32_t calc_blank_look, calc_m_look;

xol_object* calc_build_tree() { return calc_tree; }
int16_t calc_key_to_button(uint8_t) { return 0; }
int16_t calc_press(int16_t) { return 0; }
void calc_reset() {}
