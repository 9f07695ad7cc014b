// The CUPS thread's view of its queue, and the one question at start-up.
#include "host/printer/printer_cups_queue.h"

#include <string>

http_t* cups_connect(const std::string& server, int timeout_ms) {
  return httpConnect2(server.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                      timeout_ms, nullptr);
}

std::string cups_unreachable_reason(const cups_target& target) {
  return "the CUPS server " + target.server + " cannot be reached";
}

namespace {

std::string option(const cups_dest_t* dest, const char* name) {
  const char* v = cupsGetOption(name, dest->num_options, dest->options);
  return v != nullptr ? v : "";
}

// One question to the server about the queue. Resolves the default destination's name into
// the target and hands the destination back (the caller frees it); null unless ok, stopped
// or refusing.
cups_queue_state ask(http_t* http, cups_target& target, std::string* reason, cups_dest_t** out) {
  *out = nullptr;
  if (http == nullptr) {
    *reason = cups_unreachable_reason(target);
    return cups_queue_state::unreachable;
  }
  const char* name = target.name.empty() ? nullptr : target.name.c_str();
  const char* instance = target.instance.empty() ? nullptr : target.instance.c_str();
  cups_dest_t* dest = cupsGetNamedDest(http, name, instance);
  if (dest == nullptr && httpReconnect2(http, cups_connect_ms, nullptr) != 0) {
    *reason = cups_unreachable_reason(target);
    return cups_queue_state::unreachable;
  }
  if (dest == nullptr) dest = cupsGetNamedDest(http, name, instance);  // the connection had gone
  if (dest == nullptr) {
    if (cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
      *reason = cups_unreachable_reason(target) + ": " + cupsLastErrorString();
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

}  // namespace

cups_queue_watch::~cups_queue_watch() {
  if (control_ != nullptr) httpClose(control_);
  if (dest_ != nullptr) cupsFreeDests(1, dest_);
}

void cups_queue_watch::check() {
  if (control_ == nullptr)
    control_ = cups_connect(target_.server, requests_.timeout_for(cups_connect_ms));
  requests_.watch(control_);
  requests_.begin();
  cups_dest_t* dest = nullptr;
  state_ = ask(control_, target_, &reason_, &dest);
  if (dest != nullptr) {
    if (dest_ != nullptr) cupsFreeDests(1, dest_);
    dest_ = dest;
  }
  if (state_ == cups_queue_state::unreachable && control_ != nullptr) {
    httpClose(control_);
    control_ = nullptr;
  }
}

// A queue that only passes bytes through lists no text among the formats it supports; a raw
// queue lists every format and hands any document on untouched.
bool cups_queue_watch::ask_converts_text(http_t* http, cups_dinfo_t* info) {
  converts_text_ = cupsCheckDestSupported(http, dest_, info, "document-format", CUPS_FORMAT_TEXT);
  return converts_text_ == 1;
}

void cups_queue_watch::ask_converts_text() {
  if (control_ == nullptr || dest_ == nullptr) return;
  requests_.begin();
  cups_dinfo_t* info = cupsCopyDestInfo(control_, dest_);
  if (info != nullptr) {
    ask_converts_text(control_, info);
    cupsFreeDestInfo(info);
  }
}

cups_queue_state cups_probe_once(cups_target& target, int timeout_ms, std::string* reason) {
  http_t* http = cups_connect(target.server, timeout_ms);
  cups_dest_t* dest = nullptr;
  cups_queue_state state = ask(http, target, reason, &dest);
  if (dest != nullptr) cupsFreeDests(1, dest);
  if (http != nullptr) httpClose(http);
  return state;
}
