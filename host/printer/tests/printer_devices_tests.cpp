// The devices: opening from a spec, the file, and a pipe and a pseudo-terminal standing in for
// a USB printer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/clock/clock.h"
#include "host/printer/printer_devices.h"
#include "host/printer/printer_port.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PrinterDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/desktrio-printer-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::unique_ptr<printer_port> port_on(const std::string& spec, size_t capacity) {
    std::string error;
    auto device = printer_open(spec, &error);
    EXPECT_NE(device, nullptr) << error;
    if (!device) return nullptr;
    return std::make_unique<printer_port>(clock, std::move(device), capacity);
  }
  // Offers bytes of a running pattern until the port refuses one; the bytes it took.
  std::string feed_until_refused(printer_port& port, size_t at_most) {
    std::string taken;
    while (taken.size() < at_most) {
      auto c = static_cast<char>('a' + (next_byte % 26));
      if (port.print(static_cast<uint8_t>(c)) & 0x01) break;
      taken += c;
      next_byte++;
    }
    return taken;
  }

  virtual_clock clock;
  fs::path dir;
  uint64_t next_byte = 0;
};

TEST_F(PrinterDevices, SpecsThatCannotBeOpenedSaySo) {
  std::ofstream(dir / "plain") << "x";
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  struct spec_case {
    std::string spec;
    std::string says;
  };
  const spec_case cases[] = {
      {"file:", "file: needs a path"},
      {"device:", "device: needs a path"},
      {"cups:", "cups: needs a queue"},
      {"cups:Front Desk", "may not hold spaces"},
      {"cups:Office/", "instance name is empty"},
      {"cups:/duplex", "queue name is empty"},
      {"cups:Office/a/b", "may not hold"},
      {"cups:a#b", "may not hold"},
      {"cups:" + std::string(128, 'q'), "longer than 127 bytes"},
      {"lpt1", "unknown printer 'lpt1'"},
      {"", "unknown printer ''"},
      {"File:x", "unknown printer 'File:x'"},
      {"file:" + (dir / "no" / "such").string(), "cannot open " + (dir / "no").string()},
      {"file:" + dir.string(), "cannot open " + dir.string()},
      {"file:" + (dir / "fifo").string(), "cannot open"},  // no reader: refused, not hung
      {"device:" + (dir / "none").string(), "cannot open the device"},
      {"device:" + (dir / "plain").string(), "is not a character device (use file:"},
  };
  for (const auto& k : cases) {
    std::string error;
    EXPECT_EQ(printer_open(k.spec, &error), nullptr) << k.spec;
    EXPECT_NE(error.find(k.says), std::string::npos) << k.spec << ": " << error;
    EXPECT_EQ(error.rfind("printer 0: ", 0), 0u) << error;
  }
}

TEST_F(PrinterDevices, TheFileIsAppendedTo) {
  fs::path out = dir / "out.prn";
  std::ofstream(out) << "earlier session\n";
  for (const char* text : {"one\f", "two"}) {
    auto port = port_on("file:" + out.string(), 64);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->describe(),
              "printer 0 prints to the file " + out.string() + " (appended); ready");
    for (const char* p = text; *p; p++) EXPECT_EQ(port->print(static_cast<uint8_t>(*p)), 0x90);
  }  // the port delivers what is left as it goes
  EXPECT_EQ(read_file(out), "earlier session\none\ftwo");
}

// A person who deletes the printer file to clear it (or a log rotation that moves it away)
// finds the next burst in a file of that name again, not in the one nobody can see; within
// a burst the file stays the one it began in.
TEST_F(PrinterDevices, TheNextBurstGoesToTheFileThePathNamesNow) {
  fs::path out = dir / "printer.out", moved = dir / "printer.out.1";
  printer_open_options idle;
  idle.idle_us = 1000 * 1000;
  std::string error;
  auto device = printer_open("file:" + out.string(), &error, idle);
  ASSERT_NE(device, nullptr) << error;
  printer_port port(clock, std::move(device), 64);
  auto burst = [&](const std::string& text) {
    for (char c : text) ASSERT_EQ(port.print(static_cast<uint8_t>(c)), 0x90) << c;
    port.flush();
    port.poll();                    // the event loop's turn comes right after
    clock.advance_us(1000 * 1000);  // a form feed's second: the burst ends
    port.poll();
  };
  burst("one\f");
  fs::remove(out);
  burst("two\f");
  EXPECT_EQ(read_file(out), "two\f") << "a file of the name again";
  fs::rename(out, moved);
  std::ofstream(out) << "new\n";
  burst("three\f");
  EXPECT_EQ(read_file(out), "new\nthree\f") << "the file now of that name, at its end";
  EXPECT_EQ(read_file(moved), "two\f");
  for (char c : std::string("fo")) ASSERT_EQ(port.print(static_cast<uint8_t>(c)), 0x90);
  port.flush();
  port.poll();
  fs::remove(out);
  burst("ur\f");
  EXPECT_FALSE(fs::exists(out)) << "within a burst the file stays the one it began in";
}

// Two printers on one file, as two desktrios: the first holds the file's lock for its burst,
// the second is busy meanwhile and prints its burst once the first has been idle.
TEST_F(PrinterDevices, ABurstHoldsTheFileAndASecondPrinterWaitsItsTurn) {
  fs::path out = dir / "shared.prn";
  printer_open_options idle_second;
  idle_second.idle_us = 1000 * 1000;
  std::string error;
  auto first_device = printer_open("file:" + out.string(), &error, idle_second);
  auto second_device = printer_open("file:" + out.string(), &error, idle_second);
  ASSERT_NE(second_device, nullptr) << error;
  printer_port first(clock, std::move(first_device), 64);
  printer_port second(clock, std::move(second_device), 64);
  auto print = [](printer_port& port, const std::string& text) {
    for (char c : text) ASSERT_EQ(port.print(static_cast<uint8_t>(c)), 0x90) << c;
    port.poll();  // the event loop's turn comes right after
  };
  print(first, "first\f");
  print(second, "second\f");  // taken into its buffer; the file refuses it
  EXPECT_EQ(second.line(), printer_line::busy);
  EXPECT_EQ(second.print('x') & 0x01, 0x01) << "refused while the other holds the file";
  EXPECT_EQ(second.state_text(), "busy: another program is printing to the file");
  print(first, "more\f");
  EXPECT_EQ(read_file(out), "first\fmore\f");

  clock.advance_us(999 * 1000);
  first.poll();
  second.poll();
  EXPECT_EQ(second.line(), printer_line::busy) << "a form feed's burst lasts a second";
  clock.advance_us(1000);
  first.poll();  // the burst is over: the lock goes
  int64_t deadline = clock_monotonic_ms() + 2000;
  while (second.line() != printer_line::ready && clock_monotonic_ms() < deadline) {
    timespec ts{0, 1000000};
    nanosleep(&ts, nullptr);
  }
  EXPECT_EQ(second.line(), printer_line::ready);
  clock.advance_us(printer_port::default_idle_us);
  second.poll();
  EXPECT_EQ(read_file(out), "first\fmore\fsecond\f");
  print(first, "late");
  first.flush();
  EXPECT_EQ(first.line(), printer_line::busy) << "now the second holds the file";
  EXPECT_EQ(read_file(out), "first\fmore\fsecond\f");
}

TEST_F(PrinterDevices, AFullDiskReportsAndKeepsTheBytes) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  auto port = port_on("file:/dev/full", 64);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->print('a'), 0x90);
  EXPECT_EQ(port->print('\f'), 0x90) << "taken; the delivery fails afterwards";
  EXPECT_EQ(port->pending(), 2u);
  EXPECT_EQ(port->status(), 0x88);
  EXPECT_EQ(port->print('b'), 0x89);
  EXPECT_EQ(port->device().last_error(), "No space left on device");
}

// A FIFO stands in for /dev/usb/lp0: its reader stops reading, the printer goes busy, the
// reader reads again, the printer is ready again, and every byte arrives once, in order.
TEST_F(PrinterDevices, ACharacterDeviceGoesBusyAndReadyAgain) {
  fs::path fifo = dir / "lp0";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  fcntl(reader, F_SETPIPE_SZ, 4096);
  auto port = port_on("device:" + fifo.string(), 64);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->describe(), "printer 0 prints to the device " + fifo.string() + "; ready");
  auto drain = [&] {
    std::string got;
    char buffer[8192];
    ssize_t n;
    while ((n = ::read(reader, buffer, sizeof buffer)) > 0) got.append(buffer, n);
    return got;
  };

  std::string sent = feed_until_refused(*port, 1 << 20);
  ASSERT_LT(sent.size(), 1u << 20) << "the pipe never filled";
  EXPECT_EQ(port->status(), 0x10);
  EXPECT_EQ(port->line(), printer_line::busy);
  std::string received = drain();
  EXPECT_LT(received.size(), sent.size()) << "the port holds some";
  clock.advance_us(printer_port::busy_retry_us);
  EXPECT_EQ(port->status(), 0x90) << "the status check delivers once the retry is due";
  for (int round = 0; round < 3; round++) {
    sent += feed_until_refused(*port, 1 << 20);
    received += drain();
    clock.advance_us(printer_port::busy_retry_us);
    port->status();
  }
  sent += feed_until_refused(*port, 10);
  while (!port->flush()) received += drain();
  received += drain();
  EXPECT_EQ(received, sent);
  ::close(reader);
}

// The printer unplugged (the reader gone) and plugged in again: the port reports the failure,
// keeps what it had, and delivers it to the device opened anew.
TEST_F(PrinterDevices, ADeviceThatGoesAwayAndComesBack) {
  fs::path fifo = dir / "lp0";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto port = port_on("device:" + fifo.string(), 64);
  ASSERT_NE(port, nullptr);
  for (char c : std::string("page 1\f")) port->print(static_cast<uint8_t>(c));
  char buffer[64];
  ASSERT_EQ(::read(reader, buffer, sizeof buffer), 7);
  ::close(reader);
  for (char c : std::string("page 2\f")) EXPECT_EQ(port->print(static_cast<uint8_t>(c)), 0x90);
  EXPECT_EQ(port->pending(), 7u);
  EXPECT_EQ(port->status(), 0x88);
  EXPECT_EQ(port->print('x'), 0x89);
  reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  clock.advance_us(printer_port::failed_retry_us);
  port->poll();
  port->poll();
  clock.advance_us(printer_port::default_idle_us);
  port->poll();
  EXPECT_EQ(port->pending(), 0u);
  EXPECT_EQ(port->status(), 0x90);
  ssize_t n = ::read(reader, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, n > 0 ? n : 0), "page 2\f");
  ::close(reader);
}

// A pseudo-terminal stands in for /dev/usb/lp0 as a real character device: output held (as a
// printer's XOFF) fills it and the printer is busy, output let go makes it ready, every byte
// value arrives once and in order; a hang-up (the printer unplugged) is a failure that keeps
// the bytes.
TEST_F(PrinterDevices, APseudoTerminalHeldAndLetGo) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string slave_path = ptsname(master);
  int slave = ::open(slave_path.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios raw{};
  ASSERT_EQ(tcgetattr(slave, &raw), 0);
  cfmakeraw(&raw);  // bytes pass as they are
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);
  auto port = port_on("device:" + slave_path, 256);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->describe(), "printer 0 prints to the device " + slave_path + "; ready");
  auto drain = [&] {
    std::string got;
    char buffer[8192];
    ssize_t n;
    while ((n = ::read(master, buffer, sizeof buffer)) > 0) got.append(buffer, n);
    return got;
  };
  std::string sent, received;
  auto offer_all = [&](const std::string& text) {
    for (char c : text) {
      while (port->print(static_cast<uint8_t>(c)) & 0x01) {
        received += drain();
        clock.advance_us(printer_port::busy_retry_us);
        port->poll();
      }
      sent += c;
    }
  };
  std::string values;
  for (int i = 0; i < 256 * 8; i++) values += static_cast<char>(i & 0xFF);
  offer_all(values);

  ASSERT_EQ(tcflow(slave, TCOOFF), 0);
  std::string held = feed_until_refused(*port, 1 << 20);
  ASSERT_LT(held.size(), 1u << 20) << "output held, yet the device never filled";
  sent += held;
  EXPECT_EQ(port->status(), 0x10);
  EXPECT_EQ(port->line(), printer_line::busy);
  EXPECT_EQ(port->print('!'), 0x11);
  ASSERT_EQ(tcflow(slave, TCOON), 0);
  received += drain();
  clock.advance_us(printer_port::busy_retry_us);
  EXPECT_EQ(port->status(), 0x90) << "let go, the printer takes bytes again";
  offer_all(values);
  while (!port->flush()) received += drain();
  for (int i = 0; i < 100 && received.size() < sent.size(); i++) {
    usleep(1000);
    received += drain();
  }
  EXPECT_TRUE(received == sent) << received.size() << " bytes of " << sent.size();

  ::close(master);  // unplugged
  for (char c : std::string("after\f")) port->print(static_cast<uint8_t>(c));
  EXPECT_EQ(port->pending(), 6u);
  EXPECT_EQ(port->status(), 0x88);
  EXPECT_EQ(port->print('x'), 0x89);
  EXPECT_NE(port->device().last_error(), "");
  ::close(slave);
}

}  // namespace
