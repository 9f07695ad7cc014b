// Owns the bytes printer 0 has taken and not yet handed to its device: a ring of fixed size
// and the two counts, bytes accepted (the tail) and bytes delivered (the head).
//
// Byte number n lives at n % size. Only the port adds bytes; a delivery, the port's own or a
// signal handler's at exit, moves the head, so both counts are atomics.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class printer_ring {
 public:
  explicit printer_ring(size_t capacity)
      : buffer_(std::max<size_t>(capacity, 1)), capacity_(buffer_.size()) {}

  size_t capacity() const { return capacity_; }
  uint64_t accepted(std::memory_order order = std::memory_order_relaxed) const {
    return tail_.load(order);
  }
  uint64_t delivered(std::memory_order order = std::memory_order_relaxed) const {
    return head_.load(order);
  }
  size_t pending() const { return static_cast<size_t>(accepted() - delivered()); }
  bool full() const { return pending() == capacity_; }
  size_t room() const { return capacity_ - pending(); }

  // Adds c as byte number t, which is accepted(); there must be room.
  void put(uint8_t c, uint64_t t) {
    buffer_[tail_at_] = c;
    if (++tail_at_ == capacity_) tail_at_ = 0;
    tail_.store(t + 1, std::memory_order_release);
  }
  // The same for the next byte, the count read after the byte is stored.
  void put(uint8_t c) {
    const size_t at = tail_at_;  // read once: the byte's store may alias it
    buffer_[at] = c;
    tail_at_ = at + 1 == capacity_ ? 0 : at + 1;
    tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  }
  // Where byte number n lies, and how many of the bytes from it up to `end` lie there in one
  // run (the ring's end cuts it).
  const uint8_t* at(uint64_t n) const { return buffer_.data() + n % capacity_; }
  size_t run_from(uint64_t n, uint64_t end) const {
    return static_cast<size_t>(
        std::min<uint64_t>(end - n, capacity_ - static_cast<size_t>(n % capacity_)));
  }
  // The device has the bytes before number n.
  void delivered_to(uint64_t n) { head_.store(n, std::memory_order_release); }

 private:
  std::vector<uint8_t> buffer_;
  size_t capacity_;                // its size
  std::atomic<uint64_t> head_{0};  // bytes delivered
  std::atomic<uint64_t> tail_{0};  // bytes accepted
  size_t tail_at_ = 0;             // tail_ % size, where the next byte goes
};
