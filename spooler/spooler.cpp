// The Print Spooler's tree and entry points. Its queue, panel, printing and adding of files
// are not built yet: until they are, the tree is empty and every entry point does nothing.
#include "spooler/spooler.h"

xol_object spool_tree[spool_objects];
int16_t spool_count;

xol_object* spl_build_tree() { return spool_tree; }
int16_t spl_print_step() { return 0; }
void spl_next_job() {}
void spl_list_click(int16_t, int16_t, int16_t, int16_t) {}
void spl_button(int16_t) {}
void spl_add_file(uint16_t, const char*, uint32_t, uint16_t, int16_t) {}
void spl_reply(int16_t) {}
