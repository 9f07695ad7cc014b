// desktrio's configuration file: what it reads, what it refuses in one line, what it writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/config.h"

namespace {

namespace fs = std::filesystem;

TEST(Config, ALineOfKeyAndValueIsReadAndAnythingElseRefusesTheFile) {
  struct parse_case {
    const char* text;
    const char* printer;  // null: refused
    const char* said;     // the start of the reason, after "FILE:LINE: "
  };
  // clang-format off
  const parse_case cases[] = {
    {"",                                         "",                  nullptr},
    {"# nothing\n\n   \n",                       "",                  nullptr},
    {"printer = cups:Office\n",                  "cups:Office",       nullptr},
    {"  printer=file:/tmp/p.out  \r\n",          "file:/tmp/p.out",   nullptr},
    {"# mine\nprinter = cups\n",                 "cups",              nullptr},
    {"printer = device:/dev/usb/lp0",            "device:/dev/usb/lp0", nullptr},
    {"printer cups:Office\n",                    nullptr, "c.conf:1: not a line of key = value"},
    {"\ncolour = blue\n",                        nullptr, "c.conf:2: unknown key 'colour'"},
    {"printer = cups\nprinter = cups:A\n",       nullptr, "c.conf:2: printer is given twice"},
    {"printer = lp:x\n",                         nullptr, "c.conf:1: printer takes file:PATH"},
    {"printer =\n",                              nullptr, "c.conf:1: printer takes file:PATH"},
    {"printer = cups:Front Desk\n",              nullptr, "c.conf:1: printer: the CUPS queue"},
    // desktrio writes paths whole: a relative one would print wherever desktrio started.
    {"printer = file:p.out\n",                   nullptr, "c.conf:1: printer takes an absolute path, not 'file:p.out'"},
    {"printer = device:./lp0\n",                 nullptr, "c.conf:1: printer takes an absolute path, not 'device:./lp0'"},
  };
  // clang-format on
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    app_config got;
    // Filled beforehand, so that the rows expecting "" prove that the parser clears the old value,
    // both for a file that names no printer and for one it refuses.
    got.printer = "left over";
    std::string error;
    bool ok = app_config_parse(k.text, "c.conf", got, &error);
    EXPECT_EQ(ok, k.printer != nullptr) << error;
    if (ok) {
      EXPECT_EQ(got.printer, k.printer);
    } else {
      EXPECT_EQ(got.printer, "") << "a refused file gives nothing";
      // rfind with position 0 matches only at the very start, so this is a test for a prefix; the
      // rows can leave out the rest of the reason.
      EXPECT_EQ(error.rfind(k.said, 0), 0u) << error;
      EXPECT_NE(error.find("; the file is ignored"), std::string::npos) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
  }
  app_config got;
  std::string error;
  // The length 15 counts the 14 characters of the line and the zero byte after them. Without it
  // the string would end before that byte and be a valid "printer = cups".
  EXPECT_FALSE(app_config_parse(std::string("printer = cups\0", 15), "c.conf", got, &error));
  EXPECT_EQ(error, "c.conf: not a text file; the file is ignored");
}

// Gives each test an empty directory of its own and removes it with all it holds afterwards.
class ConfigFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array rather than a pointer to a literal, because mkdtemp writes the name it chose over
    // the X's.
    char tmpl[] = "/tmp/desktrio-config-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ConfigFiles, WrittenInAFreshDirectoryAndReadBack) {
  // Neither "config" nor "config/desktrio" exists yet, so the first write has to make both levels.
  std::string path = (dir_ / "config/desktrio/desktrio.conf").string();
  app_config got;
  std::string error;
  ASSERT_TRUE(app_config_read(path, got, &error)) << "no file yet is no error";
  EXPECT_EQ(got.printer, "");
  ASSERT_TRUE(app_config_write(path, {"cups:Office"}, &error)) << error;
  struct stat st;
  ASSERT_EQ(stat((dir_ / "config/desktrio").c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries, leaving the permissions: the
  // owner's alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_TRUE(app_config_read(path, got, &error)) << error;
  EXPECT_EQ(got.printer, "cups:Office");
  // The second write meets an existing file and must replace its value; reading both back would
  // show it if the first one stayed.
  ASSERT_TRUE(app_config_write(path, {"file:/tmp/x.prn"}, &error)) << error;
  ASSERT_TRUE(app_config_read(path, got, &error)) << error;
  EXPECT_EQ(got.printer, "file:/tmp/x.prn");
  // The name with ".new" added must not be left behind once a write has succeeded.
  EXPECT_FALSE(fs::exists(path + ".new"));
}

TEST_F(ConfigFiles, AFileThatCannotBeReadIsSaidOnce) {
  app_config got;
  std::string error;
  fs::create_directory(dir_ / "a-directory");
  EXPECT_FALSE(app_config_read((dir_ / "a-directory").string(), got, &error));
  EXPECT_EQ(error, (dir_ / "a-directory").string() + ": not a plain file; the file is ignored");
  // The 70000 bytes are all '#', a single comment line if they were parsed, so only the size can
  // be the ground for refusing them.
  std::ofstream(dir_ / "big.conf") << std::string(70000, '#');
  EXPECT_FALSE(app_config_read((dir_ / "big.conf").string(), got, &error));
  EXPECT_NE(error.find("larger than a configuration can be"), std::string::npos) << error;
  if (geteuid() != 0) {  // root reads whatever the mode says
    std::ofstream(dir_ / "secret.conf") << "printer = cups\n";
    // Mode 0 keeps the file from being opened, but removing it needs rights on the directory only,
    // so TearDown still succeeds.
    chmod((dir_ / "secret.conf").c_str(), 0);
    EXPECT_FALSE(app_config_read((dir_ / "secret.conf").string(), got, &error));
    EXPECT_NE(error.find("cannot read it: Permission denied"), std::string::npos) << error;
  }
  // A directory that cannot be made: a file stands where it would be.
  std::ofstream(dir_ / "blocked") << "";
  // "blocked" is a plain file used here as a parent directory; the check asks only that the reason
  // names it.
  EXPECT_FALSE(app_config_write((dir_ / "blocked/desktrio.conf").string(), {"cups"}, &error));
  EXPECT_NE(error.find("blocked"), std::string::npos) << error;
}

// The environment belongs to the whole process, so the test puts back what it found. Its checks
// are EXPECTs, which carry on after a failure and so still reach the lines that restore it.
TEST(Config, ItsPlaceFollowsTheXdgRulesAndPathsAreRememberedWhole) {
  const char* old_config = std::getenv("XDG_CONFIG_HOME");
  const char* old_home = std::getenv("HOME");
  // Copies are taken because setenv and unsetenv may invalidate what getenv returned; from here on
  // the old pointers only tell whether a variable was set.
  std::string keep_config = old_config ? old_config : "", keep_home = old_home ? old_home : "";
  setenv("XDG_CONFIG_HOME", "/x/config", 1);
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(app_config_path(), "/x/config/desktrio/desktrio.conf");
  // A relative XDG_CONFIG_HOME counts as not set, so the path falls back to .config under HOME.
  setenv("XDG_CONFIG_HOME", "relative", 1);
  EXPECT_EQ(app_config_path(), "/home/u/.config/desktrio/desktrio.conf");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  EXPECT_EQ(app_config_path(), "");
  // Both variables are unset at this point, so one that was missing at the start needs nothing
  // done.
  if (old_config) setenv("XDG_CONFIG_HOME", keep_config.c_str(), 1);
  if (old_home) setenv("HOME", keep_home.c_str(), 1);

  // The parser refuses relative paths, so a printer given as one has to be made absolute before it
  // is kept: "file:./p.prn" becomes the current directory plus "/p.prn", its "./" dropped.
  // Absolute paths and the cups forms, which hold no path, come back unchanged.
  std::string here = fs::current_path().string();
  EXPECT_EQ(app_config_printer_spec("file:out/p.prn"), "file:" + here + "/out/p.prn");
  EXPECT_EQ(app_config_printer_spec("file:./p.prn"), "file:" + here + "/p.prn");
  EXPECT_EQ(app_config_printer_spec("device:/dev/usb/lp0"), "device:/dev/usb/lp0");
  EXPECT_EQ(app_config_printer_spec("file:/abs/p"), "file:/abs/p");
  EXPECT_EQ(app_config_printer_spec("cups:Office"), "cups:Office");
  EXPECT_EQ(app_config_printer_spec("cups"), "cups");
}

}  // namespace
