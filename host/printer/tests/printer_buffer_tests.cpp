// When the port hands its buffer to the device, and that nothing taken is lost meanwhile.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "host/clock/clock.h"
#include "host/printer/printer_devices.h"
#include "host/printer/printer_port.h"

namespace {

constexpr int64_t ms = 1000;

class PrinterBuffer : public ::testing::Test {
 protected:
  void make_port(size_t capacity) {
    auto device = std::make_unique<printer_scripted_device>();
    scripted = device.get();
    port = std::make_unique<printer_port>(clock, std::move(device), capacity, 200 * ms);
  }
  void SetUp() override { make_port(printer_port::default_capacity); }
  // Offers each byte once; the text of those taken.
  std::string offer(const std::string& text) {
    std::string taken;
    for (char c : text) {
      if (!(port->print(static_cast<uint8_t>(c)) & 0x01)) taken += c;
    }
    return taken;
  }
  std::string delivered() {
    return std::string(scripted->bytes().begin(), scripted->bytes().end());
  }

  virtual_clock clock;
  printer_scripted_device* scripted = nullptr;
  std::unique_ptr<printer_port> port;
};

TEST_F(PrinterBuffer, AFormFeedDeliversAtOnce) {
  EXPECT_EQ(offer("page one"), "page one");
  EXPECT_EQ(delivered(), "");
  EXPECT_EQ(port->pending(), 8u);
  EXPECT_EQ(offer("\f"), "\f");
  EXPECT_EQ(delivered(), "page one\f");
  EXPECT_EQ(port->pending(), 0u);
  EXPECT_EQ(port->next_poll_us(), INT64_MAX);
}

TEST_F(PrinterBuffer, AnIdlePrinterDeliversAfterAMoment) {
  EXPECT_EQ(port->next_poll_us(), INT64_MAX);
  port->poll();
  offer("abc");
  EXPECT_EQ(port->next_poll_us(), 0) << "poll() should look soon";
  port->poll();
  EXPECT_EQ(port->next_poll_us(), clock.now_us() + 200 * ms);
  clock.advance_us(150 * ms);
  offer("de");  // more output starts the moment again
  port->poll();
  clock.advance_us(199 * ms);
  port->poll();
  EXPECT_EQ(delivered(), "");
  clock.advance_us(1 * ms);
  port->poll();
  EXPECT_EQ(delivered(), "abcde");
  EXPECT_EQ(port->next_poll_us(), INT64_MAX);
}

TEST_F(PrinterBuffer, AFullBufferDeliversAndWrapsAround) {
  make_port(8);
  std::string text;
  for (int i = 0; i < 50; i++) text += static_cast<char>('A' + i % 26);
  text[11] = '\f';  // deliveries that start in the middle of the ring
  text[30] = '\f';
  EXPECT_EQ(offer(text.substr(0, 7)), text.substr(0, 7));
  EXPECT_EQ(delivered(), "");
  EXPECT_EQ(offer(text.substr(7)), text.substr(7));
  EXPECT_EQ(port->accepted(), text.size());
  EXPECT_LE(port->pending(), 8u);
  port->flush();
  EXPECT_EQ(delivered(), text);
}

TEST_F(PrinterBuffer, WhileTheBufferIsFullThePortIsBusy) {
  make_port(8);
  scripted->set_holding(true);
  EXPECT_EQ(offer("12345678"), "12345678");
  EXPECT_EQ(port->status(), 0x10);
  EXPECT_EQ(port->line(), printer_line::busy);
  EXPECT_EQ(port->print('9'), 0x11) << "refused: time-out";
  scripted->set_holding(false);
  EXPECT_EQ(port->status(), 0x10) << "the next try waits a moment";
  clock.advance_us(printer_port::busy_retry_us);
  EXPECT_EQ(port->status(), 0x90);
  EXPECT_EQ(delivered(), "12345678");
  EXPECT_EQ(offer("9\f"), "9\f");
  EXPECT_EQ(delivered(), "123456789\f");
}

TEST_F(PrinterBuffer, ABusyDeviceIsTriedAgainByPoll) {
  make_port(4);
  scripted->set_holding(true);
  offer("wxyz");
  scripted->set_holding(false);
  EXPECT_EQ(port->next_poll_us(), 0);
  port->poll();
  EXPECT_EQ(delivered(), "");
  EXPECT_EQ(port->next_poll_us(), printer_port::busy_retry_us);
  clock.wait_until_us(port->next_poll_us());
  port->poll();
  EXPECT_EQ(delivered(), "wxyz");
}

TEST_F(PrinterBuffer, AFailedDeviceLosesNothingAndIsRetried) {
  EXPECT_EQ(offer("before"), "before");
  port->poll();
  scripted->set_failing(true);
  clock.advance_us(200 * ms);
  port->poll();  // idle: delivers, and the device fails
  EXPECT_EQ(port->pending(), 6u);
  EXPECT_EQ(port->status(), 0x88);
  EXPECT_EQ(port->print('!'), 0x89);
  EXPECT_EQ(port->next_poll_us(), 200 * ms + printer_port::failed_retry_us);
  clock.advance_us(printer_port::failed_retry_us - 1);
  scripted->set_failing(false);
  EXPECT_EQ(port->status(), 0x90);
  port->poll();
  EXPECT_EQ(delivered(), "") << "not before the retry is due";
  clock.advance_us(1);
  port->poll();
  EXPECT_EQ(delivered(), "before");
  EXPECT_EQ(offer("after\f"), "after\f");
  EXPECT_EQ(delivered(), "beforeafter\f");
}

}  // namespace

// In front of a real printer the test device passes everything on and keeps only a count,
// so a long print does not pile up in memory; a copy is kept only when a test asks for one.
// Alone, the copy is the only place the bytes go, and it is kept.
TEST(PrinterScripted, InFrontOfAPrinterItCountsAndCopiesOnlyWhenAsked) {
  auto behind = std::make_unique<printer_scripted_device>();
  printer_scripted_device* paper = behind.get();
  printer_scripted_device front(std::move(behind));
  const std::string page(100000, 'x');
  auto write_all = [&](const std::string& s) {
    auto r = front.write(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    EXPECT_EQ(r.taken, s.size());
    EXPECT_FALSE(r.failed);
  };
  write_all(page);
  EXPECT_EQ(front.taken(), page.size());
  EXPECT_TRUE(front.bytes().empty());
  EXPECT_EQ(paper->bytes().size(), page.size()) << "everything went on to the printer behind";

  front.set_capture(true);
  write_all("abc");
  EXPECT_EQ(std::string(front.bytes().begin(), front.bytes().end()), "abc");
  EXPECT_EQ(front.taken(), page.size() + 3);
  front.set_capture(false);
  write_all("d");
  EXPECT_EQ(front.bytes().size(), 3u);
  EXPECT_EQ(paper->taken(), page.size() + 4);
  EXPECT_EQ(paper->bytes().size(), page.size() + 4);

  // What the printer behind does not take is not counted.
  paper->set_holding(true);
  EXPECT_EQ(front.write(reinterpret_cast<const uint8_t*>("e"), 1).taken, 0u);
  EXPECT_EQ(front.taken(), page.size() + 4);
}
