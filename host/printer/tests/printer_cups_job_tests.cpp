// Printer 0 on a real CUPS queue: bursts of printing become jobs, and the printer gets
// exactly the bytes.
#include <gtest/gtest.h>

#include <string>

#include "host/printer/tests/cups_fixture.h"

namespace {

std::string pattern(size_t size, unsigned seed) {
  std::string text(size, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (auto& c : text) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);  // every byte value, form feeds and NULs among them
  }
  return text;
}

using CupsJobs = CupsTest;

TEST_F(CupsJobs, ABurstIsOneJobThatTheIdleTimeEnds) {
  open_port(settings());
  const std::string text = "one burst\r\n\tof text\r\n";
  print(text);
  port->flush();
  port->poll();
  ASSERT_TRUE(eventually([&] { return server.jobs("Desk").active == 1; }))
      << "the job is open while the printer is busy printing";
  clock.advance_us(printer_cups_default_idle_us - cups_ms);
  port->poll();
  EXPECT_EQ(cups->jobs_done(), 0u) << "not idle long enough";
  EXPECT_EQ(port->next_poll_us(), clock.now_us() + cups_ms);
  clock.advance_us(cups_ms);
  port->poll();
  ASSERT_TRUE(server.wait_printed("Desk", text.size(), 20000)) << server.log_tail();
  EXPECT_EQ(server.printed("Desk"), text);
  EXPECT_EQ(cups->jobs_done(), 1u);
  EXPECT_EQ(server.jobs("Desk").completed, 1);

  // The next byte begins a new job.
  print("second\f");
  close_port();
  ASSERT_TRUE(server.wait_printed("Desk", text.size() + 7, 20000)) << server.log_tail();
  EXPECT_EQ(server.printed("Desk"), text + "second\f");
  EXPECT_EQ(server.jobs("Desk").completed, 2);
}

// How long the printer must be idle before the job ends: the idle time, or a second when the
// last byte was a form feed (a page is done), whichever is shorter.
TEST_F(CupsJobs, AFormFeedEndsTheJobSooner) {
  struct idle_case {
    const char* text;
    int64_t idle_us;  // --printer-idle
    int64_t ends_after_us;
  };
  // clang-format off
  const idle_case cases[] = {
    {"page\f",     5000 * cups_ms, 1000 * cups_ms},
    {"page\fmore", 5000 * cups_ms, 5000 * cups_ms},
    {"no page",    5000 * cups_ms, 5000 * cups_ms},
    {"page\f",      300 * cups_ms,  300 * cups_ms},
    {"long\f",    30000 * cups_ms, 1000 * cups_ms},
  };
  // clang-format on
  std::string all;
  int jobs = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    printer_cups_settings s = settings();
    s.idle_us = k.idle_us;
    open_port(s);
    print(k.text);
    port->flush();
    port->poll();
    clock.advance_us(k.ends_after_us - 1);
    port->poll();
    EXPECT_EQ(port->next_poll_us(), clock.now_us() + 1) << "not yet";
    clock.advance_us(1);
    port->poll();
    EXPECT_EQ(port->next_poll_us(), INT64_MAX) << "the job was asked to end";
    ASSERT_TRUE(eventually([&] { return cups->jobs_done() == 1; })) << server.log_tail();
    all += k.text;
    jobs++;
    close_port();
    ASSERT_TRUE(server.wait_printed("Desk", all.size(), 20000)) << server.log_tail();
    EXPECT_EQ(server.printed("Desk"), all);
    EXPECT_EQ(server.jobs("Desk").completed, jobs) << "no second, empty job at the end";
  }
}

// More than every buffer on the way holds, with every byte value: the ring fills, the
// printer is busy now and then, and the bytes arrive whole and in order, in one job.
TEST_F(CupsJobs, ALongRawBurstArrivesExactly) {
  printer_cups_settings s = settings();
  s.ring_bytes = 4096;
  open_port(s);
  const std::string text = pattern(600 * 1024, 7);
  print(text);
  close_port();
  ASSERT_TRUE(server.wait_printed("Desk", text.size(), 60000)) << server.log_tail();
  EXPECT_TRUE(server.printed("Desk") == text) << "got " << server.printed("Desk").size();
  EXPECT_EQ(server.jobs("Desk").completed, 1);
}

// A burst longer than a job may hold is split into jobs back to back, losing nothing.
TEST_F(CupsJobs, ABurstOverTheJobLimitPrintsAsSeveralJobs) {
  printer_cups_settings s = settings();
  s.job_limit_bytes = 50000;
  open_port(s);
  const std::string text = pattern(120000, 3);
  print(text);
  close_port();
  ASSERT_TRUE(server.wait_printed("Desk", text.size(), 60000)) << server.log_tail();
  EXPECT_TRUE(server.printed("Desk") == text);
  EXPECT_EQ(server.jobs("Desk").completed, 3);
}

// Ends asked for while the thread is still held up by the server are each kept: three
// bursts, three jobs, however late the thread gets to them.
TEST_F(CupsJobs, EveryEndCountsEvenBeforeTheThreadGetsThere) {
  open_port(settings());
  server.freeze();  // the thread waits for its first answer
  for (const char* burst : {"first\f", "second\f"}) {
    print(burst);
    port->poll();
    clock.advance_us(printer_cups_form_feed_idle_us);
    port->poll();
    EXPECT_EQ(port->next_poll_us(), INT64_MAX) << burst << ": its end was asked for";
  }
  print("third");
  server.thaw();
  close_port();
  ASSERT_TRUE(server.wait_printed("Desk", 18, 30000)) << server.log_tail();
  EXPECT_EQ(server.printed("Desk"), "first\fsecond\fthird");
  EXPECT_EQ(server.jobs("Desk").completed, 3);
}

}  // namespace
