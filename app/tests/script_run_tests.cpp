// desktrio itself, run headless on small scripts: what it prints, what printer 0 gets, how
// it ends, and snapshots of the three panels compared with the images kept beside this file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/tests/desktrio_run.h"
#include "host/xol/env_png.h"

namespace {

TEST_F(Desktrio, OpensTopsMovesAndClosesTheThreeWindows) {
  run_result r =
      run("# the three tools from the desk menu\n"
          "menu Calculator\n"
          "menu   Clock  \n"
          "menu Print Spooler\n"
          "show windows\n"
          "# a click on the clock's title tops it; then it can be dragged\n"
          "click 80 28\n"
          "show windows\n"
          "drag 80 28 480 228\n"
          "show windows\n"
          "# the close box of a window not on top only tops it\n"
          "close calc\n"
          "close calc\n"
          "show windows\n"
          "menu Calculator\n"
          "show windows\n"
          "menu Close Accessories\n"
          "show windows\n"
          "menu Clock\n"
          "show windows\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "window 3 \" Print Spooler \" 16 72 162 309\n"
            "window 2 \" Clock \" 16 20 130 60\n"
            "window 1 \" Calculator \" 240 66 154 229\n"
            // topped
            "window 2 \" Clock \" 16 20 130 60\n"
            "window 3 \" Print Spooler \" 16 72 162 309\n"
            "window 1 \" Calculator \" 240 66 154 229\n"
            // moved by 400, 200 onto the grid
            "window 2 \" Clock \" 416 220 130 60\n"
            "window 3 \" Print Spooler \" 16 72 162 309\n"
            "window 1 \" Calculator \" 240 66 154 229\n"
            // the calculator topped, then closed
            "window 2 \" Clock \" 416 220 130 60\n"
            "window 3 \" Print Spooler \" 16 72 162 309\n"
            // back where it was
            "window 1 \" Calculator \" 240 66 154 229\n"
            "window 2 \" Clock \" 416 220 130 60\n"
            "window 3 \" Print Spooler \" 16 72 162 309\n"
            // all gone; then the clock opens where it was moved to
            "window 1 \" Clock \" 416 220 130 60\n");
}

TEST_F(Desktrio, SnapshotsOfThePanelsInColourAndMonochrome) {
  const std::string script =
      "menu Calculator\n"
      "snapshot calc.png calc\n"
      "close calc\n"
      "menu Clock\n"
      "snapshot clock.png clock\n"
      "close clock\n"
      "menu Print Spooler\n"
      "snapshot spooler.png spooler\n"
      "snapshot desktop.png\n";
  run_result r = run(script);
  ASSERT_EQ(r.code, 0) << r.err;
  expect_image("calc.png", "calc-colour.png");
  expect_image("clock.png", "clock-colour.png");
  expect_image("spooler.png", "spooler-colour.png");
  env_image desk;
  ASSERT_TRUE(env_read_png((dir_ / "desktop.png").string(), desk));
  EXPECT_EQ(desk.width, 640);
  EXPECT_EQ(desk.height, 400);

  r = run(script, "--mono");
  ASSERT_EQ(r.code, 0) << r.err;
  expect_image("calc.png", "calc-mono.png");
  expect_image("clock.png", "clock-mono.png");
  expect_image("spooler.png", "spooler-mono.png");
}

TEST_F(Desktrio, PrintsWhatAnotherApplicationAsksFor) {
  run_result r =
      run("print C:\\MEMO.TXT copies 2\n"
          "drain\n"
          "show printer\n"
          "show spooler\n"
          "printer busy\n"
          "print MEMO.TXT\n"
          "drain\n"
          "show printer\n"
          "printer ready\n"
          "drain\n"
          "show printer\n"
          "wait 1000\n"
          "show printer\n");
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string memo = "hello   world\r\nline two\r\n";
  EXPECT_EQ(printed(), memo + memo + "\f" + memo + "\f");
  std::string lines;
  for (int k = 0; k < 12; k++) lines += "line " + std::to_string(k) + " \"\" -\n";
  EXPECT_EQ(r.out, "printer ready bytes=51 shows=\"Printer: file printer.out - printing\"\n" +
                       lines +
                       "buttons add=enabled delete=disabled\n"
                       "printer busy bytes=51 shows=\"Printer: file printer.out - busy\"\n"
                       "printer ready bytes=77 shows=\"Printer: file printer.out - printing\"\n"
                       "printer ready bytes=77 shows=\"Printer: file printer.out\"\n");
  EXPECT_NE(r.err.find("printer 0 prints to the file"), std::string::npos) << r.err;
}

// File > Keys... shows the tools' keys and the desktop's; OK puts the desktop back as it was.
TEST_F(Desktrio, FileKeysShowsTheKeysOnScreen) {
  run_result r =
      run("snapshot before.png\n"
          "menu Keys...\n"
          "snapshot keys.png\n"
          "click dialog OK\n"
          "snapshot after.png\n");
  EXPECT_EQ(r.code, 0) << r.err;
  expect_image("keys.png", "keys.png");
  EXPECT_EQ(read_file(dir_ / "after.png"), read_file(dir_ / "before.png"));
}

// With the keyboard alone: F10 opens the Clock, the keyboard pointer (F9) clicks its hour
// and two digits set it; then the spooler opened by F10 loses its second entry to a click on
// it and on "Delete Name", and Ctrl+W closes the window in front.
TEST_F(Desktrio, TheClockAndTheSpoolerWorkWithTheKeyboardAlone) {
  std::ofstream(dir_ / "B.TXT") << "two\r\n";
  run_result r =
      run("printer busy\n"
          "print MEMO.TXT\n"
          "print B.TXT\n"
          "key F10\nkey Down\nkey Return\n"
          "# the pointer from the top left corner to the hour, 6 across and 3 down\n"
          "key F9\nkey Right shift\nkey Right\nkey Right\nkey Down\nkey Down\nkey Down\n"
          "key Space\n"
          "type 10\n"
          "key Escape\n"
          "show clock\n"
          "key F10\nkey Down\nkey Down\nkey Return\n"
          "# from the hour on to the spooler's second line, 5 down, then to Delete Name, 4\n"
          "# across and 14 down\n"
          "key F9\nkey Down shift\nkey Down\nkey Space\n"
          "key Right shift\nkey Down shift\nkey Down shift\nkey Down shift\nkey Down\n"
          "key Down\nkey Return\n"
          "key Escape\n"
          "show spooler\n"
          "show windows\n"
          "key 0x1117\n"
          "show windows\n");
  EXPECT_EQ(r.code, 0) << r.err;
  std::string lines = "line 0 \" MEMO    .TXT \" -\n";
  for (int k = 1; k < 12; k++) lines += "line " + std::to_string(k) + " \"\" -\n";
  EXPECT_EQ(r.out,
            "clock hour=\"10\" minute=\"00\" ampm=\"pm\" month=\" 1\" day=\" 1\" year=\"26\" "
            "mode=time alarm=off\n" +
                lines +
                "buttons add=enabled delete=enabled\n"
                "window 2 \" Print Spooler \" 16 72 162 309\n"
                "window 1 \" Clock \" 16 20 130 60\n"
                // Ctrl+W closed the spooler
                "window 1 \" Clock \" 16 20 130 60\n");
}

// Ctrl+C copies the calculator's display as it shows; Ctrl+V types into the tool in front
// what its keys take, at most 64 characters, and nothing into the spooler.
TEST_F(Desktrio, CopiesTheDisplayAndPastesIntoTheToolInFront) {
  run_result r =
      run("menu Calculator\n"
          "type 12.5\\\n"
          "copy\n"
          "show clipboard\n"
          "paste Total: c3*2=\n"
          "show calc\n"
          "paste " +
          std::string(60, '=') +
          "123456789\n"
          "show calc\n"
          "menu Clock\n"
          "click clock 7\n"
          "paste a4b5c\n"
          "show clock\n"
          "menu Print Spooler\n"
          "paste 99+\n"
          "show calc\n"
          "close calc\n"
          "close calc\n"
          "copy\n"
          "show clipboard\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "clipboard \"-12.5\"\n"
            "calc display=\"6\" memory=off\n"
            "calc display=\"1234\" memory=off\n"
            "clock hour=\"12\" minute=\"45\" ampm=\"pm\" month=\" 1\" day=\" 1\" year=\"26\" "
            "mode=time alarm=off\n"
            "calc display=\"1234\" memory=off\n"
            "clipboard \"99+\"\n")
      << "a closed calculator copies nothing";
}

// A negative result copied out pastes back as the same number: a minus before a number at
// the start of the text is its sign; anywhere else, or alone, a minus subtracts.
TEST_F(Desktrio, ANegativeNumberPastesBackAsItWasCopied) {
  struct paste_case {
    const char* text;
    const char* shown;
  };
  const paste_case cases[] = {
      {"  -2*3=", "-6"},
      {"-.5+1=", ".5"},
      {"10-4=", "6"},
  };
  // Ctrl+V (key 0x2F16) types the clipboard as Ctrl+C left it.
  std::string script = "menu Calculator\ntype 12.5*3=\\\ncopy\ntype c\nkey 0x2F16\nshow calc\n";
  std::string want = "calc display=\"-37.5\" memory=off\n";
  for (const paste_case& c : cases) {
    script += std::string("type c\npaste ") + c.text + "\nshow calc\n";
    want += std::string("calc display=\"") + c.shown + "\" memory=off\n";
  }
  script += "type c\npaste -\ntype 7=\nshow calc\n";
  want += "calc display=\"-7\" memory=off\n";
  run_result r = run(script);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, want) << script;
}

// The Clock is set with the keyboard alone: its field keys (Ctrl+E the hour, Ctrl+G the
// minute, Tab am or pm, Ctrl+K the alarm on or off) and Ctrl+C, which with the Clock in front
// is its own key, between the time and the alarm time, and copies nothing. With the
// Calculator in front again Ctrl+C copies its display.
TEST_F(Desktrio, TheClocksAlarmIsSetWithTheKeyboardAlone) {
  run_result r =
      run("menu Calculator\n"
          "type 5\n"
          "menu Clock\n"
          "copy\n"
          "show clock\n"
          "key 0x1205\n"
          "type 07\n"
          "key 0x2207\n"
          "type 30\n"
          "key 0x0F09\n"
          "key 0x250B\n"
          "show clock\n"
          "copy\n"
          "show clock\n"
          "show clipboard\n"
          "menu Calculator\n"
          "copy\n"
          "show clipboard\n");
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string date = "month=\" 1\" day=\" 1\" year=\"26\"";
  EXPECT_EQ(r.out, "clock hour=\"12\" minute=\"00\" ampm=\"am\" " + date +
                       " mode=alarm alarm=off\n"
                       "clock hour=\" 7\" minute=\"30\" ampm=\"pm\" " +
                       date +
                       " mode=alarm alarm=on\n"
                       "clock hour=\"12\" minute=\"00\" ampm=\"pm\" " +
                       date +
                       " mode=time alarm=on\n"
                       "clipboard \"\"\n"
                       "clipboard \"5\"\n");
}

// A name with a blank in it is given in double quotes.
TEST_F(Desktrio, PrintsAQuotedPathWithABlank) {
  write_file(dir_ / "MY MEMO.TXT", "with a blank\n");
  run_result r =
      run("print \"C:\\MY MEMO.TXT\"\n"
          "drain\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(printed(), "with a blank\n\f");
}

// What printer 0 took but had not yet delivered when the script ended (no form feed yet, the
// printer not idle long enough) still reaches the printer's file.
TEST_F(Desktrio, AtTheEndOfTheScriptThePrintersBufferIsDelivered) {
  write_file(dir_ / "BIG.TXT", std::string(300000, 'x'));
  run_result r =
      run("print BIG.TXT\n"
          "wait 5\n"
          "printer busy\n"
          "show printer\n");
  EXPECT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.out.rfind("printer busy bytes=", 0), 0u) << r.out;
  size_t taken = std::stoul(r.out.substr(std::string("printer busy bytes=").size()));
  EXPECT_GT(taken, 0u);
  EXPECT_LT(taken, 300000u) << "the script ended while the file was still printing";
  EXPECT_EQ(printed(), std::string(taken, 'x'));
}

// A file printed with `delete` goes once its bytes reach printer 0's device, not when the
// last of them enters printer 0's buffer. Here the device is a FIFO nobody reads: a first
// file fills it, the second fits in the buffer, and desktrio ends before the device takes
// any of it. The file is kept, and standard error says so, with one count of what was lost.
TEST_F(Desktrio, AFileToDeleteIsKeptWhenItsBytesNeverReachedTheDevice) {
  const std::string fifo = (dir_ / "printer.fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const std::string filler(70000, 'f'), victim(21000, 'v');
  write_file(dir_ / "FILLER.TXT", filler);
  write_file(dir_ / "VICTIM.TXT", victim);
  run_result r =
      run("print C:\\FILLER.TXT\n"
          "print C:\\VICTIM.TXT delete\n"
          "drain\n"
          "show spooler\n",
          "--printer device:printer.fifo");
  std::string got;
  char buf[65536];
  for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;)
    got.append(buf, static_cast<size_t>(n));
  ::close(reader);
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string expected = filler + "\f" + victim + "\f";
  ASSERT_GT(got.size(), 0u);
  ASSERT_LT(got.size(), filler.size());
  EXPECT_EQ(got, expected.substr(0, got.size()));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "VICTIM.TXT"));
  const std::string lost = "desktrio: printer 0: " + std::to_string(expected.size() - got.size()) +
                           " bytes could not be delivered to the device printer.fifo";
  EXPECT_NE(r.err.find(lost), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("could not be delivered"), r.err.rfind("could not be delivered")) << r.err;
  EXPECT_NE(r.err.find("desktrio: C:\\VICTIM.TXT is kept, not deleted: printer 0 had not "
                       "delivered all of it when desktrio ended\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out.rfind("line 0 \"\" -\n", 0), 0u) << "the queue is empty:\n" << r.out;
}

// A file of more than 4 GiB (sparse here) would print only its first 4 GiB and then be
// taken as printed, and deleted: the script stops at the request, and the file stays.
TEST_F(Desktrio, AFileLargerThanTheSpoolerPrintsWholeStopsTheScript) {
  const uint64_t five_gib = uint64_t(5) << 30;
  write_file(dir_ / "HUGE.TXT", "");
  std::filesystem::resize_file(dir_ / "HUGE.TXT", five_gib);
  run_result r =
      run("print C:\\HUGE.TXT delete\n"
          "show spooler\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("script.txt:1: print: C:\\HUGE.TXT holds 5368709120 bytes, more than "
                       "the 4294967296 (4 GiB) the spooler can print"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "") << "nothing after the request ran";
  EXPECT_EQ(printed(), "");
  EXPECT_EQ(std::filesystem::file_size(dir_ / "HUGE.TXT"), five_gib);
}

// While the printer is stuck the accessory spins; the clock still ticks once a minute, and
// the alarm rings its five bells once, not at every pass that reaches the clock.
TEST_F(Desktrio, WhilePrintingTheClockTicksOnceAMinute) {
  std::string big(300000, 'x');
  write_file(dir_ / "BIG.TXT", big);
  run_result r =
      run("menu Clock\n"
          "# the alarm at 12:01 pm, and on\n"
          "click clock 3\n"
          "click clock 5\n"
          "type 12\n"
          "key Tab\n"
          "click clock 7\n"
          "type 01\n"
          "click clock 3\n"
          "click clock 11\n"
          "show clock\n"
          "printer busy\n"
          "print BIG.TXT\n"
          "wait 150000\n"
          "show clock\n"
          "show bells\n"
          "show printer\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "clock hour=\"12\" minute=\"00\" ampm=\"pm\" month=\" 1\" day=\" 1\" year=\"26\" "
            "mode=time alarm=on\n"
            "clock hour=\"12\" minute=\"02\" ampm=\"pm\" month=\" 1\" day=\" 1\" year=\"26\" "
            "mode=time alarm=on\n"
            "bells 5\n"
            "printer busy bytes=0 shows=\"Printer: file printer.out - busy\"\n");
}

// While printing, the timer of 0 has always run out when a key comes, so each key also
// carries the timer event. With the clock's window on top in the alarm's minute, each one
// ticked the clock: half a second's wait, and five bells. Now only the first input after a
// change of the minute ticks it.
TEST_F(Desktrio, KeysWhilePrintingTickTheClockOnceAMinute) {
  run_result r =
      run("menu Clock\n"
          "# the alarm at 12:00 pm, the minute it is, and on\n"
          "click clock 3\n"
          "click clock 5\n"
          "type 12\n"
          "key Tab\n"
          "click clock 7\n"
          "type 00\n"
          "click clock 3\n"
          "click clock 11\n"
          "printer offline\n"
          "print C:\\MEMO.TXT\n"
          "type xxxxxxxxxxxxxxxxxxxx\n"
          "show bells\n"
          "show clock\n"
          "printer ready\n"
          "drain\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "bells 5\n"
            "clock hour=\"12\" minute=\"00\" ampm=\"pm\" month=\" 1\" day=\" 1\" year=\"26\" "
            "mode=time alarm=on\n");
  EXPECT_EQ(printed(), "hello   world\r\nline two\r\n\f");
}

// A script's time moves only in `wait`: keys in the first two seconds of a minute tick the
// clock first, and with the clock's window open each tick waits half a second, but that
// wait no longer moves the script's clock. Four keys once took it to 12:00:02, and the
// `wait` then reached the next minute.
TEST_F(Desktrio, AScriptsTimeMovesOnlyInWait) {
  run_result r =
      run("time 12:00:00\n"
          "menu Clock\n"
          "menu Calculator\n"
          "type 1111\n"
          "wait 59000\n"
          "show clock\n"
          "wait 1000\n"
          "show clock\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "clock hour=\"12\" minute=\"00\" ampm=\"pm\" month=\" 1\" day=\" 1\" year=\"26\" "
            "mode=time alarm=off\n"
            "clock hour=\"12\" minute=\"01\" ampm=\"pm\" month=\" 1\" day=\" 1\" year=\"26\" "
            "mode=time alarm=off\n");
}

TEST_F(Desktrio, SetsTheDateAndTimeAndLetsTimePass) {
  run_result r =
      run("date 1999-03-07\n"
          "time 13:05:30\n"
          "menu Clock\n"
          "show clock\n"
          "wait 30000\n"
          "show clock\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "clock hour=\" 1\" minute=\"05\" ampm=\"pm\" month=\" 3\" day=\" 7\" year=\"99\" "
            "mode=time alarm=off\n"
            "clock hour=\" 1\" minute=\"06\" ampm=\"pm\" month=\" 3\" day=\" 7\" year=\"99\" "
            "mode=time alarm=off\n");
}

TEST_F(Desktrio, ReadsTheScriptFromStandardInput) {
  run_result r = run("menu Calculator\nshow windows\n", "", true);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "window 1 \" Calculator \" 240 66 154 229\n");
}

TEST_F(Desktrio, ABadLineStopsTheRunWithItsNumber) {
  struct bad_case {
    std::string script;
    std::string says;
  };
  const bad_case cases[] = {
      {"show bells\nclik 1 2\nshow bells\n", "script.txt:2: unknown command 'clik'"},
      {"\n# nothing\nmenu Calendar\n", "script.txt:3: no menu has an entry 'Calendar'"},
      {"close calc\n", "script.txt:1: close calc: its window is not open"},
      {"menu Calculator\nclick calc 28\n",
       "script.txt:2: click calc: it has objects 0 to 27, not 28"},
      {"click 640 10\n", "script.txt:1: the point 640 10 is off the screen (640 x 400)"},
      {"date 2100-01-01\n", "script.txt:1: the OS refuses the date 2100-01-01"},
      {"time 24:00:00\n", "script.txt:1: the OS refuses the time 24:00:00"},
      {"snapshot nowhere/x.png\n", "script.txt:1: snapshot: cannot write nowhere/x.png"},
      {"show bells\nsh\x01w\n", "script.txt:2: unknown command 'sh\\x01w'"},
      {"show bells\ntype " + std::string(5000, '1') + "\n",
       "script.txt:2: the line is longer than 4096 bytes"},
      {"menu \x1b[2J\n", "script.txt:1: no menu has an entry '\\x1b[2J'"},
  };
  for (const auto& k : cases) {
    run_result r = run(k.script);
    EXPECT_EQ(r.code, 1) << k.script;
    EXPECT_NE(r.err.find(k.says), std::string::npos) << k.script << " said: " << r.err;
  }
  run_result r = run("show bells\nclik\nshow bells\n");
  EXPECT_EQ(r.out, "bells 0\n") << "the lines before the bad one ran, none after it";
  // A directory is no script.
  r = run_args("--script . --printer file:printer.out");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot read the script .: Is a directory"), std::string::npos) << r.err;
}

TEST_F(Desktrio, ABadCommandLineIsRefusedClearly) {
  struct bad_case {
    std::string args;
    int code;
    std::string says;
  };
  const bad_case cases[] = {
      {"--ui x11", 2, "--ui takes headless, sdl or tty"},
      {"--bogus", 2, "unknown option '--bogus' (try --help)"},
      {"--ui headless", 2, "needs --script"},
      // No display, and standard input is not a terminal: neither front end a person uses
      // can start, and desktrio says so rather than run where nobody can work it.
      {"--ui sdl --printer file:p.out", 2, "there is no display to open a window on"},
      {"--ui tty --printer file:p.out", 2, "needs a terminal on standard input and output"},
      {"--printer file:p.out", 2, "and standard input is not a terminal"},
      {"--script missing.txt", 1, "cannot read the script missing.txt"},
      {"--script - --drive D=/nonexistent/dir", 1, "drive D"},
      {"--script - --printer file:/nonexistent/dir/p.out", 1, "printer"},
  };
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) unsetenv(name);
  for (const auto& k : cases) {
    run_result r = run_args(k.args);
    EXPECT_EQ(r.code, k.code) << k.args;
    EXPECT_NE(r.err.find(k.says), std::string::npos) << k.args << " said: " << r.err;
  }
  run_result r = run_args("--help");
  EXPECT_EQ(r.code, 0);
  for (const char* option :
       {"--ui", "--scale", "--script", "--mono", "--drive", "--printer", "--version"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  r = run_args("--version");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out.rfind("desktrio ", 0), 0u) << r.out;
}

// Without a runtime directory no Wayland display can be reached: SDL does not try one, so
// nothing but desktrio's own lines reaches standard error (libwayland's attempt would say
// "XDG_RUNTIME_DIR is invalid or not set").
TEST_F(Desktrio, WithoutARuntimeDirectoryOnlyDesktrioSpeaksOnStandardError) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) unsetenv(name);
  run_result r = run_command("cd '" + dir_.string() + "' && " + environment() +
                             " env -u XDG_RUNTIME_DIR '" DESKTRIO_BINARY
                             "' --ui sdl --printer file:p.out < /dev/null > out.txt 2> err.txt");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("there is no display to open a window on"), std::string::npos) << r.err;
  std::istringstream lines(r.err);
  for (std::string line; std::getline(lines, line);)
    EXPECT_EQ(line.rfind("desktrio: ", 0), 0u) << "a line not desktrio's: " << line;
}

// A display named where no server answers is named in the answer, not taken for none (SDL
// itself falls back on drivers that show nothing); its bytes are shown as they can be read.
// The run stops there, its --printer not remembered.
TEST_F(Desktrio, ADisplayNamedThatCannotBeOpenedIsNamed) {
  struct display_case {
    const char *x, *wayland;  // null: not set
    std::string args, says;
  };
  const display_case cases[] = {
      {":7391", nullptr, "--ui sdl", "desktrio: cannot open the display :7391\n"},
      {nullptr, "wayland-9", "--ui sdl", "desktrio: cannot open the display wayland-9\n"},
      {":7391", "wayland-9", "--ui sdl",
       "desktrio: cannot open the displays :7391 and wayland-9\n"},
      {":7391\x1b[2J", nullptr, "--ui sdl", "desktrio: cannot open the display :7391\\x1b[2J\n"},
      {":7391", nullptr, "",
       "desktrio: cannot open the display :7391, and standard input is not a terminal"},
  };
  unsetenv("SDL_VIDEODRIVER");
  for (const display_case& k : cases) {
    for (auto [name, value] :
         {std::pair{"DISPLAY", k.x}, std::pair{"WAYLAND_DISPLAY", k.wayland}}) {
      if (value != nullptr) {
        setenv(name, value, 1);
      } else {
        unsetenv(name);
      }
    }
    run_result r = run_args(k.args + " --printer file:p.out");
    EXPECT_EQ(r.code, 2) << k.says;
    EXPECT_NE(r.err.find(k.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("DISPLAY is not set"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "config/desktrio/desktrio.conf"))
        << "a desktrio that did not start remembers no printer";
  }
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) unsetenv(name);
}

}  // namespace
