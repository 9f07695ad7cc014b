// The command line: what each good one chooses, and what a bad one is told.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "app/options.h"

namespace {

// Each test here goes through this helper, which runs the parser in-process on a list of
// arguments, or reads the environment directly for the default printer path. It puts the program
// name in front, as argv[0], so the tables list only what a user would type. The list is taken by
// value, so the insertion leaves the caller's table alone. The array has no null entry after the
// last argument: only the count passed says where it ends.
bool parse(std::vector<const char*> args, app_options& o, std::string& error) {
  args.insert(args.begin(), "desktrio");
  return app_parse_options(static_cast<int>(args.size()), args.data(), o, error);
}

// One app_options serves every call, so a successful parse must start again from the defaults. The
// checks depend on it: printer_given is true after a call with --printer and false after the next
// one without it.
TEST(Options, GoodCommandLines) {
  app_options o;
  std::string error;
  ASSERT_TRUE(parse({}, o, error)) << error;
  EXPECT_EQ(o.ui, app_ui::automatic);
  EXPECT_FALSE(o.mono);
  EXPECT_EQ(o.scale, 0) << "the window's scale fits the display unless asked for";
  EXPECT_TRUE(o.drives.empty());
  EXPECT_EQ(o.printer_kind, "file");
  EXPECT_EQ(o.printer_path, "");
  EXPECT_FALSE(o.printer_given) << "printer 0 is chosen at start-up";
  EXPECT_EQ(o.printer_doc_format, printer_format::automatic);

  ASSERT_TRUE(parse({"--ui", "headless", "--script", "-", "--mono"}, o, error)) << error;
  EXPECT_EQ(o.ui, app_ui::headless);
  EXPECT_EQ(o.script, "-");
  EXPECT_TRUE(o.mono);

  // No --ui here, and the call before chose headless too: the check means something only because
  // each parse starts from the defaults.
  ASSERT_TRUE(parse({"--script=run.txt"}, o, error)) << error;
  EXPECT_EQ(o.ui, app_ui::headless) << "a script chooses the headless front end";
  EXPECT_EQ(o.script, "run.txt");

  // In "--drive=C=/srv/dos" the first '=' ends the option's name and the second parts the letter
  // from the directory. A small letter is made a capital, and the drives keep the order of the
  // command line, so D comes before C.
  ASSERT_TRUE(parse({"--drive", "d=/tmp", "--drive=C=/srv/dos", "--ui=sdl"}, o, error)) << error;
  ASSERT_EQ(o.drives.size(), 2u);
  EXPECT_EQ(o.drives[0].letter, 'D');
  EXPECT_EQ(o.drives[0].dir, "/tmp");
  EXPECT_EQ(o.drives[1].letter, 'C');
  EXPECT_EQ(o.drives[1].dir, "/srv/dos");
  EXPECT_EQ(o.ui, app_ui::sdl);

  ASSERT_TRUE(parse({"--printer", "device:/dev/usb/lp0", "--ui", "tty"}, o, error)) << error;
  EXPECT_EQ(o.printer_kind, "device");
  EXPECT_EQ(o.printer_path, "/dev/usb/lp0");
  // The path is kept as typed: a relative one is not made absolute by the parser.
  ASSERT_TRUE(parse({"--printer=file:out/p.txt"}, o, error)) << error;
  EXPECT_EQ(o.printer_kind, "file");
  EXPECT_EQ(o.printer_path, "out/p.txt");

  // The last parse had no --printer-idle, so this is the default.
  EXPECT_EQ(o.printer_idle_us, printer_cups_default_idle_us);
  // Seconds may have a fraction and are stored as whole microseconds: 2.5 becomes 2500000.
  ASSERT_TRUE(parse({"--printer", "cups:Office", "--printer-idle", "2.5"}, o, error)) << error;
  EXPECT_EQ(o.printer_kind, "cups");
  EXPECT_EQ(o.printer_path, "Office");
  EXPECT_EQ(o.printer_idle_us, 2500000);
  EXPECT_EQ(app_printer_name(o), "cups:Office");
  // A bare "cups" is good and leaves the path empty, and the name then has no colon; "cups:" with
  // nothing after it is among the bad lines below.
  ASSERT_TRUE(parse({"--printer=cups", "--printer-idle=30"}, o, error)) << error;
  EXPECT_EQ(o.printer_kind, "cups");
  EXPECT_EQ(o.printer_path, "");
  EXPECT_EQ(o.printer_idle_us, 30000000);
  EXPECT_EQ(app_printer_name(o), "cups") << "the default destination";
  ASSERT_TRUE(parse({"--printer", "device:/dev/usb/lp0"}, o, error)) << error;
  EXPECT_EQ(app_printer_name(o), "device:/dev/usb/lp0");
  EXPECT_TRUE(o.printer_given);
  ASSERT_TRUE(parse({"--printer-format", "text"}, o, error)) << error;
  EXPECT_EQ(o.printer_doc_format, printer_format::text);
  EXPECT_FALSE(o.printer_given);
  ASSERT_TRUE(parse({"--printer-format=raw"}, o, error)) << error;
  EXPECT_EQ(o.printer_doc_format, printer_format::raw);
  ASSERT_TRUE(parse({"--printer-format", "auto"}, o, error)) << error;
  EXPECT_EQ(o.printer_doc_format, printer_format::automatic);

  ASSERT_TRUE(parse({"--scale", "3"}, o, error)) << error;
  EXPECT_EQ(o.scale, 3);
  ASSERT_TRUE(parse({"--scale=1", "--ui", "sdl"}, o, error)) << error;
  EXPECT_EQ(o.scale, 1);

  // --help does not end the parsing: an unknown option after it still makes the whole line fail.
  ASSERT_TRUE(parse({"--help", "--bogus-after-help-is-still-an-error"}, o, error) == false);
  ASSERT_TRUE(parse({"--version"}, o, error));
  EXPECT_TRUE(o.version);
  ASSERT_TRUE(parse({"-h"}, o, error));
  EXPECT_TRUE(o.help);
}

TEST(Options, BadCommandLinesSayWhy) {
  struct bad_case {
    // What follows the program name. It is never empty, since the failure messages print args[0].
    std::vector<const char*> args;
    // A part of the message, not all of it: the check is a substring search, so the text around it
    // may change.
    const char* says;
  };
  // clang-format off
  const std::vector<bad_case> cases = {
    {{"--colour"},                         "unknown option '--colour'"},
    {{"headless"},                         "unknown option 'headless'"},
    {{"--ui"},                             "--ui needs a value"},
    {{"--ui", "x11"},                      "--ui takes headless, sdl or tty"},
    {{"--ui", "headless"},                 "needs --script"},
    {{"--ui", "sdl", "--script", "a"},     "--script is for the headless"},
    {{"--script"},                         "--script needs a value"},
    {{"--script="},                        "--script needs a file"},
    {{"--mono=yes"},                       "--mono takes no value"},
    {{"--drive", "C"},                     "--drive takes X=DIR"},
    {{"--drive", "C:/tmp"},                "--drive takes X=DIR"},
    {{"--drive", "1=/tmp"},                "not a drive letter"},
    {{"--drive", "c=/a", "--drive", "C=/b"}, "given twice"},
    {{"--printer", "/tmp/out"},            "--printer takes file:PATH, device:PATH, cups or cups:QUEUE"},
    {{"--printer", "lp:x"},                "--printer takes file:PATH, device:PATH, cups or cups:QUEUE"},
    {{"--printer", "file:"},               "--printer takes"},
    {{"--printer", "cups:"},               "--printer takes"},
    {{"--printer", "cups:Front Desk"},     "--printer: the CUPS queue name 'Front Desk' may not hold"},
    {{"--printer", "cups:Desk/"},          "--printer: the CUPS instance name is empty"},
    {{"--printer-idle"},                   "--printer-idle needs a value"},
    {{"--printer-idle", "0"},              "--printer-idle takes seconds"},
    {{"--printer-idle=soon"},              "--printer-idle takes seconds"},
    {{"--printer-format", "pdf"},          "--printer-format takes auto, text or raw, not 'pdf'"},
    {{"--printer-format"},                 "--printer-format needs a value"},
    {{"--scale", "0"},                     "--scale takes a whole number from 1 to 8"},
    {{"--scale", "9"},                     "--scale takes a whole number"},
    {{"--scale", "2x"},                    "--scale takes a whole number"},
    {{"--scale"},                          "--scale needs a value"},
  };
  // clang-format on
  for (const auto& k : cases) {
    // Fresh for each case, so a message left by an earlier one cannot satisfy the search.
    app_options o;
    std::string error;
    EXPECT_FALSE(parse(k.args, o, error)) << k.args[0];
    EXPECT_NE(error.find(k.says), std::string::npos) << k.args[0] << " said: " << error;
  }
}

TEST(Options, TheDefaultPrinterFileLivesInTheUsersStateDirectory) {
  // Null means unset, which is not the same as set to empty: these pointers remember which it was.
  const char* old_state = std::getenv("XDG_STATE_HOME");
  const char* old_home = std::getenv("HOME");
  // Copied before the first setenv, which may invalidate what getenv returned. From here on the
  // pointers are only compared with null.
  std::string keep_state = old_state ? old_state : "", keep_home = old_home ? old_home : "";
  // Both are set, to show that XDG_STATE_HOME wins over HOME.
  setenv("XDG_STATE_HOME", "/x/state", 1);
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(app_default_printer_path(), "/x/state/desktrio/printer.out");
  setenv("XDG_STATE_HOME", "relative", 1);  // not absolute: ignored, as the XDG rules say
  EXPECT_EQ(app_default_printer_path(), "/home/u/.local/state/desktrio/printer.out");
  unsetenv("XDG_STATE_HOME");
  unsetenv("HOME");
  // With neither variable there is no state directory, so the path is a plain file name, relative
  // to the working directory.
  EXPECT_EQ(app_default_printer_path(), "desktrio-printer.out");
  // Default options have the kind "file" and an empty path, and the name fills in the default
  // path. This must run while both variables are unset.
  EXPECT_EQ(app_printer_name(app_options{}), "file:desktrio-printer.out") << "filled in";
  // Both are unset by now, so a variable that was unset at the start needs nothing. The checks
  // above are EXPECTs, which do not return on failure, so the environment is put back even then.
  if (old_state) setenv("XDG_STATE_HOME", keep_state.c_str(), 1);
  if (old_home) setenv("HOME", keep_home.c_str(), 1);
  EXPECT_NE(app_usage().find("--printer file:PATH"), std::string::npos);
  EXPECT_NE(app_usage().find("--printer cups:QUEUE"), std::string::npos);
  EXPECT_NE(app_usage().find("--printer-idle S"), std::string::npos);
}

}  // namespace
