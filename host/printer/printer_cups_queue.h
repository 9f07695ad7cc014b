// Owns the CUPS thread's view of its queue: the connection for questions about it, the
// target with the default destination's name once resolved, the destination the server last
// described, the queue's state and reason as last asked, and whether the queue converts text.
#pragma once

#include <cups/cups.h>

#include <string>

#include "host/printer/printer_cups_requests.h"
#include "host/printer/printer_cups_shared.h"

// An answer that is an error (the server's OK-with-remarks answers are not).
inline bool cups_ipp_failed(ipp_status_t status) { return status > IPP_STATUS_OK_CONFLICTING; }

// How long a connection to the server may take to open.
constexpr int cups_connect_ms = 5000;

http_t* cups_connect(const std::string& server, int timeout_ms);
// "the CUPS server S cannot be reached".
std::string cups_unreachable_reason(const cups_target& target);

class cups_queue_watch {
 public:
  // The state and its reason as the start-up question found them.
  cups_queue_watch(cups_requests& requests, cups_target target, cups_queue_state state,
                   std::string reason)
      : requests_(requests),
        target_(std::move(target)),
        state_(state),
        reason_(std::move(reason)) {}
  ~cups_queue_watch();
  cups_queue_watch(const cups_queue_watch&) = delete;
  cups_queue_watch& operator=(const cups_queue_watch&) = delete;

  // Asks the server how the queue is, connecting first where need be; a server that does not
  // answer loses the connection, to be made anew next time.
  void check();
  // Whether the queue turns a text document into what its printer takes, asked on a job's
  // connection with its details; converts_text() keeps the answer.
  bool ask_converts_text(http_t* http, cups_dinfo_t* info);
  // The same on the connection for questions, when it is open and the destination known.
  void ask_converts_text();
  // 1, 0, or -1 not asked yet (or asked again for the next burst: the queue may have changed).
  int converts_text() const { return converts_text_; }
  void forget_converts_text() { converts_text_ = -1; }

  const cups_target& target() const { return target_; }
  cups_queue_state state() const { return state_; }
  const std::string& reason() const { return reason_; }
  // The queue would take a job.
  bool takes_jobs() const {
    return state_ != cups_queue_state::refusing && state_ != cups_queue_state::missing;
  }
  cups_dest_t* dest() const { return dest_; }
  http_t* control() const { return control_; }

 private:
  cups_requests& requests_;
  cups_target target_;
  cups_queue_state state_;
  std::string reason_;
  http_t* control_ = nullptr;  // for the questions about the queue
  cups_dest_t* dest_ = nullptr;
  int converts_text_ = -1;
};
