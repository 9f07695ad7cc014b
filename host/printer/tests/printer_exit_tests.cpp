// What printer 0 took reaches its file when the program ends: by exit, by MS-DOS's 4Ch, and
// by a quit signal. Each case runs in a child process and the test reads the file afterwards.
#include <fcntl.h>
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

// A child that has printed text, with some of it still in the port, and waits in pause()
// for the quit signal: its main thread never comes round to take a quit handed to it.
TEST_F(PrinterExit, AQuitSignalTheMainThreadDoesNotTakeStillDeliversTheBufferAndEnds) {
  struct wait_case {
    const char* what;
    bool hand_over;  // whether anyone takes quits yet
    int grace_ms;
    int signals;
  };
  // clang-format off
  const wait_case cases[] = {
    {"before anyone takes quits",          false, 0,      1},
    {"the main thread does not come round", true, 100,    1},
    {"a second signal does not wait",       true, 600000, 2},
  };
  // clang-format on
  const std::string text = page(100000);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    fs::remove(out);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      ::close(ready[0]);
      printer_block_quit_signals();
      if (k.hand_over) printer_watch_quit_signals([](int) {}, k.grace_ms);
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
    // Another kind, a moment later: two of one kind pending at once are one.
    if (k.signals == 2) {
      usleep(50000);
      kill(pid, SIGINT);
    }
    int status = 0;
    // Bounded, so that a child that never ends fails the case instead of hanging the test.
    for (int i = 0; i < 2000 && waitpid(pid, &status, WNOHANG) == 0; i++) usleep(10000);
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the quit signal did not end the program";
      continue;
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    // With two, the one the watcher sees last ends it.
    int ended_by = WTERMSIG(status);
    EXPECT_TRUE(ended_by == SIGTERM || (k.signals == 2 && ended_by == SIGINT)) << ended_by;
    EXPECT_EQ(read_file(out), text);
  }
}

// Where the child below says how many threads it has.
int threads_note_fd = -1;

// What runs at exit after all of the program's own ends (as a leak checker's does, which
// stops every thread by ptrace, and must not find one waiting for signals).
void note_threads() {
  int n = 0;
  for ([[maybe_unused]] const auto& t : fs::directory_iterator("/proc/self/task")) n++;
  char c = static_cast<char>('0' + n);
  if (::write(threads_note_fd, &c, 1) != 1) _exit(97);
}

TEST_F(PrinterExit, WhatRunsAtExitAfterTheProgramsOwnEndFindsTheMainThreadAlone) {
  for (bool handing_over : {false, true}) {
    SCOPED_TRACE(handing_over ? "quits handed over" : "no one takes quits");
    fs::remove(out);
    int note[2];
    ASSERT_EQ(pipe(note), 0);
    int status = in_child([&](printer_port& port) {
      ::close(note[0]);
      threads_note_fd = note[1];
      std::atexit(note_threads);
      printer_block_quit_signals();
      if (handing_over) printer_watch_quit_signals([](int) {});
      port.print('x');
      std::exit(0);
    });
    ::close(note[1]);
    char n = 0;
    EXPECT_EQ(::read(note[0], &n, 1), 1);
    ::close(note[0]);
    EXPECT_EQ(n, '1') << "threads at the end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read_file(out), "x");
  }
}

// The quit is handed to the main thread, which takes it between two bytes and ends the
// program its own way (as a front end's "Quit" does) or by the signal: the file gets exactly
// the bytes the port accepted, each once.
TEST_F(PrinterExit, AQuitHandedToTheMainThreadEndsTheProgramWithEveryByteOnce) {
  struct end_case {
    const char* what;
    bool by_signal;
  };
  const end_case cases[] = {{"its own way", false}, {"by the signal", true}};
  const std::string text = page(4000000);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    fs::remove(out);
    int ready[2], quit[2], count[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe2(quit, O_NONBLOCK), 0);
    ASSERT_EQ(pipe(count), 0);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      printer_block_quit_signals();
      int give = quit[1];
      printer_watch_quit_signals([give](int sig) {
        char c = static_cast<char>(sig);
        if (::write(give, &c, 1) != 1) _exit(95);
      });
      std::string error;
      auto device = printer_open("file:" + out.string(), &error);
      if (!device) _exit(90);
      virtual_clock clock;
      printer_port port(clock, std::move(device), 4096);
      printer_flush_on_exit(&port);
      for (size_t i = 0; i < text.size();) {
        if (i == 100000 && ::write(ready[1], "r", 1) != 1) _exit(94);
        if (!(port.print(static_cast<uint8_t>(text[i])) & 0x01)) i++;
        char sig;
        if (::read(quit[0], &sig, 1) != 1) continue;
        printer_quit_taken(sig);
        uint64_t taken = port.accepted();
        if (::write(count[1], &taken, sizeof taken) != sizeof taken) _exit(96);
        if (k.by_signal) printer_exit_by_signal(sig);
        std::exit(42);
      }
      _exit(93);  // printed everything before the signal came: the case proves nothing
    }
    ::close(ready[1]);
    ::close(count[1]);
    char r;
    ASSERT_EQ(::read(ready[0], &r, 1), 1);
    kill(pid, SIGTERM);
    uint64_t taken = 0;
    EXPECT_EQ(::read(count[0], &taken, sizeof taken), static_cast<ssize_t>(sizeof taken));
    for (int fd : {ready[0], quit[0], quit[1], count[0]}) ::close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    if (k.by_signal) {
      ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
      EXPECT_EQ(WTERMSIG(status), SIGTERM);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 42);
    }
    ASSERT_GT(taken, 100000u);
    std::string got = read_file(out);
    EXPECT_EQ(got.size(), taken);
    EXPECT_TRUE(got == text.substr(0, taken)) << "not the bytes accepted, each once";
  }
}

}  // namespace
