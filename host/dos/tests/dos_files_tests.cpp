// Files through their handles: open, read, seek, close and delete, registers and carry.
#include <functional>
#include <optional>

#include "host/dos/tests/dos_fixture.h"

namespace {

namespace fs = std::filesystem;
using dos_test::DosDrive;
using dos_test::read_file;
using dos_test::write_file;

// Exercises the file functions of interrupt 21h on a real directory tree that also holds links,
// some leading outside the drive, and a fifo. Each test loads registers, calls the host and checks
// AX and the carry, then often the files on disk as well. The helpers here cover calls by handle;
// open(), call_with_name() and contents() serve those that start from a path, and contents() gives
// either the file's text or "error" with its number. The later tests change files, names and
// drives between two opens to show that nothing remembered from the first one answers wrongly.
class DosFiles : public DosDrive {
 protected:
  // DS stays 0 here, so this suits only functions that take no buffer or name.
  cpu_regs call(uint8_t ah, uint8_t al, uint16_t bx, uint16_t cx = 0, uint16_t dx = 0) {
    cpu_regs r{};
    r.ax = reg_make(ah, al);
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    host->handle(r);
    return r;
  }
  // The buffer is mapped with exactly room bytes and DX stays 0, so the read begins at its first
  // byte. Count and room are separate so that a test can ask for more than fits. The mapping ends
  // before returning, as the buffer belongs to the caller.
  cpu_regs read(uint16_t handle, uint16_t count, void* buffer, uint32_t room) {
    cpu_regs r{};
    r.ax = reg_make(0x3F, 0);
    r.bx = handle;
    r.cx = count;
    r.ds = far_map(buffer, room);
    host->handle(r);
    far_unmap(r.ds);
    return r;
  }
  std::string read_text(uint16_t handle, uint16_t count) {
    char buffer[256] = {};
    cpu_regs r = read(handle, count, buffer, sizeof buffer);
    EXPECT_FALSE(r.flags & cpu_carry);
    // AX is the number of bytes read, so the text is cut there and not at a zero byte.
    return std::string(buffer, r.ax);
  }
  // The offset travels as CX:DX and the new pointer returns as DX:AX, high word first. An offset
  // of -4 is 0xFFFFFFFC, so CX = 0xFFFF and DX = 0xFFFC.
  uint32_t seek(uint16_t handle, uint8_t method, uint32_t offset) {
    cpu_regs r = call(0x42, method, handle, static_cast<uint16_t>(offset >> 16),
                      static_cast<uint16_t>(offset));
    EXPECT_FALSE(r.flags & cpu_carry);
    return (static_cast<uint32_t>(r.dx) << 16) | r.ax;
  }
  // A failed open is reported but does not stop the test; what comes back is then the error code,
  // not a handle.
  uint16_t open_ok(const std::string& name) {
    cpu_regs r = open(name);
    EXPECT_FALSE(r.flags & cpu_carry) << name << ": error " << r.ax;
    return r.ax;
  }
};

TEST_F(DosFiles, OpenGivesTheLowestFreeHandleFromFiveAndRunsOut) {
  std::vector<uint16_t> handles;
  for (int i = dos_first_file_handle; i < dos_handle_count; i++) {
    handles.push_back(open_ok("C:\\README.TXT"));
    EXPECT_EQ(handles.back(), i);
  }
  cpu_regs full = open("C:\\README.TXT");
  EXPECT_TRUE(full.flags & cpu_carry);
  EXPECT_EQ(full.ax, dos_too_many_open_files);
  // With the table full, 7 becomes the one free handle, so the next open has to return it. The
  // read through it must then give the new file's text and nothing of README.TXT.
  cpu_regs closed = call(0x3E, 0, 7);
  EXPECT_FALSE(closed.flags & cpu_carry);
  EXPECT_EQ(open_ok("C:\\docs\\letter.txt"), 7);
  EXPECT_EQ(read_text(7, 100), "dear sir");
}

TEST_F(DosFiles, OpenTakesReadingOnly) {
  struct mode_case {
    uint8_t al;
    uint16_t error;  // 0 when it opens
  };
  // clang-format off
  const mode_case cases[] = {
    {0x00, 0},                        // read
    {0x40, 0}, {0x20, 0}, {0x80, 0},  // sharing and inheritance bits ride along
    {0x01, dos_access_denied},       // write
    {0x02, dos_access_denied},       // read and write
    {0x42, dos_access_denied},
    {0x03, dos_invalid_access_code}, {0x07, dos_invalid_access_code},
  };
  // clang-format on
  for (const auto& k : cases) {
    SCOPED_TRACE(int(k.al));
    cpu_regs r = open("C:\\README.TXT", k.al);
    EXPECT_EQ(bool(r.flags & cpu_carry), k.error != 0);
    if (k.error != 0) {
      EXPECT_EQ(r.ax, k.error);
    } else {
      EXPECT_EQ(r.ax, dos_first_file_handle);
      // Closed again so that the next row that opens gets the first handle too.
      call(0x3E, 0, r.ax);
    }
  }
  EXPECT_EQ(open("C:\\missing.txt", 1).ax, dos_file_not_found) << "missing comes first";
  EXPECT_EQ(dos_test::read_file(root / "README.TXT"), "hello, world");
}

// A name is answered by what it leads to before the access code and the handles are weighed:
// one that leads nowhere, or outside the drive, is a missing file whatever else is asked.
TEST_F(DosFiles, WhatANameLeadsToIsAnsweredFirst) {
  // A row may be wrong in two ways at once, and the error tells which check came first. Writing to
  // missing.txt gives dos_file_not_found, not dos_access_denied, so the name is looked up before
  // writing is refused; access code 3 on a missing directory is refused before either.
  struct first_case {
    const char* path;
    uint8_t al;
    uint16_t error;
  };
  // clang-format off
  const first_case cases[] = {
    {"C:\\missing.txt",  0x01, dos_file_not_found},
    {"C:\\outlink",      0x01, dos_file_not_found},
    {"C:\\OUTLINK",      0x02, dos_file_not_found},
    {"C:\\abslink",      0x02, dos_file_not_found},
    {"C:\\outdir\\x",    0x01, dos_path_not_found},
    {"C:\\fifo",         0x01, dos_access_denied},
    {"C:\\readme.txt",   0x01, dos_access_denied},
    {"C:\\nodir\\x",     0x03, dos_invalid_access_code},  // the access code comes first
  };
  // clang-format on
  for (const auto& k : cases) {
    cpu_regs r = open(k.path, k.al);
    EXPECT_TRUE(r.flags & cpu_carry) << k.path;
    EXPECT_EQ(r.ax, k.error) << k.path;
  }
  // With every handle taken.
  for (int i = dos_first_file_handle; i < dos_handle_count; i++) open_ok("C:\\README.TXT");
  // clang-format off
  const first_case when_full[] = {
    {"C:\\readme.txt",   0x00, dos_too_many_open_files},
    {"C:\\fifo",         0x00, dos_too_many_open_files},
    {"C:\\missing.txt",  0x00, dos_file_not_found},
    {"C:\\nodir\\x",     0x00, dos_path_not_found},
    {"C:\\outlink",      0x00, dos_file_not_found},
    {"C:\\INLINK",       0x00, dos_too_many_open_files},
    {"C:\\README.TXT",   0x01, dos_access_denied},
  };
  // clang-format on
  for (const auto& k : when_full) {
    // The full table is weighed last: a missing name keeps its own error and a request to write is
    // still denied, while names that could otherwise go on, INLINK among them, get
    // dos_too_many_open_files.
    cpu_regs r = open(k.path, k.al);
    EXPECT_TRUE(r.flags & cpu_carry) << k.path;
    EXPECT_EQ(r.ax, k.error) << k.path;
  }
}

TEST_F(DosFiles, OpenSetsOnlyAxAndTheCarry) {
  std::string name = "C:\\README.TXT";
  cpu_regs r{};
  r.ax = reg_make(0x3D, 0);
  r.bx = 0x1111;
  r.cx = 0x2222;
  r.si = 0x3333;
  r.di = 0x4444;
  r.es = 0x5555;
  // The extra byte maps the zero that ends the name, which the host needs to find its end.
  r.ds = far_map(name.data(), static_cast<uint32_t>(name.size() + 1));
  r.dx = 0;
  // The carry goes in set, so that success has to clear it, together with another bit that must
  // survive.
  r.flags = cpu_carry | 0x0200;
  cpu_regs before = r;
  host->handle(r);
  // Unmapped through the copy, so that the right segment is released even if the call had changed
  // DS.
  far_unmap(before.ds);
  EXPECT_EQ(r.ax, dos_first_file_handle);
  EXPECT_EQ(r.flags, 0x0200) << "carry cleared, other flags kept";
  EXPECT_EQ(r.bx, before.bx);
  EXPECT_EQ(r.cx, before.cx);
  EXPECT_EQ(r.dx, before.dx);
  EXPECT_EQ(r.si, before.si);
  EXPECT_EQ(r.di, before.di);
  EXPECT_EQ(r.es, before.es);
  EXPECT_EQ(r.ds, before.ds);
}

TEST_F(DosFiles, BadHandlesAreRefused) {
  uint16_t h = open_ok("C:\\README.TXT");
  // Closing h makes it a number that was good a moment ago, which the list below tries among those
  // that were not opened here.
  ASSERT_FALSE(call(0x3E, 0, h).flags & cpu_carry);
  char buffer[8];
  for (uint16_t bad :
       {uint16_t{0}, uint16_t{1}, uint16_t{4}, h, uint16_t{19}, uint16_t{20}, uint16_t{0xFFFF}}) {
    SCOPED_TRACE(bad);
    cpu_regs c = call(0x3E, 0, bad);
    EXPECT_TRUE(c.flags & cpu_carry);
    EXPECT_EQ(c.ax, dos_invalid_handle);
    cpu_regs r = read(bad, 8, buffer, sizeof buffer);
    EXPECT_TRUE(r.flags & cpu_carry);
    EXPECT_EQ(r.ax, dos_invalid_handle);
    cpu_regs s = call(0x42, 0, bad);
    EXPECT_TRUE(s.flags & cpu_carry);
    EXPECT_EQ(s.ax, dos_invalid_handle);
  }
}

TEST_F(DosFiles, ReadsInPiecesAndGivesZeroAtTheEnd) {
  uint16_t h = open_ok("C:\\README.TXT");
  EXPECT_EQ(read_text(h, 5), "hello");
  // A count of zero succeeds and leaves the pointer at 5, as the next read shows.
  EXPECT_EQ(read_text(h, 0), "");
  EXPECT_EQ(read_text(h, 100), ", world");
  EXPECT_EQ(read_text(h, 100), "");
  EXPECT_EQ(read_text(h, 100), "");
}

TEST_F(DosFiles, ReadStopsAtTheEndOfTheBuffer) {
  uint16_t h = open_ok("C:\\README.TXT");
  char buffer[6] = {};
  // Asks for 65535 bytes where only 4 are mapped. The array is two bytes longer and zeroed, so a
  // byte written past the mapping would show up in the string compared below.
  cpu_regs r = read(h, 0xFFFF, buffer, 4);
  EXPECT_FALSE(r.flags & cpu_carry);
  EXPECT_EQ(r.ax, 4);
  EXPECT_EQ(std::string(buffer), "hell");
  EXPECT_EQ(read_text(h, 3), "o, ") << "the pointer moved by what was read";
  cpu_regs unmapped{};
  unmapped.ax = reg_make(0x3F, 0);
  unmapped.bx = h;
  unmapped.cx = 10;
  // No buffer is mapped at segment 0, so the read fails with an error instead of returning zero
  // bytes, which would look like the end of the file.
  unmapped.ds = 0;
  host->handle(unmapped);
  EXPECT_TRUE(unmapped.flags & cpu_carry);
  EXPECT_EQ(unmapped.ax, dos_access_denied);
}

TEST_F(DosFiles, SeeksFromTheStartTheCurrentPointerAndTheEnd) {
  uint16_t h = open_ok("C:\\README.TXT");  // 12 bytes
  EXPECT_EQ(seek(h, 0, 7), 7u);
  EXPECT_EQ(read_text(h, 3), "wor");
  EXPECT_EQ(seek(h, 1, 0), 10u);
  // The three bases in turn: after reading "wor" from 7 the pointer is at 10, and 10 - 4 = 6 is
  // the space; from the end, 12 - 5 = 7 is the "w" of "world".
  EXPECT_EQ(seek(h, 1, static_cast<uint32_t>(-4)), 6u);
  EXPECT_EQ(read_text(h, 1), " ");
  EXPECT_EQ(seek(h, 2, static_cast<uint32_t>(-5)), 7u);
  EXPECT_EQ(read_text(h, 100), "world");
  EXPECT_EQ(seek(h, 2, 0), 12u);
  // Past the end: the pointer goes there and reads give nothing.
  EXPECT_EQ(seek(h, 0, 1000), 1000u);
  EXPECT_EQ(read_text(h, 10), "");
  // The two halves differ, so high and low words swapped on the way in or out would be noticed.
  EXPECT_EQ(seek(h, 0, 0x12345678), 0x12345678u);
  EXPECT_EQ(read_text(h, 10), "");
  // Before the start wraps, as the 32-bit pointer does; reading there gives nothing.
  EXPECT_EQ(seek(h, 0, 2), 2u);
  // 2 - 3 is -1, which is 0xFFFFFFFF as an unsigned 32-bit pointer.
  EXPECT_EQ(seek(h, 1, static_cast<uint32_t>(-3)), 0xFFFFFFFFu);
  EXPECT_EQ(read_text(h, 10), "");
  EXPECT_EQ(seek(h, 0, 0), 0u);
  EXPECT_EQ(read_text(h, 5), "hello");
  for (uint8_t method : {3, 4, 0x80, 0xFF}) {
    cpu_regs r = call(0x42, method, h, 0, 1);
    EXPECT_TRUE(r.flags & cpu_carry);
    EXPECT_EQ(r.ax, dos_invalid_function) << int(method);
  }
  EXPECT_EQ(read_text(h, 100), ", world") << "a refused seek leaves the pointer";
}

TEST_F(DosFiles, DeleteRemovesPlainFilesInsideOnly) {
  // The rows run in order on one tree, so an earlier deletion counts for the later ones: the
  // second row finds nothing because the first has removed the file under another spelling. A link
  // is judged by where it leads: to a directory it is denied, out of the drive it is missing.
  struct delete_case {
    const char* path;
    uint16_t error;  // 0 when it goes
  };
  // clang-format off
  const delete_case cases[] = {
    {"C:\\docs\\sub\\DEEP.TXT",            0},
    {"C:\\docs\\sub\\deep.txt",            dos_file_not_found},  // gone already
    {"C:\\docs",                           dos_access_denied},
    {"C:\\dirlink",                        dos_access_denied},
    {"C:\\",                               dos_access_denied},
    {"C:\\fifo",                           dos_access_denied},
    {"C:\\outlink",                        dos_file_not_found},
    {"C:\\outdir\\secret.txt",             dos_path_not_found},
    {"..\\outside\\secret.txt",            dos_path_not_found},
    {"C:\\abslink",                        dos_file_not_found},
    {"C:\\*.*",                            dos_file_not_found},
    {"Q:\\README.TXT",                     dos_path_not_found},
    {"C:\\inlink",                         0},  // the link goes, its file stays
  };
  // clang-format on
  for (const auto& k : cases) {
    cpu_regs r = call_with_name(0x41, 0, k.path);
    EXPECT_EQ(bool(r.flags & cpu_carry), k.error != 0) << k.path;
    if (k.error != 0) {
      EXPECT_EQ(r.ax, k.error) << k.path;
    }
  }
  EXPECT_FALSE(fs::exists(root / "docs" / "sub" / "deep.txt"));
  // Asks about the link itself; exists() would follow it and answer for its target.
  EXPECT_FALSE(fs::is_symlink(root / "inlink"));
  EXPECT_EQ(dos_test::read_file(root / "docs" / "Letter.txt"), "dear sir");
  EXPECT_EQ(dos_test::read_file(top / "outside" / "secret.txt"), "secret");
  // A refused deletion must leave the link in place too, not only the file it points to.
  EXPECT_TRUE(fs::is_symlink(root / "outlink"));
  EXPECT_TRUE(fs::is_directory(root / "docs"));
  EXPECT_TRUE(fs::exists(root / "README.TXT"));
}

TEST_F(DosFiles, AnOpenFileCanBeDeletedAndReadOn) {
  uint16_t h = open_ok("C:\\README.TXT");
  EXPECT_FALSE(call_with_name(0x41, 0, "C:\\README.TXT").flags & cpu_carry);
  // Linux keeps the data of an unlinked file until its last descriptor closes, so the handle reads
  // on while the name is already gone.
  EXPECT_EQ(read_text(h, 100), "hello, world");
  EXPECT_EQ(contents("C:\\README.TXT"), "error 2");
}

// A deletion asked for while printer 0 still holds bytes waits for them: it is answered as
// done, and the file goes once the mark is reached, unless its name has been given to
// another file meanwhile; at exit what is still held is kept, and standard error says so.
TEST_F(DosFiles, ADeletionHeldForThePrinterWaitsForItsMark) {
  std::optional<uint64_t> hold;
  // The function captures hold by reference, so each deletion is stamped with the value hold has
  // at that moment: 100 for A.TXT, 200 for the other two. An empty value means there is nothing to
  // wait for.
  host->set_delete_hold([&] { return hold; });
  write_file(root / "A.TXT", "a");
  write_file(root / "B.TXT", "b");
  write_file(root / "C.TXT", "c");

  hold = 100;
  EXPECT_FALSE(call_with_name(0x41, 0, "C:\\A.TXT").flags & cpu_carry);
  hold = 200;
  EXPECT_FALSE(call_with_name(0x41, 0, "C:\\b.txt").flags & cpu_carry);
  EXPECT_FALSE(call_with_name(0x41, 0, "C:\\C.TXT").flags & cpu_carry);
  // Clearing the hold affects new deletions only; the three already waiting keep their marks.
  hold.reset();
  EXPECT_EQ(call_with_name(0x41, 0, "C:\\NONE.TXT").ax, dos_file_not_found)
      << "a missing file is refused at once, held or not";
  EXPECT_TRUE(fs::exists(root / "A.TXT"));
  EXPECT_TRUE(host->deletions_held());
  EXPECT_EQ(host->first_held_mark(), 100u);

  // 99 falls one short of A.TXT's mark; 100 reaches it, so a mark equal to the position releases.
  host->release_deletions(99);
  EXPECT_TRUE(fs::exists(root / "A.TXT"));
  host->release_deletions(100);
  EXPECT_FALSE(fs::exists(root / "A.TXT"));
  EXPECT_TRUE(fs::exists(root / "B.TXT"));
  EXPECT_EQ(host->first_held_mark(), 200u);

  // B.TXT's name now belongs to another file: that one stays.
  fs::remove(root / "B.TXT");
  write_file(root / "B.TXT", "another");
  testing::internal::CaptureStderr();
  // 150 is below the remaining mark of 200, so both files are still waiting when
  // keep_held_deletions() gives them up and reports them.
  host->release_deletions(150);
  host->keep_held_deletions();
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_file(root / "B.TXT"), "another");
  EXPECT_TRUE(fs::exists(root / "C.TXT")) << "kept at exit";
  // The messages carry the names as the program wrote them, hence b.txt in lower case.
  EXPECT_EQ(said,
            "desktrio: C:\\b.txt is kept, not deleted: printer 0 had not delivered all of it "
            "when desktrio ended\n"
            "desktrio: C:\\C.TXT is kept, not deleted: printer 0 had not delivered all of it "
            "when desktrio ended\n");
  EXPECT_FALSE(host->deletions_held());
  // The list was emptied above, so even a position far past 200 must delete nothing.
  host->release_deletions(1000);
  EXPECT_EQ(read_file(root / "B.TXT"), "another");

  // Without a hold a deletion is done at once.
  EXPECT_FALSE(call_with_name(0x41, 0, "C:\\C.TXT").flags & cpu_carry);
  EXPECT_FALSE(fs::exists(root / "C.TXT"));
}

TEST_F(DosFiles, AFileGrowingBetweenReadsIsReadOn) {
  uint16_t h = open_ok("C:\\README.TXT");
  EXPECT_EQ(read_text(h, 100), "hello, world");
  // The first read left the pointer at 12, the old end. Having met the end once must not stick:
  // the next read picks up from byte 12 of the longer text.
  write_file(root / "README.TXT", "hello, world and more");
  EXPECT_EQ(read_text(h, 100), " and more");
}

// The spooler opens, reads and closes its file again for every block. Whatever happens to
// the file or the names leading to it between two of those, the next open finds what the
// name leads to then, as a first open would.
TEST_F(DosFiles, AFileOpenedAgainIsWhatItsNameLeadsToNow) {
  // One row: change runs between two openings of name, and expected is what contents() must give
  // afterwards, as text or as an error. The rows share one tree and run in order; the last two
  // need the directory "old" that an earlier row leaves behind.
  struct reopen_case {
    const char* what;
    std::string name;
    std::function<void()> change;
    std::string expected;
  };
  auto d = [this](const std::string& rel) { return root / rel; };
  const reopen_case cases[] = {
      {"nothing changed", "C:\\README.TXT", [] {}, "hello, world"},
      {"rewritten in place", "C:\\README.TXT", [&] { write_file(d("README.TXT"), "rewritten"); },
       "rewritten"},
      {"another file renamed over it", "C:\\README.TXT",
       [&] {
         write_file(d("NEW.TXT"), "the new one");
         // The name is the same but the file is a different one, so a descriptor kept from the
         // first open would still give the old text.
         fs::rename(d("NEW.TXT"), d("README.TXT"));
       },
       "the new one"},
      {"a link pointed elsewhere", "C:\\inlink",
       [&] {
         fs::remove(d("inlink"));
         fs::create_symlink("docs/sub/deep.txt", d("inlink"));
       },
       "deep"},
      {"a link pointed outside", "C:\\dirlink\\sub\\deep.txt",
       [&] {
         fs::remove(d("dirlink"));
         fs::create_directories(top / "outside" / "sub");
         // The file really exists outside, so the error can come only from the drive's confinement
         // and not from a missing name.
         write_file(top / "outside" / "sub" / "deep.txt", "secret too");
         fs::create_symlink("../outside", d("dirlink"));
       },
       "error 3"},
      {"deleted", "C:\\README.TXT", [&] { fs::remove(d("README.TXT")); }, "error 2"},
      {"its directory replaced", "C:\\docs\\Letter.txt",
       [&] {
         fs::rename(d("docs"), d("old"));
         fs::create_directories(d("docs"));
         write_file(d("docs/Letter.txt"), "another letter");
       },
       "another letter"},
      {"a name in its own case beside it", "C:\\old\\LETTER.TXT",
       [&] { write_file(d("old/LETTER.TXT"), "exactly so"); }, "exactly so"},
      {"a directory in its own case beside it", "C:\\OLD\\LETTER.TXT",
       [&] {
         // Until now OLD was answered by "old" without regard to case; once the exact name exists
         // it has to win.
         fs::create_directories(d("OLD"));
         write_file(d("OLD/LETTER.TXT"), "in OLD");
       },
       "in OLD"},
  };
  for (const reopen_case& c : cases) {
    SCOPED_TRACE(c.what);
    // The name must open before the change, or the row would prove nothing about opening it again.
    // rfind() from position 0 gives 0 only for text that begins with "error".
    EXPECT_NE(contents(c.name).rfind("error", 0), 0u);
    c.change();
    EXPECT_EQ(contents(c.name), c.expected);
    // The second look covers what the host may have kept from the open just above.
    EXPECT_EQ(contents(c.name), c.expected) << "and once more";
  }
}

TEST_F(DosFiles, AFileOpenedAgainFollowsTheDrivesAsTheyAreNow) {
  fs::create_directories(top / "d");
  write_file(top / "d" / "README.TXT", "on drive D");
  std::string error;
  ASSERT_TRUE(host->add_drive('D', (top / "d").string(), &error)) << error;
  EXPECT_EQ(contents("\\README.TXT"), "hello, world");
  ASSERT_TRUE(host->set_current_drive('D'));
  // The path is spelled exactly as before and only the current drive differs, so the text of a
  // path is not enough to recognise a file by.
  EXPECT_EQ(contents("\\README.TXT"), "on drive D");
  // Adding D again replaces its directory while it stays the current drive; the new one has no
  // README.TXT, and the file read from the old one must not answer for it.
  ASSERT_TRUE(host->add_drive('D', (top / "outside").string(), &error)) << error;
  EXPECT_EQ(contents("\\README.TXT"), "error 2");
}

// A file deleted through the OS after it was read and closed does not stay held open.
TEST_F(DosFiles, ADeletedFileIsNotHeldOpen) {
  EXPECT_EQ(contents("C:\\README.TXT"), "hello, world");
  EXPECT_FALSE(call_with_name(0x41, 0, "C:\\README.TXT").flags & cpu_carry);
  // Each link here names a file this process has open. A deleted file still shows its old path,
  // with a note appended, so searching for the name would find a descriptor left behind.
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    // The error code form returns an empty path instead of throwing when an entry cannot be read.
    fs::path target = fs::read_symlink(e.path(), ec);
    EXPECT_EQ(target.string().find("README.TXT"), std::string::npos) << target;
  }
}

}  // namespace
