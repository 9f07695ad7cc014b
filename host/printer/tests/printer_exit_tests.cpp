// What printer 0 took reaches its file when the program ends: by exit, by MS-DOS's 4Ch, and
// by SIGTERM. Each case runs in a child process and the test reads the file afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/clock/clock.h"
#include "host/dos/dos_host.h"
#include "host/printer/printer_devices.h"
#include "host/printer/printer_port.h"
#include "platform/os.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// No form feed at the end and more than the buffer holds, so some of it is still buffered
// when the program ends.
std::string page(size_t size) {
  std::string text;
  for (size_t i = 0; text.size() < size; i++) text += "line " + std::to_string(i) + "\n";
  text.resize(size);
  return text;
}

class PrinterExit : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/desktrio-printer-exit-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    out = dir / "out.prn";
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs body in a child with a port on the file; the child's wait status.
  template <typename Body>
  int in_child(Body body) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      std::string error;
      auto device = printer_open("file:" + out.string(), &error);
      if (!device) _exit(90);
      virtual_clock clock;
      printer_port port(clock, std::move(device), 4096);
      printer_flush_on_exit(&port);
      body(port);
      _exit(91);  // the body ends the program itself
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  fs::path dir, out;
};

TEST_F(PrinterExit, NormalExitDeliversTheBuffer) {
  const std::string text = page(10000);
  int status = in_child([&](printer_port& port) {
    for (char c : text) {
      if (port.print(static_cast<uint8_t>(c)) & 0x01) _exit(92);
    }
    if (port.pending() == 0) _exit(93);  // the test would prove nothing
    std::exit(0);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(out), text);
}

TEST_F(PrinterExit, ProgramEndThroughTheOsDeliversTheBuffer) {
  const std::string text = page(5000);
  int status = in_child([&](printer_port& port) {
    virtual_clock clock;
    dos_host dos(clock);
    dos_install(&dos);
    printer_install(&port);
    int_vectors[int_dos] = dos_int21;
    int_vectors[int_printer] = printer_int17;
    prn_save_vector();
    for (char c : text) {
      if (!prn_put(static_cast<uint8_t>(c))) _exit(92);
    }
    os_exit(7);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(read_file(out), text);
}

TEST_F(PrinterExit, SigtermDeliversTheBufferAndStillEndsTheProgram) {
  const std::string text = page(100000);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    ::close(ready[0]);
    std::string error;
    auto device = printer_open("file:" + out.string(), &error);
    if (!device) _exit(90);
    virtual_clock clock;
    printer_port port(clock, std::move(device), 65536);
    printer_flush_on_exit(&port);
    for (char c : text) {
      if (port.print(static_cast<uint8_t>(c)) & 0x01) _exit(92);
    }
    if (port.pending() == 0) _exit(93);
    if (::write(ready[1], "r", 1) != 1) _exit(94);
    for (;;) pause();
  }
  ::close(ready[1]);
  char r;
  ASSERT_EQ(::read(ready[0], &r, 1), 1);
  ::close(ready[0]);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(read_file(out), text);
}

// A front end that handles SIGTERM itself (SDL turns it into a quit event) still gets it,
// after the printer's buffer is safe.
TEST_F(PrinterExit, SigtermGoesOnToTheHandlerThatWasThere) {
  const std::string text = page(3000);
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGTERM, [](int) { _exit(42); });
    std::string error;
    auto device = printer_open("file:" + out.string(), &error);
    if (!device) _exit(90);
    virtual_clock clock;
    printer_port port(clock, std::move(device), 65536);
    printer_flush_on_exit(&port);
    for (char c : text) port.print(static_cast<uint8_t>(c));
    raise(SIGTERM);
    _exit(91);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 42);
  EXPECT_EQ(read_file(out), text);
}

}  // namespace
