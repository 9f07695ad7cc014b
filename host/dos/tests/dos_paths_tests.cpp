// DOS paths: translation, case, and confinement to the drive's root.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "host/dos/tests/dos_fixture.h"

namespace {

namespace fs = std::filesystem;
using dos_test::DosDrive;
using dos_test::write_file;

TEST_F(DosDrive, PathsOpenWhatTheyNameAndNothingOutside) {
  struct path_case {
    const char* path;
    const char* got;  // the contents, or the error of the open
  };
  // clang-format off
  const path_case cases[] = {
    {"C:\\README.TXT",                      "hello, world"},
    {"readme.txt",                          "hello, world"},   // current drive, any case
    {"\\ReadMe.Txt",                        "hello, world"},
    {"C:README.TXT",                        "hello, world"},   // drive-relative is the root
    {"c:/docs/letter.TXT",                  "dear sir"},       // forward slashes too
    {"C:\\\\docs\\\\LETTER.TXT",            "dear sir"},       // doubled separators
    {"C:\\DOCS\\SUB\\..\\.\\LETTER.TXT",    "dear sir"},
    {"C:\\DOCS\\SUB\\DEEP.TXT",             "deep"},
    {"C:\\inlink",                          "dear sir"},       // a link that stays inside
    {"C:\\DIRLINK\\SUB\\DEEP.TXT",          "deep"},
    {"C:\\nothing.txt",                     "error 2"},
    {"C:\\nodir\\file.txt",                 "error 3"},
    {"C:\\README.TXT\\x",                   "error 3"},        // a file is no directory
    {"C:\\README.TXT\\..\\docs\\letter.txt", "error 3"},      // nor a way up
    {"",                                    "error 2"},
    {"C:\\..",                              "error 3"},        // no way above the root
    {"..\\outside\\secret.txt",             "error 3"},
    {"C:\\DOCS\\..\\..\\outside\\secret.txt", "error 3"},
    {"C:\\docs\\sub\\..\\..\\..\\drive\\README.TXT", "error 3"},
    {"C:\\outlink",                         "error 2"},        // refused like a missing file
    {"C:\\outdir\\secret.txt",              "error 3"},        // like a missing directory
    {"C:\\abslink",                         "error 2"},        // absolute links are refused
    {"/etc/passwd",                         "error 3"},        // read inside the drive
    {"\\tmp",                               "error 2"},
    {"Q:\\README.TXT",                      "error 3"},        // no such drive
    {"1:\\README.TXT",                      "error 3"},
    {"C:\\*.TXT",                           "error 2"},        // no wildcards
    {"C:\\READ?E.TXT",                      "error 2"},
    {"C:\\a:b",                             "error 2"},
    {"C:\\tab\there",                       "error 2"},
    {"C:\\docs",                            "error 5"},        // directories are not read
    {"C:\\docs\\",                          "error 5"},
    {"C:\\",                                "error 5"},
    {"C:",                                  "error 5"},
    {"C:\\fifo",                            "error 5"},        // nor pipes (they would hang)
  };
  // clang-format on
  for (const auto& k : cases) {
    EXPECT_EQ(contents(k.path), k.got) << k.path;
  }
  EXPECT_EQ(dos_test::read_file(top / "outside" / "secret.txt"), "secret");
}

// A name written as it is on disk is opened at once, one in another case is looked for in
// the directories: both answer alike, for what opens and for every refusal.
TEST_F(DosDrive, NamesAsOnDiskAndInAnotherCaseAnswerAlike) {
  fs::create_symlink("fifo", root / "fifolink");
  fs::create_symlink("docs/sub", root / "sublink");
  fs::create_symlink("missing.txt", root / "dangling");
  fs::create_symlink("docs/../../outside/secret.txt", root / "roundabout");
  fs::create_symlink("inlink", root / "twice");
  struct case_pair {
    const char* as_on_disk;
    const char* other_case;
    const char* got;  // the contents, or the error of the open
  };
  // clang-format off
  const case_pair cases[] = {
    {"C:\\README.TXT",                "c:\\readme.txt",                "hello, world"},
    {"C:\\docs\\Letter.txt",          "C:\\DOCS\\letter.txt",          "dear sir"},
    {"C:\\docs\\sub\\deep.txt",       "C:\\docs\\SUB\\deep.txt",       "deep"},
    {"C:\\inlink",                    "C:\\INLINK",                    "dear sir"},
    {"C:\\twice",                     "C:\\TWICE",                     "dear sir"},  // link to a link
    {"C:\\sublink\\deep.txt",         "C:\\SUBLINK\\DEEP.TXT",         "deep"},
    {"C:\\outlink",                   "C:\\OUTLINK",                   "error 2"},
    {"C:\\roundabout",                "C:\\ROUNDABOUT",                "error 2"},
    {"C:\\abslink",                   "C:\\AbsLink",                   "error 2"},
    {"C:\\dangling",                  "C:\\DANGLING",                  "error 2"},
    {"C:\\outdir\\secret.txt",        "C:\\OUTDIR\\secret.txt",        "error 3"},
    {"C:\\missing.txt",               "C:\\MISSING.TXT",               "error 2"},
    {"C:\\fifo",                      "C:\\FIFO",                      "error 5"},
    {"C:\\fifolink",                  "C:\\FifoLink",                  "error 5"},
    {"C:\\docs",                      "C:\\DOCS",                      "error 5"},
    {"C:\\sublink",                   "C:\\SUBLINK",                   "error 5"},
    {"C:\\README.TXT\\x",             "C:\\readme.txt\\x",             "error 3"},
    // '..' goes up by the names written, never by where a link on disk leads, and a name
    // before it must be there.
    {"C:\\sublink\\..\\README.TXT",   "C:\\SUBLINK\\..\\readme.txt",   "hello, world"},
    {"C:\\sublink\\..\\Letter.txt",   "C:\\SUBLINK\\..\\LETTER.TXT",   "error 2"},
    {"C:\\nodir\\..\\README.TXT",     "C:\\NODIR\\..\\readme.txt",     "error 3"},
    {"C:\\docs\\..\\..\\README.TXT",  "C:\\DOCS\\..\\..\\README.TXT",  "error 3"},
    // Errors come in the order of the names: a missing directory before a bad name.
    {"C:\\nodir\\*.txt",              "C:\\NODIR\\*.TXT",              "error 3"},
    {"C:\\docs\\*.txt",               "C:\\DOCS\\*.TXT",               "error 2"},
  };
  // clang-format on
  for (const auto& k : cases) {
    EXPECT_EQ(contents(k.as_on_disk), k.got) << k.as_on_disk;
    EXPECT_EQ(contents(k.other_case), k.got) << k.other_case;
  }
}

// What is not a plain file is never opened for reading at all, whatever case names it: a
// device could block or act on being opened. (inotify hears every open but a look.)
TEST_F(DosDrive, OnlyPlainFilesAreEverOpenedForReading) {
  fs::create_symlink("fifo", root / "fifolink");
  bool device = mknod((root / "null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, root.c_str(), IN_OPEN), 0);
  std::vector<std::string> refused = {"C:\\fifo", "C:\\FIFO", "C:\\fifolink", "C:\\FIFOLINK"};
  if (device) {
    refused.push_back("C:\\null");
    refused.push_back("C:\\NULL");
  }
  for (const auto& name : refused) EXPECT_EQ(contents(name), "error 5") << name;
  EXPECT_EQ(contents("C:\\README.TXT"), "hello, world");
  std::set<std::string> opened;
  alignas(inotify_event) char buffer[8192];
  ssize_t got;
  while ((got = ::read(watch, buffer, sizeof buffer)) > 0) {
    for (ssize_t at = 0; at < got;) {
      auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      if (e->len > 0) opened.insert(e->name);
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  ::close(watch);
  EXPECT_TRUE(opened.count("README.TXT")) << "the watch hears the opens";
  EXPECT_FALSE(opened.count("fifo"));
  EXPECT_FALSE(opened.count("null"));
  if (!device) GTEST_SKIP() << "no device node could be made here; the pipe was checked";
}

// Paths made at random from the pieces that lead outside: whatever opens is a file of the
// drive, and nothing outside is ever read or deleted.
TEST_F(DosDrive, RandomPathsNeverLeaveTheDrive) {
  const char* pieces[] = {
      "..",      ".",          "\\",      "/",        "C:",    "c:",   "D:",      "outside",
      "OUTSIDE", "secret.txt", "outlink", "outdir",   "drive", "docs", "dirlink", "README.TXT",
      "inlink",  "abslink",    "sub",     "deep.txt", "*",     "fifo", "\\..\\",  ""};
  const std::set<std::string> inside = {"hello, world", "dear sir", "deep"};
  std::mt19937 random(2026);
  for (int i = 0; i < 3000; i++) {
    std::string path;
    int count = 1 + static_cast<int>(random() % 8);
    for (int k = 0; k < count; k++) path += pieces[random() % std::size(pieces)];
    std::string got = contents(path);
    if (got.rfind("error ", 0) != 0) {
      EXPECT_TRUE(inside.count(got)) << path << " read " << got;
    }
    if (i % 3 == 0) call_with_name(0x41, 0, path);
    ASSERT_EQ(dos_test::read_file(top / "outside" / "secret.txt"), "secret") << path;
  }
}

TEST_F(DosDrive, OverlongNamesAreRefused) {
  write_file(root / std::string(200, 'a'), "long");
  EXPECT_EQ(contents("C:\\" + std::string(200, 'A')), "long") << "long names are fine";
  // A path is at most 255 bytes, whatever is on disk.
  write_file(root / std::string(252, 'b'), "fits");
  write_file(root / std::string(253, 'b'), "too long");
  EXPECT_EQ(contents("C:\\" + std::string(252, 'b')), "fits");
  EXPECT_EQ(contents("C:\\" + std::string(253, 'b')), "error 3");
  EXPECT_EQ(contents("C:\\" + std::string(252, 'c')), "error 2");
  std::string deep = "C:";
  while (deep.size() <= dos_path_max) deep += "\\docs\\..";
  deep += "\\README.TXT";
  EXPECT_EQ(contents(deep), "error 3");
}

TEST_F(DosDrive, ANameIsReadOnlyAsFarAsItWasHandedOver) {
  char unterminated[4] = {'R', 'E', 'A', 'D'};
  cpu_regs r{};
  r.ax = reg_make(0x3D, 0);
  r.ds = far_map(unterminated, sizeof unterminated);
  host->handle(r);
  far_unmap(r.ds);
  EXPECT_TRUE(r.flags & cpu_carry);
  EXPECT_EQ(r.ax, dos_path_not_found);
  // An offset past the end of the block, and a segment that was never mapped.
  char name[] = "README.TXT";
  r = {};
  r.ax = reg_make(0x3D, 0);
  r.ds = far_map(name, sizeof name);
  r.dx = sizeof name + 1;
  host->handle(r);
  far_unmap(r.ds);
  EXPECT_EQ(r.ax, dos_path_not_found);
  for (uint16_t ds : {uint16_t{0}, uint16_t{63}, uint16_t{64}, uint16_t{0xFFFF}}) {
    r = {};
    r.ax = reg_make(0x41, 0);
    r.ds = ds;
    host->handle(r);
    EXPECT_TRUE(r.flags & cpu_carry);
    EXPECT_EQ(r.ax, dos_path_not_found);
  }
}

TEST_F(DosDrive, CaseFindsTheExactNameFirst) {
  write_file(root / "Mixed.txt", "lower");
  write_file(root / "MIXED.TXT", "upper");
  EXPECT_EQ(contents("C:\\Mixed.txt"), "lower");
  EXPECT_EQ(contents("C:\\MIXED.TXT"), "upper");
  EXPECT_EQ(contents("C:\\mixed.txt"), "upper") << "first in byte order";
}

TEST_F(DosDrive, OtherDrivesAndTheCurrentDrive) {
  std::string error;
  EXPECT_FALSE(host->add_drive('1', root.string(), &error));
  EXPECT_NE(error.find("drive letter"), std::string::npos) << error;
  EXPECT_FALSE(host->add_drive('D', (top / "missing").string(), &error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
  EXPECT_FALSE(host->add_drive('D', (root / "README.TXT").string(), &error));
  EXPECT_FALSE(host->set_current_drive('D'));

  ASSERT_TRUE(host->add_drive('d', (root / "docs").string(), &error)) << error;
  EXPECT_EQ(contents("D:\\letter.txt"), "dear sir");
  EXPECT_EQ(contents("D:\\..\\README.TXT"), "error 3") << "D: has its own root";
  EXPECT_EQ(contents("letter.txt"), "error 2") << "C: is still current";
  EXPECT_TRUE(host->set_current_drive('D'));
  EXPECT_EQ(host->current_drive(), 3);
  EXPECT_EQ(contents("letter.txt"), "dear sir");
  EXPECT_EQ(contents("C:\\README.TXT"), "hello, world");
}

TEST_F(DosDrive, TheDefaultDriveIsTheCurrentDirectory) {
  fs::path before = fs::current_path();
  fs::current_path(root / "docs");
  virtual_clock c;
  dos_host fresh(c);
  fs::current_path(before);
  EXPECT_TRUE(fresh.has_drive('C'));
  EXPECT_EQ(fresh.current_drive(), 2);
  EXPECT_EQ(fresh.dos_to_linux("C:\\LETTER.TXT"), (root / "docs" / "Letter.txt").string());
}

TEST_F(DosDrive, ListsWhatAPathCanReach) {
  std::vector<dos_dir_entry> entries;
  ASSERT_EQ(host->list_dir("C:\\", &entries), 0);
  std::string seen;
  for (const auto& e : entries) {
    seen += e.name + (e.is_dir ? "/" : "") + "(" + std::to_string(e.size) + ") ";
  }
  // Links out, absolute links and the pipe are left out; the names are as on disk.
  EXPECT_EQ(seen, "dirlink/(0) docs/(0) inlink(8) README.TXT(12) ");
  ASSERT_EQ(host->list_dir("c:/DOCS", &entries), 0);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "Letter.txt");
  EXPECT_EQ(entries[1].name, "sub");
  EXPECT_TRUE(entries[1].is_dir);
  for (const char* refused : {"C:\\..", "C:\\outdir", "Q:\\", "C:\\README.TXT", "C:\\nodir"}) {
    EXPECT_EQ(host->list_dir(refused, &entries), dos_path_not_found) << refused;
    EXPECT_TRUE(entries.empty());
  }
}

TEST_F(DosDrive, LinuxPathsToDosPaths) {
  std::string error;
  ASSERT_TRUE(host->add_drive('E', (root / "docs" / "sub").string(), &error)) << error;
  write_file(root / "back\\slash", "x");
  struct linux_case {
    fs::path on_linux;
    const char* dos;  // "" for none
  };
  const linux_case cases[] = {
      {root, "C:\\"},
      {root / "README.TXT", "C:\\README.TXT"},
      {root / "docs" / "Letter.txt", "C:\\docs\\Letter.txt"},
      {root / "docs" / ".." / "README.TXT", "C:\\README.TXT"},
      {root / "inlink", "C:\\docs\\Letter.txt"},             // the file the link names
      {root / "docs" / "sub" / "deep.txt", "E:\\deep.txt"},  // the drive nearest the file
      {root / "outlink", ""},
      {root / "abslink", "C:\\README.TXT"},  // Linux follows it to a file that is inside
      {top / "outside" / "secret.txt", ""},
      {top, ""},
      {root / "missing.txt", ""},
      {root / "back\\slash", ""},  // no DOS path can name it
  };
  for (const auto& k : cases) {
    std::optional<std::string> dos = host->linux_to_dos(k.on_linux.string());
    EXPECT_EQ(dos.value_or(""), k.dos) << k.on_linux;
  }
  fs::path before = fs::current_path();
  fs::current_path(root / "docs");
  EXPECT_EQ(host->linux_to_dos("Letter.txt").value_or(""), "C:\\docs\\Letter.txt");
  fs::current_path(before);
}

TEST_F(DosDrive, DosPathsToLinuxPaths) {
  EXPECT_EQ(host->dos_to_linux("c:\\DOCS\\letter.txt"), (root / "docs" / "Letter.txt").string());
  EXPECT_EQ(host->dos_to_linux("C:\\"), root.string());
  EXPECT_EQ(host->dos_to_linux("C:\\inlink"), (root / "inlink").string());
  for (const char* refused : {"C:\\outlink", "C:\\outdir\\secret.txt", "..\\outside", "C:\\abslink",
                              "C:\\missing", "Z:\\", ""}) {
    EXPECT_FALSE(host->dos_to_linux(refused).has_value()) << refused;
  }
}

}  // namespace
