// The idle hooks: small pieces of the program's work that run on the accessory's event
// waits (printer 0's idle delivery and retries), each with the time it next has work.
//
// It owns the hooks and their ids.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

class env_idle_hooks {
 public:
  int add(std::function<void(int64_t now_us)> run, std::function<int64_t()> next_due_us) {
    hooks_.push_back({next_id_, std::move(run), std::move(next_due_us)});
    return next_id_++;
  }
  void remove(int id) {
    std::erase_if(hooks_, [id](const hook& h) { return h.id == id; });
  }
  bool empty() const { return hooks_.empty(); }
  void run(int64_t now_us) {
    for (auto& h : hooks_) h.run(now_us);
  }
  // The earliest time a hook has work next; INT64_MAX for none.
  int64_t due_us() const {
    int64_t due = INT64_MAX;
    for (const auto& h : hooks_) {
      if (h.next_due_us) due = std::min(due, h.next_due_us());
    }
    return due;
  }

 private:
  struct hook {
    int id;
    std::function<void(int64_t)> run;
    std::function<int64_t()> next_due_us;
  };
  std::vector<hook> hooks_;
  int next_id_ = 1;
};
