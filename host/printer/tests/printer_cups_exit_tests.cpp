// What printer 0 took reaches the CUPS queue whole when the program ends while a job is open,
// by exit or by SIGTERM. Each case runs in a child process and the test reads the queue's
// printer afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/printer/tests/cups_fixture.h"

namespace {

using CupsExit = CupsTest;

TEST_F(CupsExit, TheOpenJobEndsWholeAtExitAndOnSigterm) {
  struct exit_case {
    const char* how;
    bool by_signal;
  };
  const exit_case cases[] = {{"exit", false}, {"SIGTERM", true}};
  std::string all;
  int jobs = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.how);
    // More than the port holds, no form feed: some is in the port, some in the ring, some on
    // its way, and the job is open when the program ends.
    std::string text;
    for (int i = 0; text.size() < 200000; i++)
      text += std::string(k.how) + " " + std::to_string(i) + "\n";
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      printer_block_quit_signals();
      std::string error;
      auto device = printer_cups_device::open(settings(), &error);
      if (!device) _exit(90);
      virtual_clock child_clock;
      printer_port child_port(child_clock, std::move(device));
      printer_flush_on_exit(&child_port);
      for (char c : text) {
        while (child_port.print(static_cast<uint8_t>(c)) & 0x01) usleep(100);
      }
      if (child_port.pending() == 0) _exit(93);  // the test would prove less
      if (k.by_signal) kill(getpid(), SIGTERM);  // to the process, as from outside
      if (k.by_signal) pause();
      std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (k.by_signal) {
      ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
      EXPECT_EQ(WTERMSIG(status), SIGTERM);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    all += text;
    jobs++;
    ASSERT_TRUE(server.wait_printed("Desk", all.size(), 30000)) << server.log_tail();
    EXPECT_TRUE(server.printed("Desk") == all)
        << server.printed("Desk").size() << " bytes of " << all.size();
    EXPECT_EQ(server.jobs("Desk").completed, jobs);
  }
}

// A server that does not answer at exit: after the time allowed, the bytes that could not be
// delivered are told on standard error, once, though the port is finished twice (the exit
// handler, then its destructor).
TEST_F(CupsExit, WhatCouldNotBeDeliveredIsToldOnce) {
  open_port(settings());
  server.freeze();
  print("never printed\f");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(port->flush_at_exit(300));
  close_port();
  std::string said = testing::internal::GetCapturedStderr();
  const std::string line =
      "desktrio: printer 0: 14 bytes could not be delivered to the CUPS queue Desk";
  size_t at = said.find(line);
  EXPECT_NE(at, std::string::npos) << said;
  EXPECT_EQ(said.find(line, at + 1), std::string::npos) << said;
  server.thaw();
}

}  // namespace
