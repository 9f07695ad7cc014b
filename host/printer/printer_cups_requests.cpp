// The clock of the CUPS thread's requests to the server.
#include "host/printer/printer_cups_requests.h"

#include <algorithm>

#include "host/clock/clock.h"

void cups_requests::begin() { started_ms_ = clock_monotonic_ms(); }

void cups_requests::watch(http_t* http) {
  if (http != nullptr) httpSetTimeout(http, 0.25, on_timeout, this);
}

bool cups_requests::stop_due() const {
  return s_.stopping.load(std::memory_order_acquire) &&
         clock_monotonic_ms() >= s_.stop_deadline_ms.load(std::memory_order_acquire);
}

int cups_requests::timeout_for(int ms) const {
  int64_t deadline = s_.stop_deadline_ms.load(std::memory_order_acquire);
  if (!s_.stopping.load(std::memory_order_acquire)) return ms;
  return static_cast<int>(std::clamp<int64_t>(deadline - clock_monotonic_ms(), 0, ms));
}

// Called every quarter second that a request waits for the server: go on waiting, unless the
// request has waited too long or the program is ending and out of time.
int cups_requests::on_timeout(http_t*, void* self) {
  auto* requests = static_cast<cups_requests*>(self);
  if (requests->stop_due()) return 0;
  return clock_monotonic_ms() - requests->started_ms_ < requests->network_timeout_ms_;
}
