// Owns the CUPS job being sent: its own connection to the server, the destination's details
// for it, its number on the server, whether its document is open, and how many of the kept
// bytes it has been sent. Each step that fails says why in *error and leaves what it opened
// for drop().
#pragma once

#include <cups/cups.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/printer/printer_cups_requests.h"
#include "host/printer/printer_cups_shared.h"

class cups_job {
 public:
  explicit cups_job(cups_requests& requests) : requests_(requests) {}
  ~cups_job() { drop(); }
  cups_job(const cups_job&) = delete;
  cups_job& operator=(const cups_job&) = delete;

  // A connection of its own, the destination's details, and Create-Job.
  bool create(const cups_target& target, cups_dest_t* dest, std::string* error);
  // Send-Document as one document of the format, whose data follows in chunks.
  bool start(cups_dest_t* dest, const char* format, std::string* error);
  // A chunk of the document; sent() counts it once it is written.
  bool send(const uint8_t* data, size_t size, std::string* error);
  // Closes the document; true when the server has the whole job.
  bool finish(cups_dest_t* dest, std::string* error);
  // Lets go of the connection and the details; the job is no more.
  void drop();

  bool open() const { return open_; }
  int id() const { return id_; }
  size_t sent() const { return sent_; }
  http_t* http() const { return http_; }
  cups_dinfo_t* info() const { return info_; }

 private:
  cups_requests& requests_;
  http_t* http_ = nullptr;  // the job's own connection
  cups_dinfo_t* info_ = nullptr;
  int id_ = 0;
  bool open_ = false;
  size_t sent_ = 0;
};
