// desktrio-icon, the tool the build writes the icon's PNG files with: a side it takes gives a
// picture of that size; any other gets a clear answer and status 2, and no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/ui/sdl/tests/ui_process.h"
#include "host/xol/env_png.h"

namespace {

// Runs the built tool as a child process and judges it by exit status, captured output and the
// file left behind. Accepted sides must end with 0, print nothing and give a PNG that reads back
// square at that side; refused sides, then a path that cannot be written, follow in the same
// temporary directory.
TEST(IconTool, WritesTheSidesItTakesAndNamesWhatItRefuses) {
  const std::string dir = ui_temp_dir();
  ASSERT_FALSE(dir.empty());
  const std::string png = dir + "/icon.png";
  for (int side : {32, 64, 128, 1024}) {
    SCOPED_TRACE(side);
    ui_output r = ui_run({DESKTRIO_ICON_BINARY, std::to_string(side), png}, {});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "");
    env_image image;
    ASSERT_TRUE(env_read_png(png, image));
    EXPECT_EQ(image.width, side);
    EXPECT_EQ(image.height, side);
    // Each round must write its own file: a leftover would let the next side read an old picture,
    // and would break the check below that a refusal leaves none.
    std::filesystem::remove(png);
  }
  struct refused {
    std::string side, says;
  };
  const std::string number = "desktrio-icon: the side is a whole number of pixels, not ";
  const std::string multiple = "desktrio-icon: the side is a multiple of 32 from 32 to 1024, not ";
  const refused cases[] = {
      {"", number + "''\n"},
      {"abc", number + "'abc'\n"},
      {"32px", number + "'32px'\n"},
      {" 32", number + "' 32'\n"},
      {"+32", number + "'+32'\n"},
      {"3\x1b[2J", number + "'3\\x1b[2J'\n"},
      {"48", multiple + "'48'\n"},
      {"0", multiple + "'0'\n"},
      {"-32", multiple + "'-32'\n"},
      {"2048", multiple + "'2048'\n"},
      {"99999999999999999999999", multiple + "'99999999999999999999999'\n"},
  };
  for (const refused& c : cases) {
    SCOPED_TRACE(c.side);
    ui_output r = ui_run({DESKTRIO_ICON_BINARY, c.side, png}, {});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, c.says);
    EXPECT_FALSE(std::filesystem::exists(png));
  }
  // The side is good here and only the path fails, so the status is 1, apart from the 2 of a
  // refused side.
  ui_output r = ui_run({DESKTRIO_ICON_BINARY, "32", dir + "/no/such/dir/icon.png"}, {});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("desktrio-icon: cannot write '"), std::string::npos) << r.out;
  std::filesystem::remove_all(dir);
}

}  // namespace
