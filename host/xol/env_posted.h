// Work that other threads post for the core's thread, and the lock it is kept under.
//
// It owns the posted work and its lock, and a flag the core's thread reads without taking
// the lock on every pass.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

class env_core;

class env_posted_work {
 public:
  using work = std::function<void(env_core&)>;

  // Any thread.
  void post(work w) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      work_.push_back(std::move(w));
    }
    flag_.store(true, std::memory_order_release);
  }
  // Whether something was posted since the last run.
  bool pending(std::memory_order order = std::memory_order_acquire) const {
    return flag_.load(order);
  }
  // The core's thread: runs what was posted, in order (work posted meanwhile waits for the
  // next run).
  void run(env_core& core) {
    std::vector<work> taken;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      taken.swap(work_);
      flag_.store(false, std::memory_order_relaxed);
    }
    for (auto& w : taken) w(core);
  }

 private:
  std::mutex mutex_;
  std::vector<work> work_;
  std::atomic<bool> flag_{false};
};
