// The Print Spooler printing to a real CUPS queue: the accessory's own printing passes, its
// prn_put through interrupt 17h, printer 0 opened as the command line names it, and the bytes
// that reach the queue's printer compared with what the files say they should be.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "host/clock/clock.h"
#include "host/printer/printer_devices.h"
#include "host/printer/printer_port.h"
#include "host/printer/tests/cups_server.h"
#include "platform/interrupts.h"
#include "platform/os.h"
#include "spooler/spooler.h"
#include "spooler/tests/expand_tabs.h"
#include "spooler/tests/fake_host.h"

namespace {

class SpoolerOnCups : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    std::string why = cups_test_server::unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(server_.start_with_queue("Desk", &why)) << why;
    cupsSetServer(server_.socket().c_str());
    auto device = printer_open("cups:Desk", &why);
    ASSERT_NE(device, nullptr) << why;
    port_ = std::make_unique<printer_port>(clock_, std::move(device));
    printer_install(port_.get());
    int_vectors[int_printer] = printer_int17;
    prn_save_vector();
  }
  void TearDown() override {
    end_printer();
    SpoolerTest::TearDown();
    cupsSetServer(nullptr);
    unsetenv("CUPS_SERVER");
  }
  // The shell's printing passes until the queue is empty, the event loop polling printer 0
  // between them; while the printer refuses, real time passes for the server.
  void print_queue() {
    int64_t deadline = clock_monotonic_ms() + 60000;
    while (spool_count != 0) {
      pass();
      clock_.advance_us(10);
      port_->poll();
      if (port_->line() != printer_line::ready) {
        timespec ts{0, 1000000};
        nanosleep(&ts, nullptr);
      }
      ASSERT_LT(clock_monotonic_ms(), deadline) << port_->describe();
    }
  }
  void end_printer() {
    printer_install(nullptr);
    port_.reset();
  }

  virtual_clock clock_;
  cups_test_server server_;
  std::unique_ptr<printer_port> port_;
};

// Text with tabs in three copies and a raw file, queued together, print back to back as one
// job; the idle time ends it. A file queued later is a job of its own, ended at exit.
TEST_F(SpoolerOnCups, TextWithTabsARawFileAndThreeCopies) {
  const std::string memo = "To:\tall\r\nRe:\tlunch\tat noon\r\n\tindented\r\nend\t\r\n";
  std::string raw;
  for (int i = 0; i < 4096; i++) raw += static_cast<char>((i * 7 + i / 256) & 0xFF);
  queue("C:\\MEMO.TXT", memo, 3);
  queue("C:\\LOGO.XOL", raw);  // a graphic file: printed byte for byte
  print_queue();
  expect_empty();
  const std::string first = expand_tabs(memo) + expand_tabs(memo) + expand_tabs(memo) + "\f" + raw;
  clock_.advance_us(printer_port::default_idle_us);
  port_->poll();  // the port hands over the end of the raw file
  clock_.advance_us(printer_cups_default_idle_us);
  port_->poll();  // and after the idle time the job ends
  ASSERT_TRUE(server_.wait_printed("Desk", first.size(), 30000)) << server_.log_tail();
  EXPECT_TRUE(server_.printed("Desk") == first)
      << server_.printed("Desk").size() << " bytes of " << first.size();
  EXPECT_EQ(server_.jobs("Desk").completed, 1);

  const std::string note = "P.S.\tbring cake\r\n";
  queue("C:\\NOTE.TXT", note);
  print_queue();
  expect_empty();
  end_printer();
  const std::string all = first + expand_tabs(note) + "\f";
  ASSERT_TRUE(server_.wait_printed("Desk", all.size(), 30000)) << server_.log_tail();
  EXPECT_TRUE(server_.printed("Desk") == all);
  cups_test_server::job_counts jobs = server_.jobs("Desk");
  EXPECT_EQ(jobs.completed, 2);
  EXPECT_EQ(jobs.active + jobs.other, 0);
}

}  // namespace
