// The spin policy's judgement of a rest; env_spin.h says what it owns.
#include "host/xol/env_spin.h"

bool env_spin::rest_due(int64_t now_us, bool input_came) {
  if (input_came) {
    since_us_ = -1;
    return false;
  }
  if (since_us_ < 0) since_us_ = now_us;
  int64_t rest_after = policy_.rest_after_us;
  if (progress_) {
    uint64_t progress = progress_();
    if (progress != last_progress_) {
      last_progress_ = progress;
      since_us_ = now_us;  // getting somewhere: no rest
      return false;
    }
    rest_after = policy_.stalled_rest_after_us;
  }
  return now_us - since_us_ >= rest_after;
}
