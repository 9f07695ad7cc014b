// The CUPS job being sent, on its own connection.
#include "host/printer/printer_cups_job.h"

#include "host/printer/printer_cups_queue.h"

// Carries one job over its own connection: create() gets the job's number, start() opens its
// document, send() feeds it and finish() closes it, in that order. Only finish() tells whether the
// server accepted the whole document. create() overwrites http_ and info_ without freeing them, so
// drop() must come before another create().
bool cups_job::create(const cups_target& target, cups_dest_t* dest, std::string* error) {
  requests_.begin();
  http_ = cups_connect(target.server, requests_.timeout_for(cups_connect_ms));
  if (http_ == nullptr) {
    *error = cups_unreachable_reason(target);
    return false;
  }
  requests_.watch(http_);
  info_ = cupsCopyDestInfo(http_, dest);
  if (info_ == nullptr) {
    *error = cupsLastErrorString();
    return false;
  }
  ipp_status_t created = cupsCreateDestJob(http_, dest, info_, &id_, "desktrio", 0, nullptr);
  // An id of 0 means no job here, so it fails whatever the status.
  if (cups_ipp_failed(created) || id_ == 0) {
    *error = cupsLastErrorString();
    return false;
  }
  return true;
}

bool cups_job::start(cups_dest_t* dest, const char* format, std::string* error) {
  // The final 1 marks the job's last document, so the job is complete once it is finished.
  http_status_t started =
      cupsStartDestDocument(http_, dest, info_, id_, "printer 0", format, 0, nullptr, 1);
  if (started != HTTP_STATUS_CONTINUE) {
    *error = cupsLastErrorString();
    return false;
  }
  open_ = true;
  sent_ = 0;
  return true;
}

bool cups_job::send(const uint8_t* data, size_t size, std::string* error) {
  requests_.begin();
  http_status_t status = cupsWriteRequestData(http_, reinterpret_cast<const char*>(data), size);
  if (status == HTTP_STATUS_CONTINUE) {
    // A failed write leaves sent_ as it was.
    sent_ += size;
    return true;
  }
  *error =
      status == HTTP_STATUS_ERROR ? "the connection to the server was lost" : cupsLastErrorString();
  return false;
}

bool cups_job::finish(cups_dest_t* dest, std::string* error) {
  requests_.begin();
  ipp_status_t status = cupsFinishDestDocument(http_, dest, info_);
  if (cups_ipp_failed(status)) {
    *error = cupsLastErrorString();
    return false;
  }
  return true;
}

// The nulls let the destructor call this again without freeing twice.
void cups_job::drop() {
  if (http_ != nullptr) httpClose(http_);
  http_ = nullptr;
  if (info_ != nullptr) cupsFreeDestInfo(info_);
  info_ = nullptr;
  open_ = false;
  id_ = 0;
  sent_ = 0;
}
