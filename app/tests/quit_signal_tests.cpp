// desktrio ended by a quit signal while it prints: whenever SIGTERM, SIGINT or SIGHUP comes,
// printer 0's file holds the bytes of the file printed from its first, each once: a prefix of
// it, or all of it. desktrio runs headless, printing a raw file of numbered lines to a file,
// with the print socket listening (its thread is there, as it always is); hundreds of runs,
// several at once. Each signal is sent at a moment chosen by what the run has done, not by
// the clock, so that however fast this build and this machine are the signals fall all
// through a run: as it starts, anywhere while it prints, and once printer 0's file is whole,
// as desktrio ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int runs = 400;
constexpr int at_once = 8;
// Sixteen times printer 0's buffer, so that a run delivers many bursts before its end.
constexpr size_t file_bytes = 1000000;
// How long a run may take to reach its moment, or to end, before the test gives up on it.
constexpr int patience_ms = 120000;

std::string read_all(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class QuitSignal : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/desktrio-quit-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directory(dir_ / "c");
    for (int i = 0; expected_.size() < file_bytes; i++) {
      char line[16];
      std::snprintf(line, sizeof line, "%07d\r\n", i);
      expected_ += line;
    }
    std::ofstream(dir_ / "c" / "LINES.XOL", std::ios::binary) << expected_;  // printed raw
    std::ofstream(dir_ / "script.txt") << "print C:\\LINES.XOL\ndrain\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  struct outcome {
    int signal_sent = 0;
    int status = 0;
    bool in_time = true;  // it reached its moment, and ended, within patience_ms
    std::string printed, err;
  };

  // When the signal goes: after_ms from the start while printed is 0, else once printer 0's
  // file holds printed bytes, and then a share (in thousandths) of the time its last burst
  // took to come, so that the signal finds printer 0's buffer anything from empty to full.
  struct moment {
    int after_ms = 0;
    size_t printed = 0;
    int later = 0;
  };

  // One run, ended by sig at the moment (sig 0: left to end by itself).
  outcome run(int n, int sig, moment at) {
    fs::path here = dir_ / ("run" + std::to_string(n));
    fs::create_directories(here / "rt");
    fs::permissions(here / "rt", fs::perms::owner_all);
    std::string env_rt = "XDG_RUNTIME_DIR=" + (here / "rt").string();
    std::string env_state = "XDG_STATE_HOME=" + (here / "state").string();
    std::string script = (dir_ / "script.txt").string();
    std::string drive = "C=" + (dir_ / "c").string();
    std::string printer = "file:" + (here / "out.prn").string();
    std::string err = (here / "err.txt").string();
    const char* argv[] = {DESKTRIO_BINARY, "--script",  script.c_str(),  "--drive",
                          drive.c_str(),   "--printer", printer.c_str(), nullptr};
    std::vector<const char*> envp = {env_rt.c_str(), env_state.c_str()};
    for (char** e = environ; *e != nullptr; e++) {
      std::string_view v = *e;
      if (v.rfind("XDG_RUNTIME_DIR=", 0) != 0 && v.rfind("XDG_STATE_HOME=", 0) != 0)
        envp.push_back(*e);
    }
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      // Only what may be called between fork and exec in a process with threads.
      int null = open("/dev/null", O_RDWR);
      int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(null, 0);
      dup2(null, 1);
      dup2(e, 2);
      execve(argv[0], const_cast<char* const*>(argv), const_cast<char* const*>(envp.data()));
      _exit(127);
    }
    outcome o;
    o.signal_sent = sig;
    const fs::path out = here / "out.prn";
    const auto started = std::chrono::steady_clock::now();
    auto late = [&] {
      return std::chrono::steady_clock::now() - started > std::chrono::milliseconds(patience_ms);
    };
    bool ended = false;
    if (at.printed == 0) {
      usleep(static_cast<useconds_t>(at.after_ms) * 1000);
    } else {
      std::error_code ec;
      uintmax_t last_size = 0;
      auto last_burst = started;
      auto burst_took = std::chrono::steady_clock::duration::zero();
      while (!(ended = waitpid(pid, &o.status, WNOHANG) == pid)) {
        uintmax_t size = fs::file_size(out, ec);
        if (!ec && size != last_size) {
          auto now = std::chrono::steady_clock::now();
          burst_took = now - last_burst;
          last_burst = now;
          last_size = size;
        }
        if (!ec && size >= at.printed) {
          std::this_thread::sleep_for(burst_took * at.later / 1000);
          break;
        }
        if (late()) {
          o.in_time = false;
          break;
        }
        usleep(200);
      }
    }
    if (!ended) {
      if (sig != 0 && o.in_time) kill(pid, sig);
      while (!(ended = waitpid(pid, &o.status, WNOHANG) == pid) && !late()) usleep(1000);
      if (!ended) {
        o.in_time = false;
        kill(pid, SIGKILL);
        waitpid(pid, &o.status, 0);
      }
    }
    o.printed = read_all(out);
    o.err = read_all(here / "err.txt");
    fs::remove_all(here);
    return o;
  }

  fs::path dir_;
  std::string expected_;
};

TEST_F(QuitSignal, EveryEndLeavesThePrintedBytesEachOnce) {
  // One run to its end first: left alone, it prints the whole file and ends well.
  outcome whole_run = run(runs, 0, {0, expected_.size(), 0});
  ASSERT_TRUE(whole_run.in_time) << "a run took more than " << patience_ms << " ms";
  ASSERT_TRUE(WIFEXITED(whole_run.status) && WEXITSTATUS(whole_run.status) == 0) << whole_run.err;
  ASSERT_TRUE(whole_run.printed == expected_) << whole_run.printed.size() << " bytes";

  std::vector<outcome> outcomes(runs);
  std::atomic<int> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < at_once; w++) {
    workers.emplace_back([&, w] {
      std::mt19937 random(static_cast<unsigned>(1234 + w));
      const int signals[] = {SIGTERM, SIGINT, SIGHUP};
      for (int n; (n = next++) < runs;) {
        int sig = signals[random() % 3];
        // A quarter as it starts (its start takes longest under a sanitizer), half while it
        // prints, a quarter as it ends.
        moment at;
        switch (n % 4) {
          case 0:
            at.after_ms = static_cast<int>(random() % 400);
            break;
          case 3:
            at.printed = expected_.size();
            break;
          default:
            at.printed = 1 + random() % (expected_.size() - 1);
            at.later = static_cast<int>(random() % 1000);
            break;
        }
        outcomes[n] = run(n, sig, at);
      }
    });
  }
  for (auto& t : workers) t.join();

  int whole = 0, cut = 0;
  for (int n = 0; n < runs; n++) {
    const outcome& o = outcomes[n];
    SCOPED_TRACE("run " + std::to_string(n) + ", signal " + std::to_string(o.signal_sent));
    ASSERT_TRUE(o.in_time) << "a run took more than " << patience_ms << " ms";
    bool ended_by_it = WIFSIGNALED(o.status) && WTERMSIG(o.status) == o.signal_sent;
    bool finished = WIFEXITED(o.status) && WEXITSTATUS(o.status) == 0;
    ASSERT_TRUE(ended_by_it || finished) << "status " << o.status << ": " << o.err;
    ASSERT_LE(o.printed.size(), expected_.size());
    ASSERT_TRUE(expected_.compare(0, o.printed.size(), o.printed) == 0)
        << o.printed.size() << " bytes printed that are not the file's first ones (a run written"
        << " twice?)";
    if (finished) {
      ASSERT_EQ(o.printed.size(), expected_.size()) << "the script ended early";
    }
    EXPECT_EQ(o.err.find("could not be delivered"), std::string::npos) << o.err;
    if (o.printed.size() == expected_.size()) {
      whole++;
    } else if (!o.printed.empty()) {
      cut++;
    }
  }
  // The signals fell while it printed, not only before or after.
  EXPECT_GT(cut, runs / 4) << whole << " runs printed everything";
}

}  // namespace
