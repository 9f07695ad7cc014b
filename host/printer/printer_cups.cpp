// The CUPS device's printer side: the ring, the idle time that ends a job, and exit.
#include "host/printer/printer_cups.h"

#include <cups/cups.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "host/clock/clock.h"
#include "host/printer/printer_cups_shared.h"

namespace {

// How long the start-up question to the server may take.
constexpr int probe_timeout_ms = 5000;
// At exit by signal, how long the thread has to end the job.
constexpr int signal_exit_ms = 2000;
// Past the deadline, how long a request in flight has to notice it.
constexpr int stop_grace_ms = 500;

// Splits the time for nanosleep: 1500 ms becomes 1 s and 500000000 ns. A signal cuts the sleep
// short with EINTR and leaves the remainder in ts, so the loop sleeps only what is left.
void nap_ms(long ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// Asks the thread to end its job by the deadline and waits for it, a little past the
// deadline at most. Safe in a signal handler: atomics, a write and naps only.
void stop_thread(printer_cups_shared& shared, int64_t deadline_ms) {
  // The deadline goes in before the stopping flag, both with release order, so a thread that sees
  // the flag with an acquire load finds the deadline already set.
  shared.stop_deadline_ms.store(deadline_ms, std::memory_order_release);
  shared.stopping.store(true, std::memory_order_release);
  shared.wake();
  while (!shared.stopped.load(std::memory_order_acquire) &&
         clock_monotonic_ms() < deadline_ms + stop_grace_ms)
    nap_ms(1);
}

bool check_name_part(const std::string& part, const char* what, std::string* error) {
  if (part.empty()) {
    *error = std::string("printer 0: the CUPS ") + what + " name is empty";
    return false;
  }
  if (part.size() > 127) {
    *error = std::string("printer 0: the CUPS ") + what + " name is longer than 127 bytes";
    return false;
  }
  // The bytes are taken as unsigned so that those above 0x7F, as in UTF-8 names, are not negative
  // and caught by the test against the space.
  for (unsigned char c : part) {
    if (c <= ' ' || c == 0x7F || c == '/' || c == '#' || c == '\\' || c == '\'' || c == '"') {
      *error = std::string("printer 0: the CUPS ") + what + " name '" + part +
               "' may not hold spaces, control characters, quotes, '/', '#' or '\\'";
      return false;
    }
  }
  return true;
}

// Copies into the ring at `tail`; the caller has checked the room.
void put(printer_cups_shared& s, uint64_t tail, const uint8_t* data, size_t n) {
  // tail counts all bytes ever put in, and only its remainder is a place in the ring. With a ring
  // of 10, tail 18 and n 5, the copy starts at 8: two bytes go to the end and three to the front.
  size_t size = s.ring.size();
  size_t start = static_cast<size_t>(tail % size);
  size_t first = std::min(n, size - start);
  std::memcpy(s.ring.data() + start, data, first);
  std::memcpy(s.ring.data(), data + first, n - first);
  // Stored last, with release order: a reader that sees the new tail also sees the bytes copied
  // above.
  s.tail.store(tail + n, std::memory_order_release);
}

}  // namespace

// The shared part.

printer_cups_shared::printer_cups_shared(size_t ring_bytes)
    : ring(std::max<size_t>(ring_bytes, 1)), wake_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

// Runs when the last holder lets go, which may be a detached thread outliving the device. The
// descriptor is negative when eventfd failed, a case open() finds only after making this object.
printer_cups_shared::~printer_cups_shared() {
  if (wake_fd >= 0) ::close(wake_fd);
}

// An eventfd takes eight-byte values and adds them up, so several wakes before a read become one.
// It is non-blocking, so a signal handler calling this cannot hang here.
void printer_cups_shared::wake() const {
  uint64_t one = 1;
  if (::write(wake_fd, &one, sizeof one) < 0) {
    // Full or gone: the thread wakes on its own timer all the same.
  }
}

// Queues the stream position at which a job ends. Head and tail are running counts, so their
// difference is the number waiting. When all slots are taken, the newest end is moved on to the
// later position: the last two jobs run together, but the final end is kept.
void printer_cups_shared::add_end(uint64_t at) {
  uint32_t t = ends_tail.load(std::memory_order_relaxed);
  if (t - ends_head.load(std::memory_order_acquire) == end_slots) {
    ends[(t - 1) % end_slots].store(at, std::memory_order_release);
    return;
  }
  ends[t % end_slots].store(at, std::memory_order_relaxed);
  // The slot is filled before the count moves, so a reader never takes a position not yet written.
  ends_tail.store(t + 1, std::memory_order_release);
}

// Name Desk, instance draft and server localhost give "the CUPS queue Desk/draft on localhost"; as
// the default it reads "the default CUPS queue (Desk/draft) on localhost". The name is empty while
// a default has been asked for but not yet learned.
std::string cups_describe(const cups_target& target) {
  if (target.name.empty()) return "the default CUPS queue on " + target.server;
  std::string queue = target.name + (target.instance.empty() ? "" : "/" + target.instance);
  return (target.is_default ? "the default CUPS queue (" + queue + ")"
                            : "the CUPS queue " + queue) +
         " on " + target.server;
}

std::string cups_label(const cups_target& target) {
  if (target.name.empty()) return "CUPS";
  return target.name + (target.instance.empty() ? "" : "/" + target.instance);
}

// The list is emptied first, so a failure leaves no old entries in it. The timeout is given to the
// connection attempt only, not to the listing that follows.
bool printer_cups_destinations(const std::string& server, int timeout_ms,
                               std::vector<printer_cups_destination>* out, std::string* error) {
  out->clear();
  std::string host = server.empty() ? std::string(cupsServer()) : server;
  http_t* http = httpConnect2(host.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              timeout_ms, nullptr);
  if (http == nullptr) {
    *error = "the CUPS server " + host + " cannot be reached";
    return false;
  }
  cups_dest_t* dests = nullptr;
  int n = cupsGetDests2(http, &dests);
  // No destinations is not in itself a failure: only an error status other than "not found" is. A
  // server without queues gives true and an empty list.
  if (n == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING &&
      cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
    *error = "the CUPS server " + host + " did not answer: " + cupsLastErrorString();
    httpClose(http);
    return false;
  }
  for (int i = 0; i < n; i++) {
    const cups_dest_t& d = dests[i];
    printer_cups_destination dest;
    dest.name = std::string(d.name) + (d.instance != nullptr ? std::string("/") + d.instance : "");
    dest.is_default = d.is_default != 0;
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", d.num_options, d.options);
    const char* state = cupsGetOption("printer-state", d.num_options, d.options);
    std::string st = state != nullptr ? state : "";
    // Refusing jobs is tested first, so it hides the printer state. In IPP's numbering 5 is
    // stopped and 4 is processing; any other state, or none given, shows as ready.
    if (accepting != nullptr && std::string(accepting) == "false") {
      dest.state = "not accepting jobs";
    } else if (st == "5") {
      dest.state = "stopped";
    } else if (st == "4") {
      dest.state = "printing";
    } else {
      dest.state = "ready";
    }
    out->push_back(std::move(dest));
  }
  cupsFreeDests(n, dests);
  httpClose(http);
  return true;
}

// Names and the idle time from the command line.

bool printer_cups_check_queue(const std::string& queue, std::string* error) {
  // Split at the first slash only: "Desk/draft" gives two parts, "Desk/" fails on an empty
  // instance, and "Desk/a/b" fails because the instance "a/b" holds a slash.
  size_t slash = queue.find('/');
  if (!check_name_part(queue.substr(0, slash), "queue", error)) return false;
  return slash == std::string::npos || check_name_part(queue.substr(slash + 1), "instance", error);
}

bool printer_parse_format(const std::string& word, printer_format* format, std::string* error) {
  if (word == "auto") {
    *format = printer_format::automatic;
  } else if (word == "text") {
    *format = printer_format::text;
  } else if (word == "raw") {
    *format = printer_format::raw;
  } else {
    *error = "--printer-format takes auto, text or raw, not '" + word + "'";
    return false;
  }
  return true;
}

// Works in whole numbers, so no rounding creeps in: "0.5" is 5 * 100000 = 500000 us. "5." and ".5"
// are taken, while "." has no digits and "0" is no time at all; both are refused. The result is
// written only on success.
bool printer_parse_idle(const std::string& seconds, int64_t* idle_us, std::string* error) {
  auto refuse = [&] {
    *error =
        "--printer-idle takes seconds from 0.001 to 3600, to the millisecond (as in 5 or "
        "0.5), not '" +
        seconds + "'";
    return false;
  };
  int64_t whole = 0, fraction_us = 0;
  size_t i = 0, digits = 0;
  for (; i < seconds.size() && std::isdigit(static_cast<unsigned char>(seconds[i])); i++) {
    // Four digits are enough for 3600 and keep the sum far from overflow; leading zeros count too,
    // so "00005" is refused.
    if (++digits > 4) return refuse();
    whole = whole * 10 + (seconds[i] - '0');
  }
  if (i < seconds.size() && seconds[i] == '.') {
    int64_t scale = 100000;
    size_t places = 0;
    for (i++; i < seconds.size() && std::isdigit(static_cast<unsigned char>(seconds[i])); i++) {
      if (++places > 3) return refuse();
      fraction_us += (seconds[i] - '0') * scale;
      scale /= 10;
    }
    digits += places;
  }
  if (digits == 0 || i != seconds.size()) return refuse();
  int64_t us = whole * 1000000 + fraction_us;
  if (us <= 0 || us > 3600LL * 1000000) return refuse();
  *idle_us = us;
  return true;
}

// The device.

std::unique_ptr<printer_cups_device> printer_cups_device::open(
    const printer_cups_settings& settings, std::string* error) {
  // The queue is asked about once, on the caller's thread, before the device's own thread starts,
  // so a wrong name is refused here with a null result.
  cups_target target;
  if (!settings.queue.empty()) {
    if (!printer_cups_check_queue(settings.queue, error)) return nullptr;
    size_t slash = settings.queue.find('/');
    target.name = settings.queue.substr(0, slash);
    if (slash != std::string::npos) target.instance = settings.queue.substr(slash + 1);
  }
  target.is_default = settings.queue.empty();
  target.server = settings.server.empty() ? std::string(cupsServer()) : settings.server;
  std::string reason;
  cups_queue_state state = cups_probe_once(target, probe_timeout_ms, &reason);
  // Only a missing queue stops the opening. In any other state but ok the device opens as not
  // selected, with the reason kept for line_reason().
  if (state == cups_queue_state::missing) {
    *error = settings.queue.empty()
                 ? "printer 0: CUPS on " + target.server +
                       " has no default destination; name a queue with cups:QUEUE (lpstat -p "
                       "lists them)"
                 : "printer 0: there is no CUPS queue '" + settings.queue + "' on " +
                       target.server + " (lpstat -p lists them)";
    return nullptr;
  }
  auto shared = std::make_shared<printer_cups_shared>(settings.ring_bytes);
  if (shared->wake_fd < 0) {
    *error =
        std::string("printer 0: cannot make the CUPS device's wake-up: ") + std::strerror(errno);
    return nullptr;
  }
  // The words and the line state are set before the thread starts, so the device can answer for
  // both as soon as it is returned.
  shared->set_words(cups_describe(target), reason, cups_label(target));
  printer_line line =
      state == cups_queue_state::ok ? printer_line::ready : printer_line::not_selected;
  shared->line.store(static_cast<int>(line), std::memory_order_release);
  std::unique_ptr<printer_cups_device> device(new printer_cups_device(shared, settings));
  // The thread gets copies of its arguments, its own hold on the shared part among them, so it can
  // go on after the device is gone.
  device->thread_ = std::thread(cups_thread_main, shared, settings, target, state, reason);
  return device;
}

// A queue that is found but not ready still counts as reachable. The name is written only on
// success.
bool printer_cups_device::default_reachable(const std::string& server, int timeout_ms,
                                            std::string* name) {
  cups_target target;
  target.is_default = true;
  target.server = server.empty() ? std::string(cupsServer()) : server;
  std::string reason;
  cups_queue_state state = cups_probe_once(target, timeout_ms, &reason);
  if (state == cups_queue_state::missing || state == cups_queue_state::unreachable) return false;
  *name = target.name;
  return true;
}

printer_cups_device::printer_cups_device(std::shared_ptr<printer_cups_shared> shared,
                                         printer_cups_settings settings)
    : shared_(std::move(shared)), settings_(std::move(settings)) {}

// If nobody has called finish(), it happens here with two seconds allowed, and the loss is
// reported here since no caller is left to be given the count.
printer_cups_device::~printer_cups_device() {
  if (!finished_) {
    size_t lost = finish(2000);
    if (lost > 0) printer_report_loss(lost, describe(), last_error());
  }
  if (thread_.joinable()) thread_.join();
}

// A state other than ready, as stored in the shared part, goes first; busy is added here for a
// full ring or a finished device.
printer_line printer_cups_device::line(uint64_t) {
  auto line = static_cast<printer_line>(shared_->line.load(std::memory_order_acquire));
  if (line != printer_line::ready) return line;
  if (finished_ || shared_->ring_room() == 0) return printer_line::busy;
  return printer_line::ready;
}

// Takes only what fits and returns that count, so the caller must offer the rest again. Zero means
// a full ring, a finished device or nothing offered.
printer_write_result printer_cups_device::write(const uint8_t* data, size_t size) {
  if (finished_) return {0, false};
  size_t n = std::min(size, shared_->ring_room());
  if (n == 0) return {0, false};
  put(*shared_, shared_->tail.load(std::memory_order_relaxed), data, n);
  // Looks at the last byte accepted, not the last one offered; poll() uses it to choose the
  // shorter idle time.
  last_was_form_feed_ = data[n - 1] == 0x0C;
  shared_->wake();
  return {n, false};
}

// False means only that the thread has stopped. Running out of time also gives true, so write()
// may still take nothing afterwards.
bool printer_cups_device::wait_writable(int timeout_ms) {
  int64_t deadline = clock_monotonic_ms() + timeout_ms;
  while (shared_->ring_room() == 0) {
    if (shared_->stopped.load(std::memory_order_acquire)) return false;  // no one drains it
    if (clock_monotonic_ms() >= deadline) break;
    nap_ms(2);
  }
  return true;
}

// Waits with naps instead of a lock, as a signal handler must. The deadline is looked at only
// while the ring is full; on false, the bytes already put in stay there.
bool printer_cups_device::write_in_signal(const uint8_t* data, size_t size) {
  int64_t deadline = clock_monotonic_ms() + 2000;
  while (size > 0) {
    if (shared_->stopped.load(std::memory_order_acquire)) return false;
    size_t n = std::min(size, shared_->ring_room());
    if (n == 0) {
      if (clock_monotonic_ms() >= deadline) return false;
      nap_ms(1);
      continue;
    }
    put(*shared_, shared_->tail.load(std::memory_order_relaxed), data, n);
    shared_->wake();
    data += n;
    size -= n;
  }
  return true;
}

// A job ends after the idle time without a byte; time in which the printer was not ready
// (a stopped queue, a lost server) does not count, since the accessory could not print then.
void printer_cups_device::poll(int64_t now_us) {
  if (finished_) return;
  uint64_t taken = shared_->tail.load(std::memory_order_relaxed);
  // New bytes are noticed by the change in the running count, so the idle time starts at the poll
  // that first sees them, not at the write.
  if (taken != seen_taken_) {
    seen_taken_ = taken;
    last_activity_us_ = now_us;
  }
  // Nothing has come since the last end, so no empty job is made.
  if (taken == ended_at_) return;
  if (static_cast<printer_line>(shared_->line.load(std::memory_order_acquire)) !=
      printer_line::ready) {
    last_activity_us_ = now_us;
    return;
  }
  int64_t idle = settings_.idle_us;
  // The minimum means a form feed can only shorten the wait, never lengthen a shorter idle time
  // set by the user.
  if (last_was_form_feed_) idle = std::min(idle, printer_cups_form_feed_idle_us);
  if (now_us - last_activity_us_ >= idle) end_job();
}

// Follows the tests in poll(): INT64_MAX when there is no job to end, otherwise the time it falls
// due. With activity seen at 10000000 us and an idle time of 5 s, that is 15000000.
int64_t printer_cups_device::next_poll_us() const {
  uint64_t taken = shared_->tail.load(std::memory_order_relaxed);
  if (finished_ || taken == ended_at_) return INT64_MAX;
  if (taken != seen_taken_) return 0;  // poll() has yet to see the latest bytes
  int64_t idle = settings_.idle_us;
  if (last_was_form_feed_) idle = std::min(idle, printer_cups_form_feed_idle_us);
  return last_activity_us_ + idle;
}

// ended_at_ equals the tail until another byte arrives, which keeps poll() from ending the same
// job twice.
void printer_cups_device::end_job() {
  ended_at_ = shared_->tail.load(std::memory_order_relaxed);
  shared_->add_end(ended_at_);
  shared_->wake();
}

// The loss is told once: a second call (the port's destructor after the exit handler) has
// nothing more to say. A thread still inside a request to a server that does not answer
// (libcups may wait a minute at a time) is left to end on its own, holding the shared part.
size_t printer_cups_device::finish(int timeout_ms) {
  if (finished_) return 0;
  // Set before the wait, so that write(), poll() and line() treat the device as closed from here
  // on.
  finished_ = true;
  stop_thread(*shared_, clock_monotonic_ms() + std::max(timeout_ms, 0));
  if (thread_.joinable()) {
    // Joining is done only once the thread has said it stopped, so it cannot hold the caller past
    // the deadline and its grace.
    if (shared_->stopped.load(std::memory_order_acquire)) {
      thread_.join();
    } else {
      thread_.detach();
    }
  }
  return static_cast<size_t>(shared_->undelivered());
}

void printer_cups_device::finish_in_signal() {
  if (shared_->stopped.load(std::memory_order_acquire)) return;
  // Set before the stop is asked for, so a thread that sees the stop also sees that the losses are
  // its to report; this handler returns no count.
  shared_->thread_reports_losses.store(true, std::memory_order_release);
  stop_thread(*shared_, clock_monotonic_ms() + signal_exit_ms);
}

// Never more than the caller asked about: with 140 bytes done, handed 100 gives 100 and handed 200
// gives 140.
uint64_t printer_cups_device::settled(uint64_t handed) const {
  return std::min(handed, shared_->bytes_done.load(std::memory_order_acquire));
}

// The words are set before the device exists and kept up to date by the thread.
std::string printer_cups_device::describe() const { return shared_->described(); }

// Read from the shared part, which the device holds for its whole life, so it can still be asked
// after finish().
std::string printer_cups_device::line_reason() const { return shared_->reason(); }

std::string printer_cups_device::last_error() const { return shared_->error(); }

std::string printer_cups_device::label() const { return shared_->label(); }

uint64_t printer_cups_device::undelivered() const { return shared_->undelivered(); }

uint64_t printer_cups_device::jobs_done() const {
  return shared_->jobs_done.load(std::memory_order_acquire);
}
