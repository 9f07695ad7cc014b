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

#include <cstdint>
#include <string>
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
