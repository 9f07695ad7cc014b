// The bytes the CUPS thread keeps for the job being sent.
#include "host/printer/printer_cups_kept.h"

#include <algorithm>

#include "host/printer/printer_cups.h"

// Moves ring bytes into the job's copy and finds where that job ends. Positions are running byte
// counts, reduced modulo the ring's size only to index it. end_at must not lie before head_, or
// limit - head_ wraps.
void cups_kept::take(uint64_t end_at, size_t limit_bytes) {
  uint64_t limit = std::min(end_at, s_.tail.load(std::memory_order_acquire));
  size_t room = limit_bytes - std::min(limit_bytes, bytes_.size());
  size_t n = static_cast<size_t>(std::min<uint64_t>({limit - head_, room, chunk_bytes}));
  if (n == 0) return;
  if (bytes_.empty()) is_text_ = true;
  size_t size = s_.ring.size();
  size_t start = static_cast<size_t>(head_ % size);
  // With a ring of 65536, start 65000 and n 1000, first is 536 and the other 464 come from the
  // ring's front.
  size_t first = std::min(n, size - start);
  size_t kept_before = bytes_.size();
  bytes_.insert(bytes_.end(), s_.ring.begin() + start, s_.ring.begin() + start + first);
  bytes_.insert(bytes_.end(), s_.ring.begin(), s_.ring.begin() + (n - first));
  head_ += n;
  s_.head.store(head_, std::memory_order_release);  // the bytes are safe in the copy
  for (size_t i = kept_before; is_text_ && i < bytes_.size(); i++)
    is_text_ = printer_is_text_byte(bytes_[i]);
}

uint64_t cups_kept::next_end(uint64_t tail) {
  uint32_t h = s_.ends_head.load(std::memory_order_relaxed);
  uint32_t t = s_.ends_tail.load(std::memory_order_acquire);
  for (; h != t; h++) {
    uint64_t at = s_.ends[h % printer_cups_shared::end_slots].load(std::memory_order_acquire);
    // This end stays queued, so later calls return it again until done() moves job_start_ up to
    // it.
    if (at > job_start_) return at;
    s_.ends_head.store(h + 1, std::memory_order_release);
  }
  return s_.stopping.load(std::memory_order_acquire) ? tail : UINT64_MAX;
}
