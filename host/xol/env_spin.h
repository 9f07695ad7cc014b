// The spin policy at work: how the event wait treats the front end while the accessory
// spins with a timer of 0 (it prints a few bytes a pass).
//
// It owns the policy, the count of idle passes since the front end was last looked at, when
// that was, since when the spinning has got nowhere, and the progress count it judges that
// by.
#pragma once

#include <cstdint>
#include <functional>

// Input is looked for only every poll_passes passes and, on a real clock, at most every
// poll_us.
//
// Resting: on a real clock the core may wait up to rest_us on the front end's input instead
// of turning, so that a printer that refuses bytes does not keep a processor busy. With a
// progress count (set_spin_progress: printer 0's accepted bytes) it rests only once the count
// has stood still for stalled_rest_after_us, and never while it moves, so a printer that
// takes bytes prints at full speed. Without one the core cannot tell a stall from a print and
// rests once it has spun rest_after_us without input, which bounds a stall but slows a long
// print: a program that prints should give the count.
//
// hooks_each_pass false runs the idle hooks on those passes only when the front end is looked
// at, not on every pass (the hooks keep time: idle delivery and retries).
struct env_spin_policy {
  uint32_t poll_passes = 64;
  int64_t poll_us = 300;
  int64_t rest_after_us = 2000000;
  int64_t rest_us = 1000;
  int64_t stalled_rest_after_us = 1000;
  bool hooks_each_pass = true;
};

class env_spin {
 public:
  // real_clock: a person's clock, on which looks at the front end are spaced in time; a
  // script's clock stands still while the accessory spins, so there is no rest on it.
  env_spin(const env_spin_policy& policy, bool real_clock)
      : policy_(policy), real_clock_(real_clock) {}

  bool real_clock() const { return real_clock_; }
  // One more idle pass: true when the front end is due a look (every poll_passes passes),
  // the count starting again.
  bool pass() {
    if (++passes_ < policy_.poll_passes) return false;
    passes_ = 0;
    return true;
  }
  // The idle hooks run on this pass.
  bool hooks_due() const { return policy_.hooks_each_pass || passes_ + 1 >= policy_.poll_passes; }
  // This idle pass neither looks at the front end nor runs the idle hooks (none: no_hooks);
  // counted with count_quiet_pass, it is one more pass, as pass() would count it.
  bool quiet_pass(bool no_hooks) const {
    return passes_ + 1 < policy_.poll_passes && (no_hooks || !policy_.hooks_each_pass);
  }
  void count_quiet_pass() { passes_++; }
  void set_hooks_each_pass(bool on) { policy_.hooks_each_pass = on; }
  // Something other than the idle pass came: the spinning starts afresh.
  void stopped() { since_us_ = -1; }
  // On a real clock: whether the look is due at now_us (at most every poll_us); noted when it
  // is.
  bool poll_due(int64_t now_us) {
    if (now_us - last_poll_us_ < policy_.poll_us) return false;
    last_poll_us_ = now_us;
    return true;
  }
  // After the look: whether the core rests now, given whether input (or posted work) came.
  bool rest_due(int64_t now_us, bool input_came);
  int64_t rest_us() const { return policy_.rest_us; }
  void set_progress(std::function<uint64_t()> progress) { progress_ = std::move(progress); }
  // The passes between looks from now on (at least 1).
  void set_poll_passes(uint32_t passes) {
    policy_.poll_passes = passes < 1 ? 1 : passes;
    passes_ = 0;
  }

 private:
  env_spin_policy policy_;
  bool real_clock_;
  uint32_t passes_ = 0;
  int64_t last_poll_us_ = 0;
  int64_t since_us_ = -1;
  std::function<uint64_t()> progress_;
  uint64_t last_progress_ = 0;
};
