// The file picker's listing over the DOS drives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/files.h"

namespace {

namespace fs = std::filesystem;

TEST(Files, ListsTheDirectoryTheMaskNamesInsideItsDrive) {
  char tmpl[] = "/tmp/desktrio-files-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  fs::path root = tmpl;
  fs::create_directory(root / "LETTERS");
  fs::create_directory(root / "LETTERS" / "OLD.DIR");
  std::ofstream(root / "LETTERS" / "MEMO.TXT") << "x";
  std::ofstream(root / "LETTERS" / "PLAN.DOC") << "x";

  virtual_clock clock;
  dos_host dos(clock);
  std::string error;
  ASSERT_TRUE(dos.add_drive('C', root.string(), &error)) << error;
  ASSERT_TRUE(dos.add_drive('E', (root / "LETTERS").string(), &error)) << error;
  app_files files(dos);
  // One bit for each drive, with A as bit 0: C gives 4 and E gives 16, so 20 in all.
  EXPECT_EQ(files.drives(), (1u << 2) | (1u << 4));

  std::vector<env_dir_entry> out;
  ASSERT_TRUE(files.list("C:\\LETTERS\\*.TXT", out));
  // The mask selects the directory but does not filter it: PLAN.DOC is listed under *.TXT too, and
  // the subdirectory stands among the files in name order.
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].name, "MEMO.TXT");
  EXPECT_FALSE(out[0].is_dir);
  EXPECT_EQ(out[1].name, "OLD.DIR");
  EXPECT_TRUE(out[1].is_dir);
  EXPECT_EQ(out[2].name, "PLAN.DOC");
  ASSERT_TRUE(files.list("E:\\*.*", out));
  EXPECT_EQ(out.size(), 3u);
  EXPECT_FALSE(files.list("C:\\NOWHERE\\*.*", out));
  // out still held the three entries of the listing before, so a failed list has to empty it.
  EXPECT_TRUE(out.empty());
  // The parent of root is /tmp, which exists, so this refusal does not come from a missing
  // directory.
  EXPECT_FALSE(files.list("C:\\..\\*.*", out)) << "nothing above the drive's root";
  fs::remove_all(root);
}

}  // namespace
