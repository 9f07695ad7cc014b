// Owns the clock of the CUPS thread's requests to the server: when the one under way began,
// how long it may wait for an answer, and the stop deadline at exit that cuts every wait
// short. Each connection the thread opens is watched through it.
#pragma once

#include <cups/cups.h>

#include <cstdint>

#include "host/printer/printer_cups_shared.h"

class cups_requests {
 public:
  cups_requests(const printer_cups_shared& shared, int network_timeout_ms)
      : s_(shared), network_timeout_ms_(network_timeout_ms) {}
  // Connections hold its address.
  cups_requests(const cups_requests&) = delete;
  cups_requests& operator=(const cups_requests&) = delete;

  // A request starts now.
  void begin();
  // Has the connection ask on_timeout, below, while a request on it waits.
  void watch(http_t* http);
  // The program is ending and out of time.
  bool stop_due() const;
  // ms, or less when the program is ending and its deadline is nearer.
  int timeout_for(int ms) const;

 private:
  static int on_timeout(http_t*, void* self);

  const printer_cups_shared& s_;
  int network_timeout_ms_;
  int64_t started_ms_ = 0;
};
