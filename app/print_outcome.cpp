#include "app/print_outcome.h"

#include "host/xol/env_core.h"
#include "platform/xol.h"
#include "spooler/spooler.h"

uint32_t print_outcome_busy_traps = 0;

namespace {

// The queue's length when the last message 100 was handed over; -1 before the first.
int16_t count_at_request = -1;

// After a call of the trap: the parameter block holds the call and its answer.
void after_trap() {
  if (xol_params.control == xol_counts[xol_op_event_multi]) {
    const int16_t events = xol_int_out[0];
    if (events == xol_ev_timer) return;  // the idle pass
    if ((events & xol_ev_message) != 0 && xol_addr_in[0] == msg_buf && msg_buf[0] == msg_print_file)
      count_at_request = spool_count;
  }
  print_outcome_busy_traps++;
}

}  // namespace

void print_outcome_watch(env_core& core) { core.set_busy_trap_watch(after_trap); }

bool print_outcome_queued() { return count_at_request >= 0 && spool_count > count_at_request; }
