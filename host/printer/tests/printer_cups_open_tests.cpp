// Opening printer 0 on CUPS as the command line names it, and what the start-up line says of
// it; the idle time's own option.
#include <gtest/gtest.h>

#include <string>

#include "host/printer/printer_devices.h"
#include "host/printer/tests/cups_fixture.h"

namespace {

TEST(PrinterIdleOption, SecondsAreReadExactlyAndNonsenseIsRefused) {
  struct idle_case {
    const char* text;
    int64_t idle_us;  // 0: refused
  };
  // clang-format off
  const idle_case cases[] = {
    {"5",       5000000},
    {"0.5",      500000},
    {"0.001",      1000},
    {"12.25",  12250000},
    {"3600",  3600000000},
    {"007",     7000000},
    {"1.",      1000000},
    {".5",       500000},
    {"0",             0},
    {"0.000",         0},
    {"0.0001",        0},
    {"3600.001",      0},
    {"10000",         0},
    {"-1",            0},
    {"1e3",           0},
    {"",              0},
    {".",             0},
    {" 5",            0},
    {"5s",            0},
    {"1,5",           0},
  };
  // clang-format on
  for (const auto& k : cases) {
    int64_t us = -1;
    std::string error;
    bool ok = printer_parse_idle(k.text, &us, &error);
    EXPECT_EQ(ok, k.idle_us != 0) << "'" << k.text << "'";
    if (ok) {
      EXPECT_EQ(us, k.idle_us) << k.text;
    } else {
      EXPECT_EQ(error, std::string("--printer-idle takes seconds from 0.001 to 3600, to the "
                                   "millisecond (as in 5 or 0.5), not '") +
                           k.text + "'");
    }
  }
}

using CupsOpen = CupsTest;

TEST_F(CupsOpen, TheStartUpLineSaysWhichQueueAndItsState) {
  const std::string on = " on " + server.socket();
  std::string said, error;
  auto line_for = [&](const std::string& name) {
    auto device = printer_open(name, &error);
    if (!device) return "error: " + error;
    printer_port p(clock, std::move(device));
    return p.describe();
  };
  EXPECT_EQ(line_for("cups:Desk"), "printer 0 prints to the CUPS queue Desk" + on + "; ready");
  EXPECT_EQ(line_for("cups:Desk/draft"),
            "printer 0 prints to the CUPS queue Desk/draft" + on + "; ready");
  EXPECT_EQ(line_for("cups:Nowhere"),
            "error: printer 0: there is no CUPS queue 'Nowhere'" + on + " (lpstat -p lists them)");
  EXPECT_EQ(line_for("cups"), "error: printer 0: CUPS" + on +
                                  " has no default destination; name a queue with cups:QUEUE "
                                  "(lpstat -p lists them)");
  // The server may take a moment to show a change of the queue to a new connection, so each
  // line after a change is asked for until it says the new state (or the wait runs out).
  std::string last;
  auto says = [&](const std::string& name, const std::string& expected) {
    bool ok = eventually([&] { return (last = line_for(name)) == expected; }, 10000);
    return ok ? testing::AssertionSuccess() : testing::AssertionFailure() << "last said: " << last;
  };
  ASSERT_EQ(server.run({"lpadmin", "-d", "Desk"}, &said), 0) << said;
  EXPECT_TRUE(says("cups", "printer 0 prints to the default CUPS queue (Desk)" + on + "; ready"));
  ASSERT_EQ(server.run({"cupsdisable", "Desk"}, &said), 0) << said;
  EXPECT_TRUE(says("cups:Desk", "printer 0 prints to the CUPS queue Desk" + on +
                                    "; off line: the queue is stopped (paused)"));
  ASSERT_EQ(server.run({"cupsreject", "Desk"}, &said), 0) << said;
  EXPECT_TRUE(says("cups:Desk", "printer 0 prints to the CUPS queue Desk" + on +
                                    "; off line: the queue does not accept jobs (paused)"));
  server.stop();
  // A server that is not there is a printer switched off, not a mistake on the command line.
  EXPECT_EQ(line_for("cups:Desk"), "printer 0 prints to the CUPS queue Desk" + on +
                                       "; off line: the CUPS server " + server.socket() +
                                       " cannot be reached");
  EXPECT_EQ(line_for("cups"), "printer 0 prints to the default CUPS queue" + on +
                                  "; off line: the CUPS server " + server.socket() +
                                  " cannot be reached");
}

// Started while the server is down, the default destination is found once it answers, and
// printing goes there.
TEST_F(CupsOpen, TheDefaultQueueIsFoundWhenTheServerComesUp) {
  std::string said, why;
  ASSERT_EQ(server.run({"lpadmin", "-d", "Desk"}, &said), 0) << said;
  server.stop();
  printer_cups_settings s = settings("");
  open_port(s);
  EXPECT_EQ(port->status(), 0x80);
  ASSERT_TRUE(server.start(&why)) << why;
  ASSERT_TRUE(eventually([&] { return port->status() == 0x90; })) << port->describe();
  EXPECT_EQ(port->describe(),
            "printer 0 prints to the default CUPS queue (Desk) on " + server.socket() + "; ready");
  print("to the default\f");
  close_port();
  ASSERT_TRUE(server.wait_printed("Desk", 15, 20000)) << server.log_tail();
  EXPECT_EQ(server.printed("Desk"), "to the default\f");
}

// --printer-idle reaches the device through printer_open's options.
TEST_F(CupsOpen, TheIdleOptionIsTheJobsIdleTime) {
  std::string error;
  printer_open_options options;
  options.idle_us = 300 * cups_ms;
  auto device = printer_open("cups:Desk", &error, options);
  ASSERT_NE(device, nullptr) << error;
  cups = static_cast<printer_cups_device*>(device.get());
  port = std::make_unique<printer_port>(clock, std::move(device));
  printer_install(port.get());
  print("short wait");
  port->flush();
  port->poll();
  clock.advance_us(299 * cups_ms);
  port->poll();
  EXPECT_NE(port->next_poll_us(), INT64_MAX);
  clock.advance_us(1 * cups_ms);
  port->poll();
  EXPECT_EQ(port->next_poll_us(), INT64_MAX);
  ASSERT_TRUE(eventually([&] { return cups->jobs_done() == 1; })) << server.log_tail();
  ASSERT_TRUE(server.wait_printed("Desk", 10, 20000));
  EXPECT_EQ(server.printed("Desk"), "short wait");
}

// The destinations a person chooses from: every queue with its state, the default marked;
// a server that does not answer says so.
TEST_F(CupsOpen, TheServerListsItsQueuesWithTheirStatesAndTheDefault) {
  std::string why, said;
  ASSERT_TRUE(server.add_queue("Back", &why)) << why;
  ASSERT_TRUE(server.set_default("Back", &why)) << why;
  ASSERT_EQ(server.run({"cupsdisable", "Desk"}, &said), 0) << said;
  std::vector<printer_cups_destination> list;
  ASSERT_TRUE(printer_cups_destinations(server.socket(), 2000, &list, &why)) << why;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "Back");
  EXPECT_EQ(list[0].state, "ready");
  EXPECT_TRUE(list[0].is_default);
  EXPECT_EQ(list[1].name, "Desk");
  EXPECT_EQ(list[1].state, "stopped");
  EXPECT_FALSE(list[1].is_default);
  ASSERT_EQ(server.run({"cupsreject", "Desk"}, &said), 0) << said;
  ASSERT_TRUE(printer_cups_destinations(server.socket(), 2000, &list, &why)) << why;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].state, "not accepting jobs");

  server.stop();
  EXPECT_FALSE(printer_cups_destinations(server.socket(), 2000, &list, &why));
  EXPECT_EQ(why, "the CUPS server " + server.socket() + " cannot be reached");
  EXPECT_TRUE(list.empty());
}

}  // namespace
