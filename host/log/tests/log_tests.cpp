// What desktrio says: on standard error at once, to the listener in the same order, each
// line once, the lines said before the first listener handed to it first.
#include "host/log/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    out.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

// One test a process (as ctest runs them): the lines kept for the first listener are the
// process's own.
TEST(Log, EveryLineGoesToStandardErrorAndToTheListenerInOrderOnce) {
  std::vector<std::string> heard;
  testing::internal::CaptureStderr();
  log_say("printer 0 prints to the file /tmp/printer.out");
  log_say_lines("desktrio: cannot remember the printer: no room\n\ndesktrio: not printed: A.TXT\n");
  log_say("two lines\nin one message");
  log_set_listener([&](const std::string& text) { heard.push_back(text); });
  EXPECT_EQ(heard, (std::vector<std::string>{"printer 0 prints to the file /tmp/printer.out",
                                             "cannot remember the printer: no room",
                                             "not printed: A.TXT", "two lines", "in one message"}))
      << "the lines of start-up, handed over in order";
  heard.clear();
  log_set_listener([&](const std::string& text) { heard.push_back(text); });
  EXPECT_TRUE(heard.empty()) << "handed over once only";

  // From four threads at once: every line once, in the order standard error has them.
  constexpr int threads = 4, each = 200;
  std::vector<std::thread> sayers;
  for (int t = 0; t < threads; t++) {
    sayers.emplace_back([t] {
      for (int i = 0; i < each; i++)
        log_say("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  }
  for (std::thread& s : sayers) s.join();
  log_set_listener(nullptr);
  log_say("printer 0: the CUPS queue Desk prints again");
  const std::vector<std::string> err = lines_of(testing::internal::GetCapturedStderr());

  ASSERT_EQ(heard.size(), static_cast<size_t>(threads * each));
  ASSERT_EQ(err.size(), 5 + heard.size() + 1);
  EXPECT_EQ(err[0], "desktrio: printer 0 prints to the file /tmp/printer.out");
  EXPECT_EQ(err[2], "desktrio: not printed: A.TXT");
  for (size_t i = 0; i < heard.size(); i++) EXPECT_EQ(err[5 + i], "desktrio: " + heard[i]) << i;
  std::vector<std::string> sorted = heard;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "no line twice";
  EXPECT_EQ(err.back(), "desktrio: printer 0: the CUPS queue Desk prints again")
      << "without a listener, standard error only";
  EXPECT_EQ(heard.size(), static_cast<size_t>(threads * each)) << "and not heard";
}

// A program that never sets a listener (a script's run) keeps no more than log_kept_max.
TEST(Log, OnlyTheLastLinesAreKeptForALateListener) {
  testing::internal::CaptureStderr();
  for (size_t i = 0; i < log_kept_max + 8; i++) log_say("line " + std::to_string(i));
  EXPECT_EQ(lines_of(testing::internal::GetCapturedStderr()).size(), log_kept_max + 8);
  std::vector<std::string> heard;
  log_set_listener([&](const std::string& text) { heard.push_back(text); });
  log_set_listener(nullptr);
  ASSERT_EQ(heard.size(), log_kept_max);
  EXPECT_EQ(heard.front(), "line 8");
  EXPECT_EQ(heard.back(), "line " + std::to_string(log_kept_max + 7));
}

}  // namespace
