// The CUPS device's thread: the one place that talks to the server.
//
// How a job goes:
//   no job   bytes wait in the ring (or, after a failure, in the kept copy)
//   gather   a burst that may be text: its bytes move from the ring into the kept copy until
//            the burst ends (text) or a byte that is not text comes (raw); no job yet
//   open     a connection, Create-Job, and Send-Document as one document, text or raw, whose
//            data follows in chunks; the kept copy goes first
//   sending  each chunk is taken from the ring into the kept copy, then written; the ring
//            only ever holds what has not been taken
//   ended    once everything up to the next end is sent (or the job reached its limit), the
//            document is closed; when the server answers OK it has the whole job, the kept
//            copy is dropped and the job counts as done
//   failed   any error on the way: the message goes to standard error, the half-sent job
//            is cancelled where the server still answers, and the kept copy waits to begin
//            the next job, tried again after a moment
// Between these the thread asks the server now and then how the queue is, and publishes
// the line the printer side reports. fail_job is the only way into the failed state and
// end_job the only way to done.
//
// The session owns the parts and what ties them together: what failed jobs are left to cancel,
// whether the last try failed, what was last told, and when to retry and to ask again. The
// parts own the rest: the clock of requests (cups_requests), the queue's state and the
// connection for questions (cups_queue_watch), the job in progress (cups_job) and the bytes
// kept for it (cups_kept).
#include <cups/cups.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/clock/clock.h"
#include "host/log/log.h"
#include "host/printer/printer_cups_job.h"
#include "host/printer/printer_cups_kept.h"
#include "host/printer/printer_cups_queue.h"
#include "host/printer/printer_cups_requests.h"
#include "host/printer/printer_cups_shared.h"

namespace {

class cups_session {
 public:
  // The state and its reason as the start-up question found them.
  cups_session(std::shared_ptr<printer_cups_shared> shared, printer_cups_settings settings,
               cups_target target, cups_queue_state state, std::string reason)
      : s_(std::move(shared)),
        settings_(std::move(settings)),
        requests_(*s_, settings_.network_timeout_ms),
        queue_(requests_, std::move(target), state, std::move(reason)),
        job_(requests_),
        kept_(*s_) {}
  void run();

 private:
  bool holding() const { return job_.open() || !kept_.empty() || kept_.ring_waiting(); }
  // Bytes wait, no retry is pending, and the queue would take a job (an open job goes on
  // whatever the queue does meanwhile).
  bool can_print() const {
    if (!holding() || clock_monotonic_ms() < retry_at_ms_) return false;
    return job_.open() || queue_.takes_jobs();
  }

  void check_state();
  bool open_job();
  void take_and_send();
  bool may_open(uint64_t end_at);
  const char* format_for_job(bool converts_text) const;
  void end_job();
  void fail_job(const std::string& message);
  void cancel_failed_jobs();
  void publish();
  void report(const std::string& line);
  void wait(int ms);

  std::shared_ptr<printer_cups_shared> s_;
  printer_cups_settings settings_;
  // The parts hold the clock of requests: it is made first and goes last.
  cups_requests requests_;
  cups_queue_watch queue_;
  cups_job job_;  // goes before the queue's connection and destination
  cups_kept kept_;
  std::vector<int> to_cancel_;  // failed jobs the server may still hold
  bool lost_ = false;           // the last try failed while bytes were waiting
  std::string last_report_;
  int64_t retry_at_ms_ = 0;
  int64_t next_check_ms_ = 0;
};

void cups_session::run() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);  // signals are the event loop's
  if (!queue_.target().server.empty()) cupsSetServer(queue_.target().server.c_str());
  next_check_ms_ = clock_monotonic_ms() + settings_.check_ms;
  publish();
  for (;;) {
    if (requests_.stop_due()) break;
    if (clock_monotonic_ms() >= next_check_ms_) {
      check_state();
      next_check_ms_ = clock_monotonic_ms() + settings_.check_ms;
    }
    bool progressed = false;
    if (can_print()) {
      uint64_t head_before = kept_.head(),
               jobs_before = s_->jobs_done.load(std::memory_order_relaxed);
      bool open_before = job_.open();
      take_and_send();
      progressed = kept_.head() != head_before || job_.open() != open_before ||
                   s_->jobs_done.load(std::memory_order_relaxed) != jobs_before;
    }
    if (s_->stopping.load(std::memory_order_acquire) && !holding()) break;
    if (progressed) continue;
    int64_t now = clock_monotonic_ms();
    int64_t until = next_check_ms_;
    if (holding() && retry_at_ms_ > now) until = std::min(until, retry_at_ms_);
    wait(requests_.timeout_for(static_cast<int>(std::clamp<int64_t>(until - now, 0, 1000))));
  }
  job_.drop();
  uint64_t lost = s_->undelivered();
  if (lost > 0 && s_->thread_reports_losses.load(std::memory_order_acquire))
    printer_report_loss(lost, cups_describe(queue_.target()), s_->error());
  s_->stopped.store(true, std::memory_order_release);
}

void cups_session::check_state() {
  queue_.check();
  if (queue_.state() != cups_queue_state::unreachable && !to_cancel_.empty()) cancel_failed_jobs();
  if (queue_.state() == cups_queue_state::ok && !holding()) lost_ = false;
  publish();
}

bool cups_session::open_job() {
  if (queue_.dest() == nullptr || queue_.state() == cups_queue_state::unreachable) check_state();
  if (queue_.dest() == nullptr || !queue_.takes_jobs()) {
    if (queue_.state() == cups_queue_state::unreachable) fail_job(queue_.reason());
    return false;
  }
  std::string error;
  if (!job_.create(queue_.target(), queue_.dest(), &error)) {
    fail_job(error);
    return false;
  }
  const char* format = format_for_job(queue_.ask_converts_text(job_.http(), job_.info()));
  if (!job_.start(queue_.dest(), format, &error)) {
    fail_job(error);
    return false;
  }
  if (lost_) {
    report("the CUPS queue " + queue_.target().name + " prints again");
    lost_ = false;
    last_report_.clear();
    publish();
  }
  return true;
}

const char* cups_session::format_for_job(bool converts_text) const {
  switch (settings_.format) {
    case printer_format::text:
      return CUPS_FORMAT_TEXT;
    case printer_format::raw:
      return CUPS_FORMAT_RAW;
    case printer_format::automatic:
      break;
  }
  return converts_text && kept_.is_text() ? CUPS_FORMAT_TEXT : CUPS_FORMAT_RAW;
}

void cups_session::take_and_send() {
  uint64_t end_at = kept_.next_end(s_->tail.load(std::memory_order_acquire));
  kept_.take(end_at, settings_.job_limit_bytes);
  if (!job_.open()) {
    if (!may_open(end_at) || !open_job()) return;
  }
  while (job_.sent() < kept_.size()) {
    size_t n = std::min(cups_kept::chunk_bytes, kept_.size() - job_.sent());
    std::string error;
    if (!job_.send(kept_.data() + job_.sent(), n, &error)) {
      fail_job(error);
      return;
    }
  }
  bool at_end = end_at == kept_.head() && !kept_.empty();
  if (at_end || kept_.size() >= settings_.job_limit_bytes) end_job();
}

// A job opens once its format is known: at once when it is decided for every burst or the
// queue cannot convert text; for a burst that may be text, at its end, at its first byte
// that is not text, or at the job's limit.
bool cups_session::may_open(uint64_t end_at) {
  if (kept_.empty()) return false;
  if (settings_.format != printer_format::automatic) return true;
  if (queue_.converts_text() < 0 && queue_.dest() == nullptr) check_state();
  if (queue_.converts_text() < 0) queue_.ask_converts_text();
  if (queue_.converts_text() == 0) return true;
  return !kept_.is_text() || end_at == kept_.head() || kept_.size() >= settings_.job_limit_bytes;
}

void cups_session::end_job() {
  std::string error;
  if (!job_.finish(queue_.dest(), &error)) {
    fail_job(error);
    return;
  }
  s_->jobs_done.fetch_add(1, std::memory_order_acq_rel);
  s_->bytes_done.fetch_add(kept_.size(), std::memory_order_acq_rel);
  kept_.done();
  queue_.forget_converts_text();  // asked again for the next burst: the queue may have changed
  job_.drop();
  publish();
}

void cups_session::fail_job(const std::string& message) {
  const std::string& name = queue_.target().name;
  std::string what = job_.id() != 0 ? "the CUPS job " + std::to_string(job_.id()) + " on " + name +
                                          " failed: " + message
                                    : "cannot start a CUPS job on " + name + ": " + message;
  s_->set_error(message);
  size_t waiting = kept_.waiting();
  // A job that got bytes is always told of; a job that cannot start, only when the reason
  // changes, so a server that is down for a while is not one message a second. Out of time
  // at exit, the loss is what gets told.
  if (!requests_.stop_due() && (job_.id() != 0 || message != last_report_)) {
    report(what + "; its " + std::to_string(waiting) + " bytes are kept for the next job");
    last_report_ = message;
  }
  // What the server got of it must not print as well: the job is cancelled now, or once the
  // server answers again (it keeps a half-received job across a restart).
  if (job_.id() != 0) to_cancel_.push_back(job_.id());
  cancel_failed_jobs();
  job_.drop();
  lost_ = true;
  retry_at_ms_ = clock_monotonic_ms() + settings_.retry_ms;
  // Learn why: stopped, gone, down.
  next_check_ms_ = std::min(next_check_ms_, clock_monotonic_ms());
  publish();
}

void cups_session::cancel_failed_jobs() {
  if (queue_.control() == nullptr || queue_.dest() == nullptr) return;
  std::vector<int> still;
  for (int id : to_cancel_) {
    requests_.begin();
    ipp_status_t status = cupsCancelDestJob(queue_.control(), queue_.dest(), id);
    // Gone already, or done with: nothing more to do. Otherwise try again later.
    bool settled = !cups_ipp_failed(status) || status == IPP_STATUS_ERROR_NOT_FOUND ||
                   status == IPP_STATUS_ERROR_NOT_POSSIBLE;
    if (!settled) still.push_back(id);
  }
  to_cancel_ = std::move(still);
}

void cups_session::publish() {
  printer_line line = printer_line::ready;
  switch (queue_.state()) {
    case cups_queue_state::ok:
      if (lost_) line = printer_line::timeout;
      break;
    case cups_queue_state::stopped:
    case cups_queue_state::refusing:
    case cups_queue_state::missing:
      line = printer_line::not_selected;
      break;
    case cups_queue_state::unreachable:
      line = holding() ? printer_line::timeout : printer_line::not_selected;
      break;
  }
  std::string reason = queue_.reason();
  if (reason.empty() && line == printer_line::timeout) reason = s_->error();
  s_->set_words(cups_describe(queue_.target()), reason, cups_label(queue_.target()));
  s_->line.store(static_cast<int>(line), std::memory_order_release);
}

void cups_session::report(const std::string& line) { log_say("printer 0: " + line); }

void cups_session::wait(int ms) {
  pollfd p{s_->wake_fd, POLLIN, 0};
  if (::poll(&p, 1, ms) > 0 && (p.revents & POLLIN)) {
    uint64_t count;
    if (::read(s_->wake_fd, &count, sizeof count) < 0) {
      // Nothing to do: the next wait looks again.
    }
  }
}

}  // namespace

void cups_thread_main(std::shared_ptr<printer_cups_shared> shared, printer_cups_settings settings,
                      cups_target target, cups_queue_state state, std::string reason) {
  cups_session session(std::move(shared), std::move(settings), std::move(target), state,
                       std::move(reason));
  session.run();
}
