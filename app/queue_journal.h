// The queue journal: a file listing what the Print Spooler still has to print, so that files
// queued when desktrio dies (a crash, kill -9, a machine that stops) are offered again at the
// next start.
//
// It lives in the state directory, $XDG_STATE_HOME/desktrio (~/.local/state/desktrio), as
// "queue": a first line "desktrio queue 1", then one line per entry in print order, "COPIES
// DELETE NAME": the copies still to print (1 to 65535), 1 when the file is to be deleted once
// printed (else 0), and its DOS name, in which '%', control bytes and bytes from 0x7F on are
// written %XX. Each change replaces the whole file atomically (a temporary file written and
// flushed to disk, then renamed over it), so a desktrio killed at any moment leaves either the
// old list or the new one. One desktrio at a time keeps it: the lock on "queue.lock" is held
// while it runs, and the kernel lets go of it however desktrio ends.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct journal_entry {
  std::string dos_name;
  uint16_t copies = 1;
  bool delete_after = false;
  bool operator==(const journal_entry&) const = default;
};

constexpr const char* journal_file_name = "queue";
constexpr const char* journal_lock_name = "queue.lock";
// More entries than this in a file means it is not one of ours.
constexpr size_t journal_max_entries = 256;

// The directory the journal lives in, for a person's desktrio: $XDG_STATE_HOME/desktrio when
// that is an absolute path, else ~/.local/state/desktrio; empty when neither can be told.
std::string journal_default_dir();

// One line of the file and back; false for a line that is not one.
std::string journal_format_entry(const journal_entry& e);
bool journal_parse_entry(const std::string& line, journal_entry* e);

class queue_journal {
 public:
  queue_journal() = default;
  ~queue_journal();
  queue_journal(const queue_journal&) = delete;
  queue_journal& operator=(const queue_journal&) = delete;

  // Makes the directory if it is missing (0700) and takes the lock. False with a one-line
  // reason when it cannot, or when another desktrio holds the lock.
  bool open(const std::string& dir, std::string* error);
  bool is_open() const { return dir_fd_ >= 0; }
  const std::string& path() const { return path_; }

  // What the journal lists now; none when there is no journal. False with the reason when
  // the file cannot be read or is not a journal (it is then left as it is until the next
  // write replaces it).
  bool read(std::vector<journal_entry>* entries, std::string* error) const;
  // Replaces the journal with these entries. False with the reason.
  bool write(const std::vector<journal_entry>& entries, std::string* error);

 private:
  std::string path_;
  int dir_fd_ = -1;
  int lock_fd_ = -1;
};

// Writes the journal on a thread of its own, so that the loop that hands it the list never
// waits for the disk (a write and its two flushes take milliseconds). The writer always writes
// the latest list it was given: one handed over while a write is under way replaces any that
// waited, and is written as soon as that write ends. A write that fails (a full disk) is said
// once on standard error and tried again every second until one succeeds or a newer list
// comes.
class journal_writer {
 public:
  using write_fn = std::function<bool(const std::vector<journal_entry>&, std::string* error)>;
  static constexpr int retry_ms = 1000;

  explicit journal_writer(write_fn write);
  // Writes what is still waiting, then ends the thread.
  ~journal_writer();
  journal_writer(const journal_writer&) = delete;
  journal_writer& operator=(const journal_writer&) = delete;

  // Takes the list to write next; it never waits for a write in progress.
  void hand_over(std::vector<journal_entry> entries);
  // Waits until the last list handed over has been written, or its write has failed once.
  void flush();

 private:
  void run();

  write_fn write_;
  std::mutex mutex_;
  std::condition_variable wake_;  // a list to write, or the end
  std::condition_variable done_;  // a write has ended
  std::optional<std::vector<journal_entry>> waiting_;
  uint64_t handed_ = 0;     // lists handed over
  uint64_t attempted_ = 0;  // the newest list whose write has ended, well or not
  bool ending_ = false;
  std::thread thread_;
};
