/*
 * Drives printer 0 through interrupt 17h against a private CUPS server. SetUp starts the server
 * and points libcups and the vector at it, open_port puts a port on a queue, and close_port
 * delivers the rest and takes the port down, which TearDown repeats for a test that stopped early.
 * The port lives on a virtual clock that print() advances, while cupsd and the deadlines here run
 * on real time.
 */
#include "host/printer/tests/cups_fixture.h"

#include <cups/cups.h>
#include <time.h>

#include "platform/interrupts.h"
#include "platform/os.h"

namespace {

void nap_ms(long ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000};
  nanosleep(&ts, nullptr);
}

}  // namespace

void CupsTest::SetUp() {
  std::string why = cups_test_server::unavailable();
  if (!why.empty()) GTEST_SKIP() << why;
  // What libcups in this process talks to, for everything that does not name a server.
  ASSERT_TRUE(server.start_with_queue("Desk", &why)) << why;
  cupsSetServer(server.socket().c_str());
  int_vectors[int_printer] = printer_int17;
  prn_save_vector();
}

void CupsTest::TearDown() {
  close_port(2000);  // a test that failed half-way may leave the server frozen
  int_vectors[int_printer] = nullptr;
  prn_vector = nullptr;
  cupsSetServer(nullptr);
  unsetenv("CUPS_SERVER");
}

printer_cups_settings CupsTest::settings(const std::string& queue) const {
  printer_cups_settings s;
  s.queue = queue;
  s.server = server.socket();
  s.check_ms = 50;
  s.retry_ms = 50;
  return s;
}

void CupsTest::open_port(const printer_cups_settings& s) {
  std::string error;
  auto device = printer_cups_device::open(s, &error);
  ASSERT_NE(device, nullptr) << error;
  // The port owns the device from the next line on; this plain pointer holds only until close_port
  // resets the port.
  cups = device.get();
  port = std::make_unique<printer_port>(clock, std::move(device));
  printer_install(port.get());
}

void CupsTest::print(const std::string& text, const std::function<void(size_t)>& before,
                     const std::function<void(size_t, long)>& refused) {
  for (size_t i = 0; i < text.size(); i++) {
    if (before) before(i);
    int64_t deadline = clock_monotonic_ms() + 30000;
    for (long n = 1; prn_put(static_cast<uint8_t>(text[i])) == 0; n++) {
      refusals++;
      if (refused) refused(i, n);
      // Both clocks have to move: virtual time makes the port's next try fall due, and the real
      // nap lets cupsd get on.
      clock.advance_us(10 * cups_ms);
      port->poll();
      nap_ms(1);
      ASSERT_LT(clock_monotonic_ms(), deadline)
          << "byte " << i << " refused for 30 s: " << port->describe();
    }
    clock.advance_us(10);
    port->poll();
  }
}

bool CupsTest::eventually(const std::function<bool()>& condition, int timeout_ms) {
  int64_t deadline = clock_monotonic_ms() + timeout_ms;
  while (!condition()) {
    if (clock_monotonic_ms() >= deadline) return false;
    nap_ms(5);
  }
  return true;
}

void CupsTest::close_port(int wait_ms) {
  // Uninstalled first, so that the interrupt cannot reach a port that is being taken down.
  printer_install(nullptr);
  if (port) port->flush_at_exit(wait_ms);
  port.reset();
  cups = nullptr;
}
