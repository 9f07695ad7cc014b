// desktrio's queue journal, end to end: a desktrio killed with files queued, and with bytes
// printer 0 had taken but not delivered, gives them back at the next start after one
// confirmation; "No" and File > Quit forget them; a script without a state directory of its
// own keeps no journal.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/tests/desktrio_run.h"

namespace {

namespace fs = std::filesystem;

class Journal : public Desktrio {
 protected:
  void SetUp() override {
    Desktrio::SetUp();
    write_file(dir_ / "A.TXT", "first\tfile\r\n");
    write_file(dir_ / "B.TXT", "second file\r\n");
    // A raw file (no form feed in it, none after it): printer 0 holds its bytes until it has
    // been idle a while, which never comes while a script's time stands still.
    write_file(dir_ / "PIC.XOL", std::string(3000, 'p'));
  }
  fs::path journal() const { return dir_ / "state" / "desktrio" / "queue"; }

  // Starts desktrio on the script in the background, as run() would.
  pid_t start(const std::string& script) {
    write_file(dir_ / "script1.txt", script);
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(127);
      setenv("XDG_RUNTIME_DIR", (dir_ / "rt").c_str(), 1);
      setenv("XDG_STATE_HOME", (dir_ / "state").c_str(), 1);
      if (!freopen("/dev/null", "r", stdin) || !freopen("out1.txt", "w", stdout) ||
          !freopen("err1.txt", "w", stderr))
        _exit(127);
      execl(DESKTRIO_BINARY, DESKTRIO_BINARY, "--script", "script1.txt", "--printer",
            "file:printer.out", static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  // The journal once it says what is expected, or what it said after ten seconds.
  std::string journal_when(const std::string& expected) {
    std::string text;
    for (int i = 0; i < 1000; i++) {
      text = read_file(journal());
      if (text == expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return text;
  }
  void kill_hard(pid_t pid) {
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
  }
  // desktrio killed with three files queued behind a busy printer, and a raw file whose
  // bytes printer 0 had taken but not delivered.
  void leave_a_queue() {
    pid_t pid = start(
        "print C:\\PIC.XOL\n"
        "drain\n"
        "printer busy\n"
        "print C:\\A.TXT copies 2\n"
        "print C:\\B.TXT delete\n"
        "print C:\\MEMO.TXT\n"
        "sleep 60000\n");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(journal_when(left_journal), left_journal) << read_file(dir_ / "err1.txt");
    kill_hard(pid);
    EXPECT_EQ(printed(), "") << "the raw file's bytes were still in printer 0's buffer";
  }
  const std::string left_journal =
      "desktrio queue 1\n"
      "1 0 C:\\PIC.XOL\n"
      "2 0 C:\\A.TXT\n"
      "1 1 C:\\B.TXT\n"
      "1 0 C:\\MEMO.TXT\n";
  const std::string empty_journal = "desktrio queue 1\n";
};

TEST_F(Journal, AKilledDesktriosQueueIsPrintedAgainOnceConfirmed) {
  leave_a_queue();
  run_result r =
      run("# the alert: Return is its default button, Yes\n"
          "key Return\n"
          "drain\n"
          "show spooler\n");
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string a = "first   file\r\n", b = "second file\r\n",
                    memo = "hello   world\r\nline two\r\n";
  EXPECT_EQ(printed(), std::string(3000, 'p') + a + a + "\f" + b + "\f" + memo + "\f");
  EXPECT_EQ(r.out.rfind("line 0 \"\" -\n", 0), 0u) << "the queue is empty:\n" << r.out;
  EXPECT_FALSE(fs::exists(dir_ / "B.TXT")) << "deleted once printed, as asked";
  EXPECT_EQ(read_file(journal()), empty_journal) << "all of it delivered at exit";

  // Nothing is left to offer: the next start asks nothing, and Return goes to the desktop.
  r = run("menu Calculator\ntype 7\nshow calc\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "calc display=\"7\" memory=off\n");
}

TEST_F(Journal, NoForgetsTheQueueAndSoDoesFileQuit) {
  leave_a_queue();
  run_result r = run("click dialog No\nshow spooler\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("line 0 \"\" -\n", 0), 0u) << "nothing queued:\n" << r.out;
  EXPECT_EQ(printed(), "");
  EXPECT_EQ(read_file(journal()), empty_journal);

  // The end of a script is no quit the user chose: what is queued stays in the journal.
  r = run("printer busy\nprint C:\\MEMO.TXT\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(read_file(journal()), "desktrio queue 1\n1 0 C:\\MEMO.TXT\n");
  // File > Quit, confirmed, is: the queue, and what was being queued again, are forgotten.
  r = run("key Return\nprinter busy\nmenu Quit\nclick dialog Quit\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(read_file(journal()), empty_journal);
  EXPECT_EQ(printed(), "");
}

// A journal may list more files than the queue holds (a full queue and a file whose bytes
// printer 0 still held): those waiting for room are still to print, so the quit question
// counts them and the end names them.
TEST_F(Journal, FilesWaitingForRoomInTheQueueAreCountedAndNamed) {
  std::string text = "desktrio queue 1\n", names;
  for (int i = 1; i <= 14; i++) {
    std::string name = "F" + std::to_string(i) + ".TXT";
    write_file(dir_ / name, "file\r\n");
    text += "1 0 C:\\" + name + "\n";
    names += (i > 1 ? ", C:\\" : "C:\\") + name;
  }
  fs::create_directories(journal().parent_path());
  write_file(journal(), text);
  run_result r = run("key Return\nprinter busy\nmenu Quit\nshow dialog\nclick dialog Cancel\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("dialog \"14 files are still waiting to print.\" -\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.err.find("desktrio: not printed: " + names + "\n"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(journal()), text) << "the end of a script keeps them all";
  // Quit, confirmed, forgets them all, and says so of each.
  r = run("key Return\nprinter busy\nmenu Quit\nclick dialog Quit\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("desktrio: not printed: " + names + "\n"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(journal()), empty_journal);
}

TEST_F(Journal, AScriptWithoutAStateDirectoryOfItsOwnKeepsNone) {
  fs::create_directory(dir_ / "home");
  write_file(dir_ / "script.txt", "printer busy\nprint C:\\MEMO.TXT\nshow printer\n");
  std::string cmd = "cd '" + dir_.string() + "' && env -u XDG_STATE_HOME HOME='" +
                    (dir_ / "home").string() +
                    "' '" DESKTRIO_BINARY
                    "' --script script.txt --printer file:printer.out < /dev/null > out.txt "
                    "2> err.txt";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file(dir_ / "err.txt");
  EXPECT_EQ(read_file(dir_ / "out.txt").rfind("printer busy bytes=0 ", 0), 0u);
  EXPECT_FALSE(fs::exists(dir_ / "home" / ".local" / "state" / "desktrio" / "queue"));
}

}  // namespace
