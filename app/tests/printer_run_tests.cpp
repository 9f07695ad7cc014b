// desktrio choosing printer 0 at start-up and sharing a printer file: the printer given once
// is remembered, a configuration it cannot use is said in one line and ignored, and two
// desktrios printing to one file print their jobs one after the other.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/tests/desktrio_run.h"
#include "spooler/tests/expand_tabs.h"

namespace {

TEST_F(Desktrio, TheFileGivenOnceIsRememberedAndABadConfigurationIsIgnored) {
  const std::string conf = (dir_ / "config/desktrio/desktrio.conf").string();
  const std::string kept = (dir_ / "kept.out").string();
  const std::string memo = expand_tabs(read_file(dir_ / "MEMO.TXT")) + "\f";
  printer_option_ = "--printer file:kept.out";
  run_result r = run("print MEMO.TXT\ndrain\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(read_file(conf),
            "# desktrio's settings, kept by desktrio: key = value\nprinter = file:" + kept + "\n");
  printer_option_ = "";
  r = run("print MEMO.TXT\ndrain\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("printer 0 prints to the file " + kept + " (appended); ready\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(read_file(dir_ / "kept.out"), memo + memo);

  const std::string state_file = (dir_ / "state/desktrio/printer.out").string();
  struct bad_case {
    const char* text;  // null: a directory where the file would be
    std::string said;
  };
  const bad_case cases[] = {
      {"printer: file:/tmp/x\n", conf + ":1: not a line of key = value; the file is ignored"},
      {"printer = cups:A\nsize = 3\n", conf + ":2: unknown key 'size'; the file is ignored"},
      {nullptr, conf + ": not a plain file; the file is ignored"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.said);
    std::filesystem::remove_all(conf);
    if (k.text != nullptr) {
      write_file(conf, k.text);
    } else {
      std::filesystem::create_directories(conf);
    }
    r = run("print MEMO.TXT\ndrain\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("desktrio: " + k.said + "\n"), 0u) << r.err;
    EXPECT_EQ(r.err.find("desktrio: ", 1), r.err.find("desktrio: printer 0 prints to the file " +
                                                      state_file + " (appended); ready\n"))
        << "one line, then the start-up line: " << r.err;
    if (k.text != nullptr) {
      EXPECT_EQ(read_file(conf), k.text) << "left as it was";
    }
  }
  EXPECT_EQ(read_file(state_file), memo + memo + memo);
}

// A person's desktrio remembers the printer it was given once it runs: one that stops
// before its front end opens (no terminal, no display) has changed nothing.
TEST_F(Desktrio, APrinterGivenToADesktrioThatCouldNotStartIsNotRemembered) {
  const std::string conf = (dir_ / "config/desktrio/desktrio.conf").string();
  run_result r = run_args("--printer file:other.out --ui tty");  // standard input: /dev/null
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_FALSE(std::filesystem::exists(conf)) << read_file(conf);
  printer_option_ = "--printer file:kept.out";
  EXPECT_EQ(run("print MEMO.TXT\ndrain\n").code, 0);
  const std::string kept = "# desktrio's settings, kept by desktrio: key = value\nprinter = file:" +
                           (dir_ / "kept.out").string() + "\n";
  EXPECT_EQ(read_file(conf), kept);
  EXPECT_EQ(run_args("--printer file:other.out --ui tty").code, 2);
  EXPECT_EQ(read_file(conf), kept) << "the printer chosen last stays";
}

// Each desktrio takes its job into its buffer at once; without the file's lock their bytes
// would mix at every buffer's worth. Whichever comes second waits, busy, and then prints.
// Each reads its script from a FIFO, a turn at a time, until it says it printed its whole job:
// how long the first takes depends on the machine, not on a count of turns.
TEST_F(Desktrio, TwoDesktriosOnOnePrinterFilePrintTheirJobsOneAfterTheOther) {
  std::string jobs[2];
  const char* names[2] = {"A.TXT", "B.TXT"};
  const char* outs[2] = {"a.txt", "b.txt"};
  FILE* scripts[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; i++) {
    for (int line = 0; line < 30000; line++)
      jobs[i] += std::string(60, static_cast<char>('a' + i)) + " " + std::to_string(line) + "\r\n";
    write_file(dir_ / names[i], jobs[i]);
    const std::string fifo = (dir_ / (std::string("script") + names[i])).string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    std::string cmd = "(cd '" + dir_.string() + "' && " + environment() +
                      " '" DESKTRIO_BINARY "' --printer file:shared.out --script - < '" + fifo +
                      "' > " + outs[i] + " 2>&1; echo $? > " + outs[i] + ".rc) &";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    scripts[i] = std::fopen(fifo.c_str(), "w");  // once desktrio reads it
    ASSERT_NE(scripts[i], nullptr) << std::strerror(errno);
  }
  // A desktrio that ended early must not end the test with SIGPIPE.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  auto say = [&](int i, const std::string& lines) {
    return std::fputs(lines.c_str(), scripts[i]) >= 0 && std::fflush(scripts[i]) == 0;
  };
  auto shows = [&](int i) {
    std::string said = read_file(dir_ / outs[i]);
    size_t n = 0;
    for (size_t at = said.find("printer "); at != std::string::npos;
         at = said.find("printer ", at + 1))
      n += at == 0 || said[at - 1] == '\n';
    return n;
  };
  const std::string whole = "printer ready bytes=" + std::to_string(jobs[0].size() + 1);
  bool printed[2] = {false, false}, answering = true;
  size_t turns[2] = {0, 0};
  for (int i = 0; i < 2; i++)
    answering = answering && say(i, std::string("print ") + names[i] + "\n");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  while (answering && !(printed[0] && printed[1]) && std::chrono::steady_clock::now() < deadline) {
    // Virtual time ends this one's burst, real time lets the other take the file.
    for (int i = 0; i < 2; i++) {
      if (printed[i]) continue;
      answering = answering && say(i, "drain\nwait 2000\nsleep 300\ndrain\nshow printer\n");
      turns[i]++;
    }
    for (int i = 0; i < 2 && answering; i++) {
      while (!printed[i] && shows(i) < turns[i] && std::chrono::steady_clock::now() < deadline)
        usleep(20000);
      std::string said = read_file(dir_ / outs[i]);
      printed[i] = said.find(whole) != std::string::npos;
    }
  }
  for (FILE* f : scripts) std::fclose(f);  // the scripts end, and so do the desktrios
  for (const char* out : outs) {
    const std::filesystem::path rc = dir_ / (std::string(out) + ".rc");
    while (read_file(rc).empty() &&
           std::chrono::steady_clock::now() < deadline + std::chrono::seconds(60))
      usleep(20000);
    EXPECT_EQ(read_file(rc), "0\n") << out << ": " << read_file(dir_ / out);
  }
  sigaction(SIGPIPE, &before, nullptr);
  for (const char* out : outs) {
    std::string said = read_file(dir_ / out);
    EXPECT_NE(said.find(whole), std::string::npos) << out << ": " << said;
  }
  std::string got = read_file(dir_ / "shared.out");
  std::string a_first = jobs[0] + "\f" + jobs[1] + "\f", b_first = jobs[1] + "\f" + jobs[0] + "\f";
  EXPECT_TRUE(got == a_first || got == b_first) << got.size() << " bytes of " << a_first.size()
                                                << "; the first job ends at " << got.find('\f');
}

// File > Quit with files waiting asks first: Cancel (the default, Return) goes on printing
// them; Quit ends desktrio and names the files it did not print.
TEST_F(Desktrio, QuitWithFilesWaitingAsksAndQuitNamesWhatWasNotPrinted) {
  write_file(dir_ / "TWO.TXT", "two\r\n");
  run_result r =
      run("printer busy\n"
          "print C:\\MEMO.TXT\n"
          "print C:\\TWO.TXT\n"
          "menu Quit\n"
          "key Return\n"
          "show spooler\n"
          "printer ready\n"
          "drain\n"
          "printer busy\n"
          "print C:\\TWO.TXT\n"
          "print C:\\MEMO.TXT\n"
          "menu Quit\n"
          "click dialog Quit\n"
          "show bells\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find("line 0 \" MEMO    .TXT \""), 0u) << "Cancel kept both: " << r.out;
  EXPECT_NE(r.out.find("line 1 \" TWO     .TXT \""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("bells"), std::string::npos) << "the script ended at Quit: " << r.out;
  EXPECT_EQ(printed(), expand_tabs(read_file(dir_ / "MEMO.TXT")) + "\f" + "two\r\n\f")
      << "the later files never printed";
  EXPECT_NE(r.err.find("desktrio: not printed: C:\\TWO.TXT, C:\\MEMO.TXT\n"), std::string::npos)
      << r.err;
}

// SIGTERM quits without asking, in the middle of printing, and names the files it leaves.
TEST_F(Desktrio, SigtermMidPrintNamesTheFilesNotPrinted) {
  write_file(dir_ / "TWO.TXT", "two\r\n");
  write_file(dir_ / "script.txt",
             "printer busy\nprint C:\\MEMO.TXT\nprint C:\\TWO.TXT\nsleep 20000\n");
  std::string cmd = "cd '" + dir_.string() + "' && { " + environment() +
                    " '" DESKTRIO_BINARY
                    "' --printer file:printer.out --script script.txt > out.txt 2> err.txt & "
                    "pid=$!; sleep 1; kill -TERM $pid; wait $pid; echo $? > code.txt; }";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(read_file(dir_ / "code.txt"), "143\n") << "ended by the signal";
  std::string err = read_file(dir_ / "err.txt");
  EXPECT_NE(err.find("desktrio: not printed: C:\\MEMO.TXT, C:\\TWO.TXT\n"), std::string::npos)
      << err;
}

}  // namespace
