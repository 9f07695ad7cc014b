// The Print Spooler: what the shell and the rest of the accessory call.
#pragma once

#include <cstdint>

#include "platform/abi/records.h"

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

// ---- The queue and its panel ----------------------------------------------------------

constexpr int spool_max = 12;         // entries in the queue
constexpr int spool_slot_bytes = 72;  // a name of at most 71 characters and its terminator
constexpr int spool_line_bytes = 15;  // a list line: 14 characters and its terminator

// Entry 0 is the one being printed; entries from spool_count on are all zero.
struct spool_queue_arrays {
  char* name[spool_max];            // the entry's slot, null when the entry is empty
  int16_t delete_after[spool_max];  // non-zero: delete the file when the entry leaves
  int16_t text_mode[spool_max];     // 1 text, 0 raw
  uint16_t copies[spool_max];       // passes still to print
};
extern spool_queue_arrays spool_queue;
extern char spool_slots[spool_max][spool_slot_bytes];  // free while the first byte is 0
extern char spool_lines[spool_max][spool_line_bytes];

// Objects of spool_tree.
constexpr int16_t spool_obj_root = 0;
constexpr int16_t spool_obj_list = 1;
constexpr int16_t spool_obj_first_line = 2;
constexpr int16_t spool_obj_last_line = 13;
constexpr int16_t spool_obj_add = 14;
constexpr int16_t spool_obj_delete = 15;

void spl_make_lines();
void spl_refresh(int16_t object);
void spl_update_buttons();
void spl_set_state(int16_t object, uint16_t state);
void spl_select_in_rect(int16_t skip, int16_t x, int16_t y, int16_t w, int16_t h, uint16_t bits,
                        int16_t set);
void spl_rubber_band(int16_t x, int16_t y);
void spl_delete_names();
void spl_remove(int16_t entry);

// ---- Printing ---------------------------------------------------------------------------

constexpr uint16_t spool_buffer_bytes = 2048;

struct spool_job_state {
  const char* name;    // the entry's slot, which keeps its place while the job runs
  uint8_t* buffer;     // spool_buffer
  uint16_t remaining;  // bytes of the buffer not yet printed
  uint8_t* cursor;     // the next byte to print
  uint32_t position;   // file offset of the next refill
  int16_t at_end;      // the last block has been read, or the file would not open
  int16_t text_mode;   // 1 text, 0 raw
  int16_t column;      // printing column, for the tab stops of text mode
  int16_t cut_short;   // the read reached 4 GiB: the file may hold more than was printed
};
extern spool_job_state spool_job;
extern uint8_t spool_buffer[spool_buffer_bytes];
extern int16_t spool_last_char;

void spl_start_job(const char* name, int16_t text_mode);
void spl_end_job();
void spl_fill_buffer();
int16_t spl_put_char(uint8_t c);
void spl_form_feed();

// ---- Adding files -----------------------------------------------------------------------

constexpr int spool_dir_mask_bytes = 68;
constexpr int spool_pick_bytes = 14;
constexpr int spool_full_name_bytes = 82;
extern char spool_dir_mask[spool_dir_mask_bytes];
extern char spool_pick[spool_pick_bytes];
extern char spool_full_name[spool_full_name_bytes];
extern const char spool_refused_alert[];
extern const char spool_too_long_alert[];

void spl_add_name();
int16_t spl_is_text(const char* name);
char* spl_free_slot();
