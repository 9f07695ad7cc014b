// The fixture of the CUPS tests: a private cupsd with one queue, "Desk", and printer 0 on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "host/clock/clock.h"
#include "host/printer/printer_cups.h"
#include "host/printer/printer_port.h"
#include "host/printer/tests/cups_server.h"

class CupsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Printer 0 on the queue, its state checked often so that tests need not wait long.
  printer_cups_settings settings(const std::string& queue = "Desk") const;
  void open_port(const printer_cups_settings& s);
  // Offers each byte as the spooler does, until it is taken: a refused byte is offered again
  // on a later step, 10 ms of the event loop's time on, the port polled between steps.
  // before(i) runs before byte i is first offered, refused(i, n) after its n-th refusal.
  void print(const std::string& text, const std::function<void(size_t)>& before = nullptr,
             const std::function<void(size_t, long)>& refused = nullptr);
  // Real time passes until the condition holds (the device's thread and cupsd run on it).
  bool eventually(const std::function<bool()>& condition, int timeout_ms = 20000);
  // Ends printer 0: the open job ends and the port and device go, once the device has
  // delivered everything or wait_ms of real time have passed (a loaded machine, a sanitizer
  // build and a server that was just let go may need many seconds for a few short jobs).
  void close_port(int wait_ms = 30000);

  virtual_clock clock;
  cups_test_server server;
  std::unique_ptr<printer_port> port;
  printer_cups_device* cups = nullptr;
  long refusals = 0;  // bytes print() saw refused
};

// Milliseconds of virtual time.
constexpr int64_t cups_ms = 1000;
