/*
 * Stores the print queue as a text file, a header line and then one line per entry, and runs
 * writes on a thread of their own. queue_journal::open must succeed before read or write, which
 * work relative to the directory descriptor it sets. journal_writer takes whole lists, and a newer
 * list replaces one still waiting, so intermediate states may never be written. Its mutex guards
 * the waiting list and the counters, but is released while the write function runs.
 */
#include "app/queue_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/whole_file.h"
#include "host/ipc/ipc_dir.h"
#include "host/log/log.h"

namespace {

constexpr const char* header = "desktrio queue 1";
constexpr const char* temp_name = "queue.tmp";
constexpr size_t max_file_bytes = 64 * 1024;

// Reads errno, so it must be called before a close or other call can change it.
std::string why(const std::string& what) { return what + ": " + std::strerror(errno); }

// Escaping control bytes keeps a newline in a name from ending the entry's line; escaping % keeps
// the decoding unambiguous.
bool escaped(unsigned char c) { return c < 0x20 || c >= 0x7F || c == '%'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string journal_default_dir() { return ipc_state_dir(); }

// Two copies of C:\A%.TXT, deleted afterwards, become "2 1 C:\A%25.TXT".
std::string journal_format_entry(const journal_entry& e) {
  std::string line = std::to_string(e.copies) + (e.delete_after ? " 1 " : " 0 ");
  static const char digits[] = "0123456789ABCDEF";
  for (char ch : e.dos_name) {
    auto c = static_cast<unsigned char>(ch);
    if (escaped(c)) {
      line += '%';
      line += digits[c >> 4];
      line += digits[c & 15];
    } else {
      line += ch;
    }
  }
  return line;
}

// On false, *e may already be partly filled and must not be used.
bool journal_parse_entry(const std::string& line, journal_entry* e) {
  size_t at = 0;
  unsigned copies = 0;
  // Stopping after five digits keeps the number within 99999, so it cannot overflow before the
  // range check; a sixth digit then fails the test for a space.
  while (at < line.size() && line[at] >= '0' && line[at] <= '9' && at < 5) {
    copies = copies * 10 + static_cast<unsigned>(line[at] - '0');
    at++;
  }
  if (at == 0 || copies == 0 || copies > 65535 || line.compare(at, 1, " ") != 0) return false;
  at++;
  if (at + 1 >= line.size() || (line[at] != '0' && line[at] != '1') || line[at + 1] != ' ')
    return false;
  e->copies = static_cast<uint16_t>(copies);
  e->delete_after = line[at] == '1';
  e->dos_name.clear();
  for (at += 2; at < line.size(); at++) {
    auto c = static_cast<unsigned char>(line[at]);
    if (c == '%') {
      // Both digits must lie within the line, so a name ending in "%4" is refused rather than read
      // past its end.
      int hi = at + 2 < line.size() ? hex_value(line[at + 1]) : -1;
      int lo = hi >= 0 ? hex_value(line[at + 2]) : -1;
      if (lo < 0) return false;
      e->dos_name += static_cast<char>(hi * 16 + lo);
      at += 2;
    } else if (escaped(c)) {
      return false;
    } else {
      e->dos_name += static_cast<char>(c);
    }
  }
  // A name holding "%00" decodes to a NUL and is refused, as is an empty name.
  return !e->dos_name.empty() && e->dos_name.find('\0') == std::string::npos;
}

queue_journal::~queue_journal() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
  if (dir_fd_ >= 0) ::close(dir_fd_);
}

bool queue_journal::open(const std::string& dir, std::string* error) {
  if (dir.empty() || dir[0] != '/') {
    *error = "the queue journal needs an absolute directory, not '" + dir + "'";
    return false;
  }
  if (!app_make_dirs(dir, error)) return false;
  int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) {
    *error = why("cannot open " + dir);
    return false;
  }
  // A journal someone else could write would have desktrio print, and delete, what they
  // chose once the user says yes.
  struct stat st;
  // Checks the opened descriptor, not the path, so the directory examined is the one used later.
  // Mode 0755 passes; 0775 does not.
  if (::fstat(dir_fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0) {
    *error = dir + " is not the user's own, or others may write in it (its mode must not let them)";
    ::close(dir_fd);
    return false;
  }
  int lock_fd =
      ::openat(dir_fd, journal_lock_name, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd < 0) {
    *error = why("cannot open " + dir + "/" + journal_lock_name);
    ::close(dir_fd);
    return false;
  }
  // LOCK_NB makes a second desktrio fail at once instead of waiting. The lock lasts as long as the
  // descriptor stays open.
  if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    *error = errno == EWOULDBLOCK ? "another desktrio keeps the queue journal in " + dir
                                  : why("cannot lock " + dir + "/" + journal_lock_name);
    ::close(lock_fd);
    ::close(dir_fd);
    return false;
  }
  // Set only after the checks and the lock have succeeded, so a failed open leaves the members
  // untouched.
  dir_fd_ = dir_fd;
  lock_fd_ = lock_fd;
  path_ = dir + "/" + journal_file_name;
  return true;
}

bool queue_journal::read(std::vector<journal_entry>* entries, std::string* error) const {
  entries->clear();
  // O_NONBLOCK keeps the open from hanging on a FIFO, which the regular-file test below then
  // refuses.
  int fd = ::openat(dir_fd_, journal_file_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    // No journal yet counts as an empty queue, not as a failure.
    if (errno == ENOENT) return true;
    *error = why("cannot read " + path_);
    return false;
  }
  struct stat st;
  std::string text;
  bool fits = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
              st.st_size <= static_cast<off_t>(max_file_bytes);
  if (fits) {
    char buf[4096];
    // The size is checked again here because the file may grow after fstat.
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0 && text.size() <= max_file_bytes;)
      text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (!fits || text.size() > max_file_bytes) {
    *error = path_ + " is not a queue journal (not a plain file of the user's, of at most 64 KiB)";
    return false;
  }
  size_t line_no = 0;
  for (size_t at = 0; at < text.size(); line_no++) {
    size_t end = text.find('\n', at);
    // An unfinished last line may be a cut-off entry, so the whole list is refused rather than
    // returned in part.
    if (end == std::string::npos) {
      *error = path_ + ": line " + std::to_string(line_no + 1) + " does not end";
      entries->clear();
      return false;
    }
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line_no == 0) {
      if (line != header) {
        *error = path_ + " is not a queue journal (its first line is not \"" + header + "\")";
        return false;
      }
      continue;
    }
    journal_entry e;
    if (entries->size() == journal_max_entries || !journal_parse_entry(line, &e)) {
      *error = path_ + ": line " + std::to_string(line_no + 1) + " is not an entry";
      entries->clear();
      return false;
    }
    entries->push_back(std::move(e));
  }
  return true;
}

bool queue_journal::write(const std::vector<journal_entry>& entries, std::string* error) {
  std::string text = std::string(header) + "\n";
  for (const journal_entry& e : entries) text += journal_format_entry(e) + "\n";
  if (app_write_whole(dir_fd_, temp_name, journal_file_name, text, true) !=
      app_write_failure::none) {
    *error = why("cannot write the queue journal " + path_);
    return false;
  }
  return true;
}

// The thread starts inside the initialiser list, so the members run() uses must be declared before
// thread_.
journal_writer::journal_writer(write_fn write)
    : write_(std::move(write)), thread_([this] { run(); }) {}

// The lock is dropped before the join because run() needs it to finish. A list still waiting is
// written first.
journal_writer::~journal_writer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void journal_writer::hand_over(std::vector<journal_entry> entries) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_ = std::move(entries);
    handed_++;
  }
  wake_.notify_one();
}

// Waits for an attempt, not a success: it also returns after a failed write.
void journal_writer::flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  const uint64_t wanted = handed_;
  done_.wait(lock, [&] { return attempted_ >= wanted; });
}

void journal_writer::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  std::optional<std::vector<journal_entry>> failed;  // to be tried again
  bool told_failure = false;
  const auto wanted = [this] { return waiting_.has_value() || ending_; };
  for (;;) {
    if (failed) {
      // A newer list or the end cuts the retry delay short.
      wake_.wait_for(lock, std::chrono::milliseconds(retry_ms), wanted);
    } else {
      wake_.wait(lock, wanted);
    }
    if (!waiting_ && !failed) return;  // the end, with everything written
    // At the end a failed list is tried once more, not every second.
    const bool last_try = ending_ && !waiting_;
    std::vector<journal_entry> entries = waiting_ ? std::move(*waiting_) : std::move(*failed);
    waiting_.reset();
    failed.reset();
    // Taken under the same lock as the list. If lists 3 and 4 arrive before the thread wakes, only
    // 4 is written, but the number 4 also satisfies a flush waiting for 3.
    const uint64_t number = handed_;
    // Unlocked so that hand_over need not wait for the disk.
    lock.unlock();
    std::string error;
    const bool ok = write_(entries, &error);
    // Logs only the first of a run of failures; a success rearms it.
    if (!ok && !told_failure) log_say(error);
    told_failure = !ok;
    lock.lock();
    // A failed list is dropped once a newer one waits, since retrying it would write an outdated
    // queue.
    if (!ok && !waiting_ && !last_try) failed = std::move(entries);
    attempted_ = number;
    done_.notify_all();
  }
}
