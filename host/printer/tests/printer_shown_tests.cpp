// What the desktop shows of printer 0: where it prints, and its state unless it is simply
// ready.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/clock/clock.h"
#include "host/printer/printer_devices.h"
#include "host/printer/printer_port.h"

namespace {

namespace fs = std::filesystem;

TEST(PrinterShown, WhereItPrintsAndItsStateInAFewWords) {
  char tmpl[] = "/tmp/desktrio-shown-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  fs::path dir = tmpl;
  std::string error;
  auto file = printer_open("file:" + (dir / "printer.out").string(), &error);
  ASSERT_NE(file, nullptr) << error;
  auto scripted_owner = std::make_unique<printer_scripted_device>(std::move(file));
  // Taken before the move empties scripted_owner. The port owns the device from then on, so this
  // pointer is good only while port lives.
  printer_scripted_device* scripted = scripted_owner.get();
  virtual_clock clock;
  printer_port port(clock, std::move(scripted_owner), 64);
  EXPECT_EQ(port.shown(), "Printer: file printer.out") << "ready and idle: where only";

  EXPECT_EQ(port.print('a'), 0x90);
  EXPECT_EQ(port.shown(), "Printer: file printer.out - printing") << "a byte waits to be delivered";
  port.flush();
  // One microsecond short of shown_printing_us still reads printing, and the single one added next
  // clears it. The flush does not: the word outlasts the delivery.
  clock.advance_us(printer_port::shown_printing_us - 1);
  EXPECT_EQ(port.shown_state(), "printing") << "within a second of the last byte";
  clock.advance_us(1);
  EXPECT_EQ(port.shown_state(), "");

  struct line_case {
    printer_line line;
    const char* shown;
  };
  // ready comes last, so the line is back to normal for the full-buffer check that follows.
  const line_case cases[] = {
      {printer_line::busy, "Printer: file printer.out - busy"},
      {printer_line::not_selected, "Printer: file printer.out - off line"},
      {printer_line::timeout, "Printer: file printer.out - time-out"},
      {printer_line::ready, "Printer: file printer.out"},
  };
  for (const auto& k : cases) {
    scripted->set_state(k.line);
    EXPECT_EQ(port.shown(), k.shown);
  }
  scripted->set_holding(true);                   // as a printer whose memory is full
  // 64 is the capacity the port was built with. The line is ready and the clock has not moved
  // since these bytes, so the full buffer goes before printing.
  for (int i = 0; i < 64; i++) port.print('b');  // the buffer of 64 fills
  EXPECT_EQ(port.shown_state(), "busy") << "the buffer is full";
  scripted->set_holding(false);
  port.flush();
  // The hold is lifted and the buffer flushed first, so that a full buffer plays no part here. The
  // last byte is still recent, so failed goes before printing too.
  scripted->set_failing(true);
  EXPECT_EQ(port.shown_state(), "failed");
  scripted->set_failing(false);
  fs::remove_all(dir);
}

TEST(PrinterShown, ADeviceSwitchedBehindTheTestPrinterShowsAndGetsTheNextBytes) {
  char tmpl[] = "/tmp/desktrio-shown-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  fs::path dir = tmpl;
  std::string error;
  auto scripted_owner = std::make_unique<printer_scripted_device>(
      printer_open("file:" + (dir / "one.out").string(), &error));
  printer_scripted_device* scripted = scripted_owner.get();
  virtual_clock clock;
  printer_port port(clock, std::move(scripted_owner), 64);
  port.print('1');
  port.flush();
  // The port keeps its scripted device; only what lies behind that changes. The old device is
  // handed back, so its finish can be checked before it is destroyed.
  std::unique_ptr<printer_device> old =
      scripted->replace_behind(printer_open("file:" + (dir / "two.out").string(), &error));
  EXPECT_EQ(old->finish(1000), 0u);
  old.reset();
  EXPECT_EQ(port.shown_state(), "printing");
  EXPECT_EQ(port.device().label(), "file two.out");
  port.print('2');
  port.flush();
  auto read = [&](const char* name) {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(read("one.out"), "1");
  EXPECT_EQ(read("two.out"), "2");
  EXPECT_EQ(port.settled(), 2u) << "the byte of the device replaced counts as settled";
  fs::remove_all(dir);
}

}  // namespace
