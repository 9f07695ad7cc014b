// The Print Spooler: what the shell and the rest of the accessory call.
#pragma once

#include <cstdint>

#include "shell/records.h"

constexpr int spool_objects = 16;
extern xol_object spool_tree[spool_objects];
extern int16_t spool_count;

xol_object* spl_build_tree();
int16_t spl_print_step();
void spl_next_job();
void spl_list_click(int16_t x, int16_t y, int16_t buttons, int16_t shift);
void spl_button(int16_t obj);
// Queues the name at name (readable bytes may be read there), or refuses it; the reply is
// spl_reply's.
void spl_add_file(uint16_t length, const char* name, uint32_t readable, uint16_t copies,
                  int16_t delete_after);
void spl_reply(int16_t receiver);
