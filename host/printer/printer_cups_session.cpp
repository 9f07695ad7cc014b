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
#include <cups/cups.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/clock/clock.h"
#include "host/printer/printer_cups_shared.h"

namespace {

constexpr size_t chunk_bytes = 16 * 1024;
constexpr int connect_ms = 5000;

bool ipp_failed(ipp_status_t status) { return status > IPP_STATUS_OK_CONFLICTING; }

std::string option(const cups_dest_t* dest, const char* name) {
  const char* v = cupsGetOption(name, dest->num_options, dest->options);
  return v != nullptr ? v : "";
}

http_t* connect_to(const std::string& server, int timeout_ms) {
  return httpConnect2(server.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                      timeout_ms, nullptr);
}

std::string unreachable_reason(const cups_target& target) {
  return "the CUPS server " + target.server + " cannot be reached";
}

// One question to the server about the queue. Resolves the default destination's name into
// the target and hands the destination back (the caller frees it); null unless ok, stopped
// or refusing.
cups_queue_state ask(http_t* http, cups_target& target, std::string* reason, cups_dest_t** out) {
  *out = nullptr;
  if (http == nullptr) {
    *reason = unreachable_reason(target);
    return cups_queue_state::unreachable;
  }
  const char* name = target.name.empty() ? nullptr : target.name.c_str();
  const char* instance = target.instance.empty() ? nullptr : target.instance.c_str();
  cups_dest_t* dest = cupsGetNamedDest(http, name, instance);
  if (dest == nullptr && httpReconnect2(http, connect_ms, nullptr) != 0) {
    *reason = unreachable_reason(target);
    return cups_queue_state::unreachable;
  }
  if (dest == nullptr) dest = cupsGetNamedDest(http, name, instance);  // the connection had gone
  if (dest == nullptr) {
    if (cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
      *reason = unreachable_reason(target) + ": " + cupsLastErrorString();
      return cups_queue_state::unreachable;
    }
    *reason = target.name.empty() ? "there is no default destination"
                                  : "there is no queue " + target.name;
    return cups_queue_state::missing;
  }
  if (target.name.empty()) {
    target.name = dest->name;
    target.instance = dest->instance != nullptr ? dest->instance : "";
  }
  *out = dest;
  std::string reasons = option(dest, "printer-state-reasons");
  std::string why = reasons.empty() || reasons == "none" ? "" : " (" + reasons + ")";
  if (option(dest, "printer-is-accepting-jobs") == "false") {
    *reason = "the queue does not accept jobs" + why;
    return cups_queue_state::refusing;
  }
  if (option(dest, "printer-state") == "5") {
    *reason = "the queue is stopped" + why;
    return cups_queue_state::stopped;
  }
  reason->clear();
  return cups_queue_state::ok;
}

class cups_session {
 public:
  // The state and its reason as the start-up question found them.
  cups_session(std::shared_ptr<printer_cups_shared> shared, printer_cups_settings settings,
               cups_target target, cups_queue_state state, std::string reason)
      : s_(std::move(shared)),
        settings_(std::move(settings)),
        target_(std::move(target)),
        queue_(state),
        reason_(std::move(reason)) {}
  ~cups_session() {
    drop_job();
    if (control_ != nullptr) httpClose(control_);
    if (dest_ != nullptr) cupsFreeDests(1, dest_);
  }
  void run();

 private:
  bool holding() const {
    return job_open_ || !kept_.empty() || s_->tail.load(std::memory_order_acquire) > head_;
  }
  // Bytes wait, no retry is pending, and the queue would take a job (an open job goes on
  // whatever the queue does meanwhile).
  bool can_print() const {
    if (!holding() || clock_monotonic_ms() < retry_at_ms_) return false;
    return job_open_ ||
           (queue_ != cups_queue_state::refusing && queue_ != cups_queue_state::missing);
  }
  bool stop_due() const {
    return s_->stopping.load(std::memory_order_acquire) &&
           clock_monotonic_ms() >= s_->stop_deadline_ms.load(std::memory_order_acquire);
  }
  int timeout_for(int ms) const {
    int64_t deadline = s_->stop_deadline_ms.load(std::memory_order_acquire);
    if (!s_->stopping.load(std::memory_order_acquire)) return ms;
    return static_cast<int>(std::clamp<int64_t>(deadline - clock_monotonic_ms(), 0, ms));
  }
  void watch(http_t* http);
  static int on_timeout(http_t*, void* self);

  void check_state();
  bool open_job();
  bool send(const uint8_t* data, size_t size);
  void take_and_send();
  void take(uint64_t end_at);
  bool may_open(uint64_t end_at);
  bool queue_converts_text(http_t* http, cups_dinfo_t* info);
  const char* format_for_job(bool converts_text) const;
  uint64_t next_end(uint64_t tail);
  void end_job();
  void fail_job(const std::string& message);
  void cancel_failed_jobs();
  void drop_job();
  void publish();
  void report(const std::string& line);
  void wait(int ms);

  std::shared_ptr<printer_cups_shared> s_;
  printer_cups_settings settings_;
  cups_target target_;
  cups_queue_state queue_;
  std::string reason_;
  http_t* control_ = nullptr;  // for the questions about the queue
  cups_dest_t* dest_ = nullptr;
  http_t* job_http_ = nullptr;  // the job's own connection
  cups_dinfo_t* info_ = nullptr;
  int job_id_ = 0;
  bool job_open_ = false;
  uint64_t head_ = 0;           // bytes taken from the ring: kept_ ends here
  uint64_t job_start_ = 0;      // and begins here
  std::vector<uint8_t> kept_;   // the bytes of the job being sent, until the server has it
  size_t sent_ = 0;             // the bytes of kept_ the open job has been sent
  bool kept_is_text_ = true;    // every byte of kept_ is text
  int converts_text_ = -1;      // whether the queue converts text: 1, 0, or -1 not asked yet
  std::vector<int> to_cancel_;  // failed jobs the server may still hold
  bool lost_ = false;           // the last try failed while bytes were waiting
  std::string last_report_;
  int64_t retry_at_ms_ = 0;
  int64_t next_check_ms_ = 0;
  int64_t request_started_ms_ = 0;
};

void cups_session::watch(http_t* http) {
  if (http != nullptr) httpSetTimeout(http, 0.25, on_timeout, this);
}

// Called every quarter second that a request waits for the server: go on waiting, unless the
// request has waited too long or the program is ending and out of time.
int cups_session::on_timeout(http_t*, void* self) {
  auto* session = static_cast<cups_session*>(self);
  if (session->stop_due()) return 0;
  return clock_monotonic_ms() - session->request_started_ms_ <
         session->settings_.network_timeout_ms;
}

void cups_session::run() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);  // signals are the event loop's
  if (!target_.server.empty()) cupsSetServer(target_.server.c_str());
  next_check_ms_ = clock_monotonic_ms() + settings_.check_ms;
  publish();
  for (;;) {
    if (stop_due()) break;
    if (clock_monotonic_ms() >= next_check_ms_) {
      check_state();
      next_check_ms_ = clock_monotonic_ms() + settings_.check_ms;
    }
    bool progressed = false;
    if (can_print()) {
      uint64_t head_before = head_, jobs_before = s_->jobs_done.load(std::memory_order_relaxed);
      bool open_before = job_open_;
      take_and_send();
      progressed = head_ != head_before || job_open_ != open_before ||
                   s_->jobs_done.load(std::memory_order_relaxed) != jobs_before;
    }
    if (s_->stopping.load(std::memory_order_acquire) && !holding()) break;
    if (progressed) continue;
    int64_t now = clock_monotonic_ms();
    int64_t until = next_check_ms_;
    if (holding() && retry_at_ms_ > now) until = std::min(until, retry_at_ms_);
    wait(timeout_for(static_cast<int>(std::clamp<int64_t>(until - now, 0, 1000))));
  }
  drop_job();
  uint64_t lost = s_->undelivered();
  if (lost > 0 && s_->thread_reports_losses.load(std::memory_order_acquire))
    printer_report_loss(lost, cups_describe(target_), s_->error());
  s_->stopped.store(true, std::memory_order_release);
}

void cups_session::check_state() {
  if (control_ == nullptr) control_ = connect_to(target_.server, timeout_for(connect_ms));
  watch(control_);
  request_started_ms_ = clock_monotonic_ms();
  cups_dest_t* dest = nullptr;
  queue_ = ask(control_, target_, &reason_, &dest);
  if (dest != nullptr) {
    if (dest_ != nullptr) cupsFreeDests(1, dest_);
    dest_ = dest;
  }
  if (queue_ == cups_queue_state::unreachable && control_ != nullptr) {
    httpClose(control_);
    control_ = nullptr;
  }
  if (queue_ != cups_queue_state::unreachable && !to_cancel_.empty()) cancel_failed_jobs();
  if (queue_ == cups_queue_state::ok && !holding()) lost_ = false;
  publish();
}

bool cups_session::open_job() {
  if (dest_ == nullptr || queue_ == cups_queue_state::unreachable) check_state();
  if (dest_ == nullptr || queue_ == cups_queue_state::refusing ||
      queue_ == cups_queue_state::missing) {
    if (queue_ == cups_queue_state::unreachable) fail_job(reason_);
    return false;
  }
  request_started_ms_ = clock_monotonic_ms();
  job_http_ = connect_to(target_.server, timeout_for(connect_ms));
  if (job_http_ == nullptr) {
    fail_job(unreachable_reason(target_));
    return false;
  }
  watch(job_http_);
  info_ = cupsCopyDestInfo(job_http_, dest_);
  if (info_ == nullptr) {
    fail_job(cupsLastErrorString());
    return false;
  }
  ipp_status_t created =
      cupsCreateDestJob(job_http_, dest_, info_, &job_id_, "desktrio", 0, nullptr);
  if (ipp_failed(created) || job_id_ == 0) {
    fail_job(cupsLastErrorString());
    return false;
  }
  const char* format = format_for_job(queue_converts_text(job_http_, info_));
  http_status_t started =
      cupsStartDestDocument(job_http_, dest_, info_, job_id_, "printer 0", format, 0, nullptr, 1);
  if (started != HTTP_STATUS_CONTINUE) {
    fail_job(cupsLastErrorString());
    return false;
  }
  job_open_ = true;
  sent_ = 0;
  if (lost_) {
    report("the CUPS queue " + target_.name + " prints again");
    lost_ = false;
    last_report_.clear();
    publish();
  }
  return true;
}

// Whether the queue turns a text document into what its printer takes. A queue that only
// passes bytes through lists no text among the formats it supports; a raw queue lists every
// format and hands any document on untouched.
bool cups_session::queue_converts_text(http_t* http, cups_dinfo_t* info) {
  converts_text_ = cupsCheckDestSupported(http, dest_, info, "document-format", CUPS_FORMAT_TEXT);
  return converts_text_ == 1;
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
  return converts_text && kept_is_text_ ? CUPS_FORMAT_TEXT : CUPS_FORMAT_RAW;
}

bool cups_session::send(const uint8_t* data, size_t size) {
  request_started_ms_ = clock_monotonic_ms();
  http_status_t status = cupsWriteRequestData(job_http_, reinterpret_cast<const char*>(data), size);
  if (status == HTTP_STATUS_CONTINUE) return true;
  fail_job(status == HTTP_STATUS_ERROR ? "the connection to the server was lost"
                                       : cupsLastErrorString());
  return false;
}

void cups_session::take_and_send() {
  uint64_t end_at = next_end(s_->tail.load(std::memory_order_acquire));
  take(end_at);
  if (!job_open_) {
    if (!may_open(end_at) || !open_job()) return;
  }
  while (sent_ < kept_.size()) {
    size_t n = std::min(chunk_bytes, kept_.size() - sent_);
    if (!send(kept_.data() + sent_, n)) return;
    sent_ += n;
  }
  bool at_end = end_at == head_ && !kept_.empty();
  if (at_end || kept_.size() >= settings_.job_limit_bytes) end_job();
}

// Moves a chunk from the ring into the kept copy, as far as the job's end or its limit.
void cups_session::take(uint64_t end_at) {
  uint64_t limit = std::min(end_at, s_->tail.load(std::memory_order_acquire));
  size_t room = settings_.job_limit_bytes - std::min(settings_.job_limit_bytes, kept_.size());
  size_t n = static_cast<size_t>(std::min<uint64_t>({limit - head_, room, chunk_bytes}));
  if (n == 0) return;
  if (kept_.empty()) kept_is_text_ = true;
  size_t size = s_->ring.size();
  size_t start = static_cast<size_t>(head_ % size);
  size_t first = std::min(n, size - start);
  size_t kept_before = kept_.size();
  kept_.insert(kept_.end(), s_->ring.begin() + start, s_->ring.begin() + start + first);
  kept_.insert(kept_.end(), s_->ring.begin(), s_->ring.begin() + (n - first));
  head_ += n;
  s_->head.store(head_, std::memory_order_release);  // the bytes are safe in kept_
  for (size_t i = kept_before; kept_is_text_ && i < kept_.size(); i++)
    kept_is_text_ = printer_is_text_byte(kept_[i]);
}

// A job opens once its format is known: at once when it is decided for every burst or the
// queue cannot convert text; for a burst that may be text, at its end, at its first byte
// that is not text, or at the job's limit.
bool cups_session::may_open(uint64_t end_at) {
  if (kept_.empty()) return false;
  if (settings_.format != printer_format::automatic) return true;
  if (converts_text_ < 0 && dest_ == nullptr) check_state();
  if (converts_text_ < 0 && control_ != nullptr && dest_ != nullptr) {
    request_started_ms_ = clock_monotonic_ms();
    cups_dinfo_t* info = cupsCopyDestInfo(control_, dest_);
    if (info != nullptr) {
      queue_converts_text(control_, info);
      cupsFreeDestInfo(info);
    }
  }
  if (converts_text_ == 0) return true;
  return !kept_is_text_ || end_at == head_ || kept_.size() >= settings_.job_limit_bytes;
}

// Where the job being sent ends: the oldest end past its first byte (older ones were met
// already), at exit the last byte, else nowhere yet.
uint64_t cups_session::next_end(uint64_t tail) {
  uint32_t h = s_->ends_head.load(std::memory_order_relaxed);
  uint32_t t = s_->ends_tail.load(std::memory_order_acquire);
  for (; h != t; h++) {
    uint64_t at = s_->ends[h % printer_cups_shared::end_slots].load(std::memory_order_acquire);
    if (at > job_start_) return at;
    s_->ends_head.store(h + 1, std::memory_order_release);
  }
  return s_->stopping.load(std::memory_order_acquire) ? tail : UINT64_MAX;
}

void cups_session::end_job() {
  request_started_ms_ = clock_monotonic_ms();
  ipp_status_t status = cupsFinishDestDocument(job_http_, dest_, info_);
  if (ipp_failed(status)) {
    fail_job(cupsLastErrorString());
    return;
  }
  s_->jobs_done.fetch_add(1, std::memory_order_acq_rel);
  s_->bytes_done.fetch_add(kept_.size(), std::memory_order_acq_rel);
  kept_.clear();
  converts_text_ = -1;  // asked again for the next burst: the queue may have changed
  job_start_ = head_;
  job_id_ = 0;
  drop_job();
  publish();
}

void cups_session::fail_job(const std::string& message) {
  std::string what = job_id_ != 0 ? "the CUPS job " + std::to_string(job_id_) + " on " +
                                        target_.name + " failed: " + message
                                  : "cannot start a CUPS job on " + target_.name + ": " + message;
  s_->set_error(message);
  size_t waiting =
      kept_.size() + static_cast<size_t>(s_->tail.load(std::memory_order_acquire) - head_);
  // A job that got bytes is always told of; a job that cannot start, only when the reason
  // changes, so a server that is down for a while is not one message a second. Out of time
  // at exit, the loss is what gets told.
  if (!stop_due() && (job_id_ != 0 || message != last_report_)) {
    report(what + "; its " + std::to_string(waiting) + " bytes are kept for the next job");
    last_report_ = message;
  }
  // What the server got of it must not print as well: the job is cancelled now, or once the
  // server answers again (it keeps a half-received job across a restart).
  if (job_id_ != 0) to_cancel_.push_back(job_id_);
  cancel_failed_jobs();
  drop_job();
  lost_ = true;
  retry_at_ms_ = clock_monotonic_ms() + settings_.retry_ms;
  // Learn why: stopped, gone, down.
  next_check_ms_ = std::min(next_check_ms_, clock_monotonic_ms());
  publish();
}

void cups_session::cancel_failed_jobs() {
  if (control_ == nullptr || dest_ == nullptr) return;
  std::vector<int> still;
  for (int id : to_cancel_) {
    request_started_ms_ = clock_monotonic_ms();
    ipp_status_t status = cupsCancelDestJob(control_, dest_, id);
    // Gone already, or done with: nothing more to do. Otherwise try again later.
    bool settled = !ipp_failed(status) || status == IPP_STATUS_ERROR_NOT_FOUND ||
                   status == IPP_STATUS_ERROR_NOT_POSSIBLE;
    if (!settled) still.push_back(id);
  }
  to_cancel_ = std::move(still);
}

void cups_session::drop_job() {
  if (job_http_ != nullptr) httpClose(job_http_);
  job_http_ = nullptr;
  if (info_ != nullptr) cupsFreeDestInfo(info_);
  info_ = nullptr;
  job_open_ = false;
  job_id_ = 0;
  sent_ = 0;
}

void cups_session::publish() {
  printer_line line = printer_line::ready;
  switch (queue_) {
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
  std::string reason = reason_;
  if (reason.empty() && line == printer_line::timeout) reason = s_->error();
  s_->set_words(cups_describe(target_), reason, cups_label(target_));
  s_->line.store(static_cast<int>(line), std::memory_order_release);
}

void cups_session::report(const std::string& line) {
  std::fprintf(stderr, "desktrio: printer 0: %s\n", line.c_str());
}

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

cups_queue_state cups_probe_once(cups_target& target, int timeout_ms, std::string* reason) {
  http_t* http = connect_to(target.server, timeout_ms);
  cups_dest_t* dest = nullptr;
  cups_queue_state state = ask(http, target, reason, &dest);
  if (dest != nullptr) cupsFreeDests(1, dest);
  if (http != nullptr) httpClose(http);
  return state;
}
