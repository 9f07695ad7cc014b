#include "app/queue_watch.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/log/log.h"
#include "platform/xol.h"
#include "spooler/spooler.h"

namespace {

static_assert(spool_max == 12, "queue_look holds twelve entries");

// While a file waits for printer 0's bytes to settle on a print server, which tells no one
// when it has them, the watch looks again this often.
constexpr int64_t settle_check_us = 100 * 1000;

std::string slot_text(const char* slot) {
  return slot == nullptr ? std::string() : std::string(slot, strnlen(slot, spool_slot_bytes));
}

}  // namespace

app_queue_watch::app_queue_watch(env_core& core, printer_port& port, queue_journal& journal)
    : core_(core),
      port_(port),
      journal_(journal),
      writer_([this](const std::vector<journal_entry>& entries, std::string* error) {
        return journal_.write(entries, error);
      }) {}

app_queue_watch::queue_look app_queue_watch::look() {
  queue_look l;
  l.count = spool_count;
  for (int k = 0; k < spool_max && k < spool_count; k++) {
    l.names[k] = spool_queue.name[k];
    l.copies[k] = spool_queue.copies[k];
    l.delete_after[k] = spool_queue.delete_after[k];
  }
  return l;
}

void app_queue_watch::start() {
  // The replies to the files queued again come here; each answers the oldest request.
  app_id_ = core_.register_app("queue journal", [this](const env_message& m) {
    if (m[0] == msg_print_reply && !posted_.empty()) {
      posted_.pop_front();
      changed_ = true;
    }
  });
  std::vector<journal_entry> left;
  std::string error;
  if (!journal_.read(&left, &error)) {
    log_say(error + "; it is not offered");
    left.clear();
  }
  if (!left.empty()) ask_about(std::move(left));
  core_.add_idle_hook([this](int64_t) { check(); }, [this] { return next_check_us(); });
  port_.add_exit_hook([this](uint64_t settled) {
    settle(settled);
    check();
    writer_.flush();
  });
}

void app_queue_watch::ask_about(std::vector<journal_entry> left) {
  std::string count = std::to_string(left.size());
  std::string text = "[2][desktrio ended before it had|printed " + count +
                     (left.size() == 1 ? " file." : " files.") +
                     " Print again now|from the beginning?][Yes|No]";
  if (xol_alert(1, text.c_str()) != 1) {
    write();  // "No": they are forgotten
    return;
  }
  // Until the queue has them they stay in the journal, so a second crash loses nothing.
  to_post_.assign(left.begin(), left.end());
  post_restored();
}

void app_queue_watch::post_restored() {
  while (!to_post_.empty() && spool_count + static_cast<int>(posted_.size()) < spool_max) {
    const journal_entry& e = to_post_.front();
    env_message m{msg_print_file,
                  app_id_,
                  0,
                  0,
                  0,
                  0,
                  static_cast<int16_t>(e.copies),
                  static_cast<int16_t>(e.delete_after ? 1 : 0)};
    if (!core_.post_message(app_id_, m, e.dos_name)) break;  // the message queue is full
    posted_.push_back(e);
    to_post_.pop_front();
    changed_ = true;
  }
}

void app_queue_watch::forget() {
  forgotten_ = true;
  to_post_.clear();
  posted_.clear();
  unsettled_.clear();
  write();
  writer_.flush();
}

// An entry 0 that is no longer first has finished (or was deleted while printing), and a
// copy fewer means a copy has finished: either way printer 0 may still hold its bytes.
void app_queue_watch::note_changes(const queue_look& now) {
  if (last_.count > 0 && !last_entries_.empty()) {
    const journal_entry& first = last_entries_[0];
    bool left = now.count == 0 || now.names[0] != last_.names[0] ||
                slot_text(now.names[0]) != first.dos_name;
    if (left) {
      unsettled_.push_back({first, port_.accepted()});
    } else if (now.copies[0] < last_.copies[0]) {
      journal_entry done = first;
      done.copies = static_cast<uint16_t>(last_.copies[0] - now.copies[0]);
      done.delete_after = false;  // the entry still in the queue deletes it
      unsettled_.push_back({done, port_.accepted()});
    }
  }
  last_ = now;
  last_entries_.clear();
  for (int k = 0; k < now.count; k++) {
    last_entries_.push_back({slot_text(now.names[k]),
                             now.copies[k] == 0 ? uint16_t{1} : now.copies[k],
                             now.delete_after[k] != 0});
  }
}

void app_queue_watch::settle(uint64_t settled) {
  while (!unsettled_.empty() && unsettled_.front().mark <= settled) {
    unsettled_.pop_front();
    changed_ = true;
  }
}

// Runs every few passes of the spinning loop (every pass in a script), so the usual turn,
// with nothing changed, compares a few words and hands nothing over.
void app_queue_watch::check() {
  if (forgotten_) return;
  if (!to_post_.empty()) post_restored();
  if (!same_queue()) {
    last_traps_ = print_outcome_busy_traps;
    queue_look now = look();
    if (!(now == last_)) {
      note_changes(now);
      changed_ = true;
    }
  }
  if (!unsettled_.empty()) settle(port_.settled());
  if (!changed_) return;
  std::vector<journal_entry> entries = listed();
  if (written_once_ && entries == written_) {
    changed_ = false;
    return;
  }
  write();
}

std::vector<journal_entry> app_queue_watch::listed() const {
  std::vector<journal_entry> entries;
  if (forgotten_) return entries;
  for (const unsettled& u : unsettled_) entries.push_back(u.entry);
  entries.insert(entries.end(), last_entries_.begin(), last_entries_.end());
  entries.insert(entries.end(), posted_.begin(), posted_.end());
  entries.insert(entries.end(), to_post_.begin(), to_post_.end());
  return entries;
}

std::vector<std::string> app_queue_watch::waiting_to_queue() const {
  std::vector<std::string> names;
  if (forgotten_) return names;
  for (const journal_entry& e : posted_) names.push_back(e.dos_name);
  for (const journal_entry& e : to_post_) names.push_back(e.dos_name);
  return names;
}

int64_t app_queue_watch::next_check_us() const {
  if (forgotten_) return INT64_MAX;
  if (!to_post_.empty() && spool_count + static_cast<int>(posted_.size()) < spool_max) return 0;
  if (unsettled_.empty()) return INT64_MAX;
  if (port_.settled() >= unsettled_.front().mark) return 0;
  return core_.clock().now_us() + settle_check_us;
}

void app_queue_watch::write() {
  std::vector<journal_entry> entries = listed();
  writer_.hand_over(entries);
  written_ = std::move(entries);
  written_once_ = true;
  changed_ = false;
}

// ---- The program's journal --------------------------------------------------------------

namespace {

std::unique_ptr<queue_journal> program_journal;
std::unique_ptr<app_queue_watch> program_watch;

}  // namespace

// A script keeps a journal only where it was told to: XDG_STATE_HOME set, and absolute.
std::string app_journal_dir(bool headless) {
  if (headless) {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state == nullptr || state[0] != '/') return {};
  }
  return journal_default_dir();
}

void app_journal_start(env_core& core, printer_port& port, bool headless) {
  std::string dir = app_journal_dir(headless);
  if (dir.empty()) {
    if (!headless) {
      log_say(
          "no state directory (neither XDG_STATE_HOME nor HOME): the queue is kept in memory "
          "only");
    }
    return;
  }
  auto journal = std::make_unique<queue_journal>();
  std::string error;
  if (!journal->open(dir, &error)) {
    log_say(error + ": the queue is kept in memory only");
    return;
  }
  program_journal = std::move(journal);
  program_watch = std::make_unique<app_queue_watch>(core, port, *program_journal);
  program_watch->start();
}

void app_journal_forget() {
  if (program_watch) program_watch->forget();
}

std::vector<std::string> app_journal_waiting() {
  return program_watch ? program_watch->waiting_to_queue() : std::vector<std::string>{};
}
