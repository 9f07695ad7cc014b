// The Print Spooler's queue, kept in the queue journal (app/queue_journal.h) while desktrio
// runs, and offered again at the next start.
//
// The journal lists, in this order:
// - files that have left the queue while printer 0 still held bytes taken before they left
//   (the last file printed, a copy just finished): their bytes are not safe until printer 0's
//   device (or the print server) has them, so a desktrio killed before that prints them again
//   in full rather than losing them. The copies listed are the copies finished meanwhile, and
//   such a file is listed until printer 0's settled count reaches what it had taken then;
// - the queue itself, the file in print first, with the copies still to print counting the
//   one in print;
// - files of an earlier journal that are being queued again and have not reached the queue.
// The loop's turn after any of this changes (at most a few dozen passes of the spinning loop
// later, and at every event) hands the list to the journal's writer thread, which has it on
// disk a write later (milliseconds; the loop never waits for it). At exit, once printer 0 has
// made its last delivery, the list is handed over once more and desktrio waits for its write,
// so that a desktrio that ends with everything printed leaves an empty journal.
//
// At the next start, when the journal lists files, an alert asks whether to print them now;
// "Yes" queues them again by message 100 (from the beginning of each file, as many as the
// queue has room for at a time), "No" forgets them. A quit the user confirmed forgets the
// queue: forget() empties the journal, waits for that write, and keeps it empty until
// desktrio ends.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "app/print_outcome.h"
#include "app/queue_journal.h"
#include "host/printer/printer_port.h"
#include "host/xol/env_core.h"
#include "spooler/spooler.h"

class app_queue_watch {
 public:
  app_queue_watch(env_core& core, printer_port& port, queue_journal& journal);

  // Before the accessory starts, with the environment installed: reads what an earlier
  // desktrio left and, when it lists files, asks whether to print them now. Then hooks the
  // watch into the environment's loop and printer 0's exit.
  void start();
  // The user quit: the journal is emptied and stays so.
  void forget();

  // The loop's turn: hands the journal over to be written when what it lists has changed. On
  // most turns it compares three words: the queue changes only on a trap call other than the
  // idle pass, or when a print step ends a copy (the first entry's copies) or a file (the
  // queue's length).
  void check();
  // When check() next has work: at once while files wait to be queued again and the queue
  // has room, now and then while a file waits for printer 0's bytes to settle; else never.
  int64_t next_check_us() const;
  // The journal's content as it stands.
  std::vector<journal_entry> listed() const;
  // The DOS names of the files of an earlier journal that have yet to reach the queue (it had
  // no room for them), in the order they will go.
  std::vector<std::string> waiting_to_queue() const;

 private:
  // The spooler's queue in words, compared cheaply on every turn.
  struct queue_look {
    int16_t count = 0;
    const char* names[12] = {};
    uint16_t copies[12] = {};
    int16_t delete_after[12] = {};
    bool operator==(const queue_look&) const = default;
  };
  struct unsettled {
    journal_entry entry;
    uint64_t mark;  // printer 0's count of bytes taken when it left
  };

  static queue_look look();
  void note_changes(const queue_look& now);
  void settle(uint64_t settled);
  void post_restored();
  void write();
  void ask_about(std::vector<journal_entry> left);

  // The loop's turn found the queue as it was.
  bool same_queue() const {
    return print_outcome_busy_traps == last_traps_ && spool_count == last_.count &&
           (spool_count == 0 || spool_queue.copies[0] == last_.copies[0]);
  }

  env_core& core_;
  printer_port& port_;
  queue_journal& journal_;
  int16_t app_id_ = 0;
  queue_look last_;
  std::vector<journal_entry> last_entries_;  // the queue as last looked at, names included
  std::deque<unsettled> unsettled_;
  std::deque<journal_entry> to_post_;  // files of an earlier journal not yet sent again
  std::deque<journal_entry> posted_;   // sent, not yet answered
  std::vector<journal_entry> written_;
  uint32_t last_traps_ = 0;  // print_outcome_busy_traps when the queue was looked at
  bool written_once_ = false;
  bool changed_ = false;  // since the last hand-over
  bool forgotten_ = false;
  journal_writer writer_;  // last: it ends, its last write done, before the rest goes
};

// Whether a run uses the journal, and where: a person's desktrio always, in the state
// directory; a script only when XDG_STATE_HOME names a state directory explicitly, so that
// tests and scripts neither offer nor overwrite the queue of a person's desktrio. Empty for
// none.
std::string app_journal_dir(bool headless);

// Keeps the journal for a running desktrio: opens it (saying on standard error when it
// cannot), starts the watch, and forgets the queue when the user quits.
void app_journal_start(env_core& core, printer_port& port, bool headless);
// A quit the user confirmed: empties the journal (nothing when none is kept).
void app_journal_forget();
// What the running watch has yet to queue again (waiting_to_queue); none without a journal.
std::vector<std::string> app_journal_waiting();
