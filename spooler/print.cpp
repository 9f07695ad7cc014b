// Printing the first entry of the queue in the background, a few bytes between events.
//
// How a job moves from printing to finished
//
// A job is the file of entry 0, printed once (one copy). Its state is read from two words:
//
//   printing    remaining > 0               the next step hands up to 8 bytes to printer 0
//   refill due  remaining = 0, at_end = 0   the next step reads the next block, prints none
//   finished    remaining = 0, at_end = 1   the next step returns 0, the shell calls
//                                           spl_next_job
//
// Each change has one path:
//   - spl_start_job begins a job (an entry becomes entry 0, or another copy of it begins)
//     and reads its first block at once;
//   - job_loaded records what a refill read: a full block leaves the job printing, anything
//     shorter (the end of the file, a failed read) marks the last block, and so does the
//     block that ends at 4 GiB, the most a 32-bit position reaches, which also marks the
//     job cut short: its file is kept even when it was to be deleted;
//   - a step that prints the buffer's last byte leaves the job refill due or finished;
//   - spl_end_job finishes a job at once: the file would not open (missing, or gone
//     between two blocks), or "Delete Name" removed the entry in print.
//
// No handle stays open between steps: each refill opens the file, seeks to position, reads
// and closes it, so a file that grows is read on from where the last block ended, and one
// that disappears ends where it was. A byte the printer refuses is not consumed: the step
// ends and the same byte is offered again on the next one, for as long as it takes.
#include "platform/os.h"
#include "spooler/spooler.h"

spool_job_state spool_job;
uint8_t spool_buffer[spool_buffer_bytes];
int16_t spool_last_char;

namespace {

constexpr uint8_t tab = 9;
constexpr uint8_t carriage_return = 13;
constexpr uint8_t form_feed = 12;
constexpr int bytes_per_step = 8;
constexpr int form_feed_tries = 8;

void job_loaded(uint16_t n) {
  spool_job.remaining = n;
  if (n != spool_buffer_bytes) spool_job.at_end = 1;
  // The position has 32 bits, as a file offset of the OS has: a file longer than 4 GiB ends
  // at its 4 GiB-th byte, where the position would wrap round and start the file over.
  // Whether anything follows that byte a 32-bit position cannot tell, so the file counts as
  // not printed whole, and is never deleted for having been printed.
  if (static_cast<uint32_t>(spool_job.position + n) < spool_job.position) {
    spool_job.at_end = 1;
    spool_job.cut_short = 1;
  }
  spool_job.position += n;
  spool_job.cursor = spool_buffer;
}

}  // namespace

void spl_start_job(const char* name, int16_t text_mode) {
  spool_job.name = name;
  spool_job.buffer = spool_buffer;
  spool_job.remaining = 0;
  spool_job.cursor = spool_buffer;
  spool_job.position = 0;
  spool_job.column = 0;
  spool_job.at_end = 0;
  spool_job.cut_short = 0;
  spool_job.text_mode = text_mode;
  spl_fill_buffer();
}

void spl_end_job() {
  spool_job.at_end = 1;
  spool_job.remaining = 0;
}

void spl_fill_buffer() {
  uint16_t handle = os_open(spool_job.name, 0);
  if (handle == 0) {
    spl_end_job();
    return;
  }
  os_seek(handle, 0, spool_job.position);
  uint16_t n = os_read(handle, spool_buffer_bytes, spool_buffer);
  if (n > spool_buffer_bytes) n = 0;  // a read can never give more than was asked for
  os_close(handle);
  job_loaded(n);
}

int16_t spl_print_step() {
  if (spool_job.remaining != 0) {
    for (int i = 0; i < bytes_per_step; i++) {
      if (spl_put_char(*spool_job.cursor) == 0) break;
      spool_job.cursor++;
      if (--spool_job.remaining == 0) break;
    }
    return 1;
  }
  if (spool_job.at_end) return 0;
  spl_fill_buffer();
  return 1;
}

int16_t spl_put_char(uint8_t c) {
  if (spool_job.text_mode == 0) {
    spool_last_char = c;
    return prn_put(c);
  }
  if (c == tab) {
    int16_t n = static_cast<int16_t>(8 - (spool_job.column & 7));
    spool_last_char = ' ';
    if (prn_put(' ') == 0) return 0;
    spool_job.column++;
    return n == 1 ? 1 : 0;
  }
  spool_last_char = c;
  if (prn_put(c) == 0) return 0;
  if (c == carriage_return) {
    spool_job.column = 0;
  } else if (c >= 32) {
    spool_job.column++;
  }
  return 1;
}

void spl_next_job() {
  if (spool_count == 0) return;
  // Another copy of the same entry, or the next entry once the last copy is done.
  spool_queue.copies[0]--;
  if (spool_queue.copies[0] == 0) spl_remove(0);
  if (spool_count != 0) spl_start_job(spool_queue.name[0], spool_queue.text_mode[0]);
  spl_refresh(spool_obj_list);
}

void spl_form_feed() {
  if (spool_last_char == form_feed) return;
  for (int i = 0; i < form_feed_tries; i++) {
    spool_last_char = form_feed;
    if (prn_put(form_feed) != 0) return;
  }
}
