// Owns printer 0's bookkeeping of its exit: whether the delivery at exit has run (it runs
// once: later calls give its answer again), that answer, and the hooks that run after it.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class printer_exit_books {
 public:
  using hook = std::function<void(uint64_t settled)>;

  bool flushed() const { return flushed_; }
  bool result() const { return result_; }
  void begin() { flushed_ = true; }
  void end(bool result) { result_ = result; }
  void add_hook(hook h) { hooks_.push_back(std::move(h)); }
  const std::vector<hook>& hooks() const { return hooks_; }

 private:
  bool flushed_ = false;
  bool result_ = true;
  std::vector<hook> hooks_;
};
