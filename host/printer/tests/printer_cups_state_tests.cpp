// Printer 0's line on a real CUPS queue: what each state of the queue and the server makes
// of it, and that printing through a stop, a refusal or a lost server loses and doubles
// nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "host/printer/tests/cups_fixture.h"
#include "platform/os.h"

namespace {

std::string lines(size_t count) {
  std::string text;
  for (size_t i = 0; i < count; i++) text += "line " + std::to_string(i) + "\tof the report\r\n";
  return text;
}

using CupsStates = CupsTest;

// Each way the queue or its server can stop printing, and its undoing: printer 0 goes off
// line (status 80h, a byte refused with 81h), says why, and is ready again afterwards.
TEST_F(CupsStates, EachStopOfTheQueueIsOffLineAndReadyAgain) {
  struct stop_case {
    std::vector<std::string> stop, resume;  // commands; "stop-server"/"start-server"
    std::string reason;
  };
  const stop_case cases[] = {
      {{"cupsdisable", "Desk"}, {"cupsenable", "Desk"}, "the queue is stopped (paused)"},
      {{"cupsreject", "Desk"}, {"cupsaccept", "Desk"}, "the queue does not accept jobs"},
      {{"lpadmin", "-x", "Desk"}, {"add-queue"}, "there is no queue Desk"},
      {{"stop-server"},
       {"start-server"},
       "the CUPS server " + server.socket() + " cannot be reached"},
  };
  open_port(settings());
  EXPECT_EQ(port->status(), 0x90);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.stop[0]);
    std::string said, why;
    if (k.stop[0] == "stop-server") {
      server.stop();
    } else {
      ASSERT_EQ(server.run(k.stop, &said), 0) << said;
    }
    ASSERT_TRUE(eventually([&] { return port->line() == printer_line::not_selected; }))
        << port->describe();
    EXPECT_EQ(port->status(), 0x80);
    EXPECT_EQ(port->print('x'), 0x81);
    EXPECT_EQ(port->accepted(), 0u);
    EXPECT_EQ(cups->line_reason(), k.reason);
    EXPECT_EQ(port->describe(), "printer 0 prints to the CUPS queue Desk on " + server.socket() +
                                    "; off line: " + k.reason);
    EXPECT_EQ(port->shown(), "Printer: Desk - off line: " + k.reason) << "what the menu bar shows";
    if (k.resume[0] == "start-server") {
      ASSERT_TRUE(server.start(&why)) << why;
    } else if (k.resume[0] == "add-queue") {
      ASSERT_TRUE(server.add_queue("Desk", &why)) << why;
    } else {
      ASSERT_EQ(server.run(k.resume, &said), 0) << said;
    }
    ASSERT_TRUE(eventually([&] { return port->line() == printer_line::ready; }))
        << port->describe();
    EXPECT_EQ(port->status(), 0x90);
    EXPECT_EQ(cups->line_reason(), "");
    EXPECT_EQ(port->shown(), "Printer: Desk");
  }
}

// The queue disabled in the middle of printing, and enabled again: the printer is off line
// meanwhile, the accessory keeps offering the same byte, and the output is byte-exact, in
// one job since the time off line does not count as idle.
TEST_F(CupsStates, DisabledWhilePrintingThenEnabledStaysExact) {
  open_port(settings());
  const std::string text = lines(8000) + "\f";
  std::string said;
  constexpr size_t stop_at = 100000;
  int64_t stopped_at_us = 0;
  bool enabled = false;
  print(
      text,
      [&](size_t i) {
        if (i != stop_at) return;
        ASSERT_EQ(server.run({"cupsdisable", "Desk"}, &said), 0) << said;
        ASSERT_TRUE(eventually([&] { return port->line() == printer_line::not_selected; }));
        stopped_at_us = clock.now_us();
      },
      [&](size_t i, long n) {
        if (i != stop_at) return;  // busy now and then: the bytes have not reached the server
        EXPECT_EQ(port->status(), 0x80);
        // Off line for longer than the idle time of the event loop's clock.
        if (!enabled && clock.now_us() - stopped_at_us > printer_cups_default_idle_us) {
          EXPECT_GT(n, 500);
          ASSERT_EQ(server.run({"cupsenable", "Desk"}, &said), 0) << said;
          enabled = true;
        }
      });
  EXPECT_TRUE(enabled);
  close_port();
  ASSERT_TRUE(server.wait_printed("Desk", text.size(), 60000)) << server.log_tail();
  EXPECT_TRUE(server.printed("Desk") == text)
      << server.printed("Desk").size() << " of " << text.size();
  EXPECT_EQ(server.jobs("Desk").completed, 1);
}

// The server lost in the middle of a job (killed, then started again): printer 0 times out
// while it is gone, the failed job is reported with its reason, and its bytes begin the next
// job, so the printer gets everything once.
TEST_F(CupsStates, AServerLostMidJobTimesOutAndLosesNothing) {
  printer_cups_settings s = settings();
  s.ring_bytes = 4096;
  open_port(s);
  const std::string text = lines(10000) + "\f";  // more than the port and the ring hold
  constexpr size_t kill_at = 60000;
  std::string why;
  bool timed_out = false, restarted = false;
  testing::internal::CaptureStderr();
  print(
      text,
      [&](size_t i) {
        if (i != kill_at) return;
        port->flush();
        ASSERT_TRUE(eventually([&] { return server.jobs("Desk").active == 1; }));
        server.kill_now();
      },
      [&](size_t, long) {
        if (port->line() == printer_line::timeout && !restarted) {
          timed_out = true;
          EXPECT_EQ(port->status(), 0x90);
          EXPECT_EQ(port->print('x') & 0x01, 0x01);
          ASSERT_TRUE(server.start(&why)) << why;
          restarted = true;
        }
      });
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(timed_out);
  close_port();
  ASSERT_TRUE(server.wait_printed("Desk", text.size(), 60000)) << server.log_tail();
  EXPECT_TRUE(server.printed("Desk") == text)
      << server.printed("Desk").size() << " of " << text.size();
  EXPECT_NE(said.find("desktrio: printer 0: the CUPS job 1 on Desk failed: "), std::string::npos)
      << said;
  EXPECT_NE(said.find("bytes are kept for the next job"), std::string::npos) << said;
  EXPECT_NE(said.find("the CUPS queue Desk prints again"), std::string::npos) << said;
  cups_test_server::job_counts jobs = server.jobs("Desk");
  EXPECT_EQ(jobs.completed, 1) << "the kept bytes and the rest, in one job";
  EXPECT_EQ(jobs.other, 1) << "the half-sent job, cancelled once the server was back";
  EXPECT_EQ(jobs.active, 0);
}

// A server that stops reading: the bytes already taken cannot drain, the ring fills and
// printer 0 is busy (status 10h); once the server reads again it is ready, and everything
// arrives once, in order.
TEST_F(CupsStates, ABusyPrinterIsBytesNotYetDrained) {
  printer_cups_settings s = settings();
  s.ring_bytes = 4096;
  open_port(s);
  std::string text;
  for (int i = 0; text.size() < 3 * 1024 * 1024; i++) text += "row " + std::to_string(i) + "\n";
  print(text.substr(0, 1000));
  server.freeze();
  size_t at = 1000;
  while (at < text.size() && prn_put(static_cast<uint8_t>(text[at])) != 0) at++;
  ASSERT_LT(at, text.size()) << "never busy";
  EXPECT_EQ(cups->line(0), printer_line::busy);
  EXPECT_EQ(port->status(), 0x10);
  EXPECT_EQ(port->print('x'), 0x11);
  server.thaw();
  ASSERT_TRUE(eventually([&] { return port->status() == 0x90; })) << port->describe();
  print(text.substr(at));
  close_port();
  ASSERT_TRUE(server.wait_printed("Desk", text.size(), 60000)) << server.log_tail();
  EXPECT_TRUE(server.printed("Desk") == text);
  EXPECT_EQ(server.jobs("Desk").completed, 1);
}

}  // namespace
