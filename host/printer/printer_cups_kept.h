// Owns the bytes the CUPS thread has taken from the ring for the job being sent: the copy
// kept until the server has the whole job, where it begins and ends in the count of bytes,
// and whether every byte of it is text. It also reads where jobs end, as the printer side
// marks them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/printer/printer_cups_shared.h"

class cups_kept {
 public:
  // The most that moves at once, and the size of the chunks a job is sent in.
  static constexpr size_t chunk_bytes = 16 * 1024;

  explicit cups_kept(printer_cups_shared& shared) : s_(shared) {}

  // Moves a chunk from the ring into the copy, as far as end_at or the job's limit.
  void take(uint64_t end_at, size_t limit_bytes);
  // Where the job being sent ends: the oldest end past its first byte (older ones were met
  // already), at exit the last byte (tail), else nowhere yet.
  uint64_t next_end(uint64_t tail);
  // The server has the whole job: the copy goes and the next job begins here.
  void done() {
    bytes_.clear();
    job_start_ = head_;
  }

  bool empty() const { return bytes_.empty(); }
  size_t size() const { return bytes_.size(); }
  const uint8_t* data() const { return bytes_.data(); }
  bool is_text() const { return is_text_; }
  // Bytes taken from the ring: the copy ends here.
  uint64_t head() const { return head_; }
  // Bytes wait in the ring.
  bool ring_waiting() const { return s_.tail.load(std::memory_order_acquire) > head_; }
  // The bytes waiting, kept or in the ring.
  size_t waiting() const {
    return bytes_.size() + static_cast<size_t>(s_.tail.load(std::memory_order_acquire) - head_);
  }

 private:
  printer_cups_shared& s_;
  uint64_t head_ = 0;
  uint64_t job_start_ = 0;  // where the copy begins
  std::vector<uint8_t> bytes_;
  bool is_text_ = true;
};
