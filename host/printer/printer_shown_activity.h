// Owns what the desktop's "printing" needs to know of printer 0's past: the count of bytes
// taken when it last looked, and when that count last moved.
#pragma once

#include <climits>
#include <cstdint>

class printer_shown_activity {
 public:
  // Whether bytes were taken within `span_us` before now_us; notes a count that moved.
  bool recent(uint64_t taken, int64_t now_us, int64_t span_us) {
    if (taken != tail_) {
      tail_ = taken;
      changed_us_ = now_us;
    }
    return taken > 0 && now_us - changed_us_ < span_us;
  }

 private:
  uint64_t tail_ = 0;
  int64_t changed_us_ = INT64_MIN / 2;
};
