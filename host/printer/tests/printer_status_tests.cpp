// Interrupt 17h: the status rules, other printers, and a byte refused and sent again.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "host/clock/clock.h"
#include "host/printer/printer_devices.h"
#include "host/printer/printer_port.h"
#include "platform/os.h"

namespace {

class PrinterStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    auto device = std::make_unique<printer_scripted_device>();
    scripted = device.get();
    port = std::make_unique<printer_port>(clock, std::move(device));
    printer_install(port.get());
    int_vectors[int_printer] = printer_int17;
    prn_save_vector();
  }
  void TearDown() override {
    printer_install(nullptr);
    int_vectors[int_printer] = nullptr;
    prn_vector = nullptr;
  }
  cpu_regs call(uint8_t ah, uint8_t al, uint16_t dx = 0) {
    cpu_regs r{};
    r.ax = reg_make(ah, al);
    r.bx = 0x1111;
    r.cx = 0x2222;
    r.dx = dx;
    r.flags = 0x0246;
    printer_int17(r);
    return r;
  }
  std::string printed() {
    port->flush();
    return std::string(scripted->bytes().begin(), scripted->bytes().end());
  }

  virtual_clock clock;
  printer_scripted_device* scripted = nullptr;
  std::unique_ptr<printer_port> port;
};

TEST_F(PrinterStatus, EachLineGivesItsStatus) {
  struct line_case {
    printer_line line;
    uint8_t status;  // 01h and 02h
    uint8_t print;   // 00h
    bool taken;
  };
  // clang-format off
  const line_case cases[] = {
    {printer_line::ready,        0x90, 0x90, true },
    {printer_line::busy,         0x10, 0x11, false},
    {printer_line::not_selected, 0x80, 0x81, false},
    {printer_line::timeout,      0x90, 0x91, false},
    {printer_line::failed,       0x88, 0x89, false},
  };
  // clang-format on
  uint64_t expected = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(printer_line_name(k.line));
    scripted->set_state(k.line);
    for (uint8_t function : {0x01, 0x02}) {
      cpu_regs r = call(function, 0x5A);
      EXPECT_EQ(r.ax, reg_make(k.status, 0x5A));
    }
    cpu_regs r = call(0x00, 'x');
    EXPECT_EQ(r.ax, reg_make(k.print, 'x')) << "AL is kept";
    EXPECT_EQ(r.bx, 0x1111);
    EXPECT_EQ(r.cx, 0x2222);
    EXPECT_EQ(r.flags, 0x0246);
    if (k.taken) expected++;
    EXPECT_EQ(port->accepted(), expected);
    EXPECT_EQ(port->line(), k.line);
  }
  EXPECT_EQ(printed(), "x");
}

TEST_F(PrinterStatus, OnlyPrinterZeroIsThere) {
  for (uint16_t dx : {uint16_t{1}, uint16_t{2}, uint16_t{3}, uint16_t{0xFFFF}}) {
    for (uint8_t function : {0x00, 0x01, 0x02}) {
      cpu_regs r = call(function, 'y', dx);
      EXPECT_EQ(r.ax, reg_make(0x01, 'y')) << dx << " " << int(function);
    }
  }
  EXPECT_EQ(port->accepted(), 0u);
}

TEST_F(PrinterStatus, OtherFunctionsChangeNothing) {
  for (uint8_t function : {0x03, 0x04, 0x10, 0x80, 0xFF}) {
    cpu_regs r = call(function, 'z');
    EXPECT_EQ(r.ax, reg_make(function, 'z'));
    EXPECT_EQ(r.dx, 0);
  }
  EXPECT_EQ(port->accepted(), 0u);
}

TEST_F(PrinterStatus, WithNoPortInstalledThereIsNoPrinter) {
  printer_install(nullptr);
  EXPECT_EQ(call(0x02, 0).ax, reg_make(0x01, 0));
  EXPECT_EQ(prn_put('a'), 0);
  printer_install(port.get());
  EXPECT_EQ(prn_put('a'), 1);
}

// Function 00h straight after a status that found the printer ready takes the byte on that
// answer, but not once the line has changed or the port has had its turn in between.
TEST_F(PrinterStatus, APrintAfterAStatusGoesByTheLineAsItIsNow) {
  EXPECT_EQ(reg_hi(call(0x02, 0).ax), 0x90);
  scripted->set_state(printer_line::busy);
  EXPECT_EQ(reg_hi(call(0x00, 'a').ax), 0x11);
  scripted->set_state(printer_line::ready);
  EXPECT_EQ(reg_hi(call(0x02, 0).ax), 0x90);
  EXPECT_EQ(reg_hi(call(0x00, 'b').ax), 0x90);
  EXPECT_EQ(printed(), "b");

  // A device whose write fails goes failed inside the port's turn (a steady line, which the
  // port keeps between its calls to the device).
  class failing_device final : public printer_device {
   public:
    printer_line line(uint64_t) override {
      return failed_ ? printer_line::failed : printer_line::ready;
    }
    bool line_steady() const override { return true; }
    printer_write_result write(const uint8_t*, size_t) override {
      failed_ = true;
      return {0, true};
    }
    std::string describe() const override { return "a failing device"; }

   private:
    bool failed_ = false;
  };
  printer_port other(clock, std::make_unique<failing_device>());
  printer_install(&other);
  EXPECT_EQ(reg_hi(call(0x00, 'c').ax), 0x90);
  other.poll();
  clock.advance_us(printer_port::default_idle_us);
  EXPECT_EQ(reg_hi(call(0x02, 0).ax), 0x90);
  other.poll();  // delivers 'c' after the idle time, and the write fails
  EXPECT_EQ(reg_hi(call(0x00, 'd').ax), 0x89);
  EXPECT_EQ(reg_hi(call(0x02, 0).ax), 0x88);
  EXPECT_EQ(other.accepted(), 1u);
  printer_install(port.get());
}

// A line that changes by itself (a device with a thread of its own behind the scripted
// printer) is asked again for every status.
TEST_F(PrinterStatus, ALineThatChangesByItselfIsAskedEveryTime) {
  class own_line_device final : public printer_device {
   public:
    printer_line line(uint64_t) override { return now; }
    printer_write_result write(const uint8_t*, size_t size) override { return {size, false}; }
    std::string describe() const override { return "a device with a line of its own"; }
    printer_line now = printer_line::ready;
  };
  auto owned = std::make_unique<own_line_device>();
  own_line_device* behind = owned.get();
  printer_port other(clock, std::make_unique<printer_scripted_device>(std::move(owned)));
  printer_install(&other);
  EXPECT_EQ(reg_hi(call(0x02, 0).ax), 0x90);
  behind->now = printer_line::not_selected;
  EXPECT_EQ(reg_hi(call(0x02, 0).ax), 0x80);
  EXPECT_EQ(reg_hi(call(0x00, 'e').ax), 0x81);
  behind->now = printer_line::ready;
  EXPECT_EQ(reg_hi(call(0x00, 'e').ax), 0x90);
  printer_install(port.get());
}

// The spooler's way: each byte is offered until the printer takes it. Bytes refused as
// busy, off line or timed out come again and are printed once, in order.
TEST_F(PrinterStatus, ARefusedByteComesAgainNeitherLostNorDoubled) {
  struct refusal {
    printer_line line;
    int times;
  };
  std::map<uint64_t, refusal> refusals = {
      {0, {printer_line::busy, 1}},     {5, {printer_line::timeout, 2}},
      {9, {printer_line::busy, 3}},     {13, {printer_line::not_selected, 1}},
      {14, {printer_line::timeout, 1}}, {20, {printer_line::failed, 2}},
  };
  scripted->set_script([&](uint64_t next) {
    auto it = refusals.find(next);
    return it != refusals.end() && it->second.times > 0 ? it->second.line : printer_line::ready;
  });
  const std::string text = "Hello, printer world\n\f";
  std::map<uint64_t, int> refused;
  for (size_t i = 0; i < text.size(); i++) {
    while (prn_put(static_cast<uint8_t>(text[i])) == 0) {
      refused[i]++;
      ASSERT_LT(refused[i], 10) << "stuck at byte " << i;
      refusals[i].times--;
    }
  }
  EXPECT_EQ(refused, (std::map<uint64_t, int>{{0, 1}, {5, 2}, {9, 3}, {13, 1}, {14, 1}, {20, 2}}));
  EXPECT_EQ(port->accepted(), text.size());
  EXPECT_EQ(printed(), text);
}

// On a steady line (a file's) a ready printer answers straight away, byte after byte; a state
// that comes in the middle of a run, or a buffer that fills, still reaches the accessory on
// the very byte it concerns, and the run goes on from that byte once it is over.
TEST_F(PrinterStatus, AStateInTheMiddleOfARunReachesTheByteItConcerns) {
  struct state_case {
    const char* what;
    std::function<void(printer_scripted_device&)> set;
    uint8_t status;  // 02h while it lasts
  };
  const state_case cases[] = {
      {"busy", [](printer_scripted_device& d) { d.set_state(printer_line::busy); }, 0x10},
      {"off line", [](printer_scripted_device& d) { d.set_state(printer_line::not_selected); },
       0x80},
      {"timing out", [](printer_scripted_device& d) { d.set_state(printer_line::timeout); }, 0x90},
      {"failed", [](printer_scripted_device& d) { d.set_failing(true); }, 0x88},
  };
  std::string expected;
  for (const state_case& c : cases) {
    SCOPED_TRACE(c.what);
    for (char ch : std::string("a run of bytes\n")) {
      ASSERT_EQ(prn_put(static_cast<uint8_t>(ch)), 1);
      expected += ch;
    }
    c.set(*scripted);
    EXPECT_EQ(reg_hi(call(0x02, 0).ax), c.status);
    EXPECT_EQ(prn_put('!'), 0);
    EXPECT_EQ(prn_put('!'), 0) << "and again";
    scripted->set_failing(false);
    scripted->set_state(printer_line::ready);
    EXPECT_EQ(prn_put('!'), 1);
    expected += '!';
  }
  EXPECT_EQ(printed(), expected);

  // A buffer of 8 in front of a device that takes nothing: the ninth byte is refused busy.
  auto held = std::make_unique<printer_scripted_device>();
  printer_scripted_device* device = held.get();
  device->set_holding(true);
  printer_port small(clock, std::move(held), 8);
  printer_install(&small);
  for (char ch : std::string("12345678")) EXPECT_EQ(prn_put(static_cast<uint8_t>(ch)), 1);
  EXPECT_EQ(reg_hi(call(0x02, 0).ax), 0x10);
  EXPECT_EQ(prn_put('9'), 0);
  device->set_holding(false);
  clock.advance_us(printer_port::busy_retry_us);
  EXPECT_EQ(prn_put('9'), 1);
  small.flush();
  EXPECT_EQ(std::string(device->bytes().begin(), device->bytes().end()), "123456789");
  printer_install(port.get());
}

}  // namespace
