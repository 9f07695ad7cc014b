// What the CUPS device's two sides share: the printer side (the event loop, and a signal
// handler at exit) and the thread that talks to the server.
//
// Bytes pass through a ring with one writer (the printer side moves `tail`) and one reader
// (the thread moves `head`), so neither ever waits for the other and a signal handler can
// add bytes too. Everything else the printer side reads is an atomic the thread sets; the
// words for messages sit behind a mutex that only ordinary code takes (printer_cups_words).
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/printer/printer_cups.h"
#include "host/printer/printer_cups_words.h"
#include "host/printer/printer_device.h"

struct printer_cups_shared {
  explicit printer_cups_shared(size_t ring_bytes);
  ~printer_cups_shared();
  printer_cups_shared(const printer_cups_shared&) = delete;
  printer_cups_shared& operator=(const printer_cups_shared&) = delete;

  // Wakes the thread; async-signal-safe.
  void wake() const;
  size_t ring_room() const {
    return ring.size() - static_cast<size_t>(tail.load(std::memory_order_relaxed) -
                                             head.load(std::memory_order_acquire));
  }

  std::vector<uint8_t> ring;      // byte n lives at n % size
  std::atomic<uint64_t> head{0};  // bytes the thread has taken out
  std::atomic<uint64_t> tail{0};  // bytes the printer side has put in
  // Where jobs end, in bytes from the start, oldest first: the printer side adds one each
  // time the printer has been idle long enough, the thread takes them as it gets there.
  static constexpr uint32_t end_slots = 16;
  void add_end(uint64_t at);  // the printer side's only way in; with all slots taken the
                              // newest end moves on, so two short jobs become one
  std::atomic<uint64_t> ends[end_slots] = {};
  std::atomic<uint32_t> ends_head{0}, ends_tail{0};
  // At exit: everything is sent, the last job ending with the last byte, then the thread
  // stops; it gives up at the deadline (CLOCK_MONOTONIC milliseconds).
  std::atomic<bool> stopping{false};
  std::atomic<int64_t> stop_deadline_ms{INT64_MAX};
  // Set when no one will read the count of lost bytes (an exit by signal): the thread says
  // on standard error what it could not deliver.
  std::atomic<bool> thread_reports_losses{false};
  std::atomic<bool> stopped{false};  // the thread has ended

  std::atomic<int> line{static_cast<int>(printer_line::ready)};
  std::atomic<uint64_t> jobs_done{0};
  std::atomic<uint64_t> bytes_done{0};  // the bytes of those jobs: all before this are safe
  uint64_t undelivered() const {
    return tail.load(std::memory_order_acquire) - bytes_done.load(std::memory_order_acquire);
  }
  int wake_fd = -1;  // an eventfd the thread waits on

  // Words, for the start-up line and messages.
  printer_cups_words words;
  void set_words(std::string described, std::string reason, std::string label) {
    words.set(std::move(described), std::move(reason), std::move(label));
  }
  void set_error(std::string error) { words.set_error(std::move(error)); }
  std::string described() const { return words.described(); }
  std::string reason() const { return words.reason(); }
  std::string label() const { return words.label(); }
  std::string error() const { return words.error(); }
};

// The state of a queue, as the server tells it.
enum class cups_queue_state {
  ok,           // it takes jobs (it may be printing, or the printer may be off: CUPS keeps them)
  stopped,      // it takes jobs but does not print them
  refusing,     // it does not take jobs
  missing,      // there is no such queue, or no default one
  unreachable,  // the server does not answer
};

// Who printer 0 is: the server, and the queue with its instance, once known.
struct cups_target {
  std::string server;
  std::string name;      // empty: the default destination, not resolved yet
  std::string instance;  // may be empty
  bool is_default = false;
};

// "the CUPS queue Office on /run/cups/cups.sock", "the default CUPS queue (Office) on ...".
std::string cups_describe(const cups_target& target);
// "Office", "Office/two"; "CUPS" while the default destination is not known yet.
std::string cups_label(const cups_target& target);

// The thread: talks to the server until it is told to stop and has sent everything, or
// gives up at the stop deadline.
void cups_thread_main(std::shared_ptr<printer_cups_shared> shared, printer_cups_settings settings,
                      cups_target target, cups_queue_state state, std::string reason);

// Asks the server about the queue once, with a connection of its own; used at start-up.
// Fills the resolved name in target and the reason in words.
cups_queue_state cups_probe_once(cups_target& target, int timeout_ms, std::string* reason);
