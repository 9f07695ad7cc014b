// Owns when printer 0 hands its buffer to the device: the idle time after the last byte
// taken, when poll() last saw the count of bytes move, and when the next try is due after a
// device that took only part of a run (busy) or failed.
#pragma once

#include <algorithm>
#include <cstdint>

class printer_schedule {
 public:
  explicit printer_schedule(int64_t idle_us) : idle_us_(idle_us) {}

  // poll()'s look at the count of bytes taken: true once it has not moved for the idle time.
  bool idle(uint64_t accepted, int64_t now_us) {
    if (accepted != seen_tail_) {
      seen_tail_ = accepted;
      last_activity_us_ = now_us;
    }
    return now_us - last_activity_us_ >= idle_us_;
  }
  // Whether a try may go to the device now.
  bool due(int64_t now_us) const { return now_us >= next_try_us_; }
  void retry_at(int64_t when_us) { next_try_us_ = when_us; }
  // When poll() next delivers the bytes waiting: at once for bytes it has yet to see, else
  // after the idle time (a full buffer at once), not before the next try.
  int64_t next_us(uint64_t accepted, bool full) const {
    if (accepted != seen_tail_) return 0;
    int64_t when = full ? 0 : last_activity_us_ + idle_us_;
    return std::max(when, next_try_us_);
  }

 private:
  int64_t idle_us_;
  uint64_t seen_tail_ = 0;  // what poll() saw last time
  int64_t last_activity_us_ = 0;
  int64_t next_try_us_ = 0;
};
