// Names on disk in UTF-8 as DOS shows them, and found again by the names DOS shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos_fixture.h"
#include "host/dos/dos_names.h"

namespace {

using namespace dos_test;

TEST(DosNames, Utf8NamesInCodePage437) {
  // clang-format off
  struct { const char* on_disk; const char* shown; } cases[] = {
    {"MEMO.TXT",                 "MEMO.TXT"},
    {"\xC3\xBCn\xC2\xBB.txt",    "\x81n\xAF.txt"},  // ü n » .txt
    {"\xC3\x89t\xC3\xA9",        "\x90t\x82"},      // Été
    {"\xE2\x96\x91",             "\xB0"},           // a light shade, 0xB0 in the code page
    {"\xE6\x97\xA5.txt",         "?.txt"},          // a character the code page lacks
    {"\xF0\x9F\x98\x80x",        "?x"},             // one outside the basic plane
    {"a\xFF" "b",                "a?b"},            // a byte that is not UTF-8
    {"\xC3",                     "?"},              // a sequence cut short
    {"\xC0\xAF",                 "??"},             // an overlong '/'
    {"\xED\xA0\x80",             "???"},            // a surrogate
  };
  // clang-format on
  for (auto c : cases) EXPECT_EQ(dos_cp437_name(c.on_disk), c.shown) << c.on_disk;
}

TEST_F(DosDrive, AUtf8NameListsInCodePage437AndOpensByThatName) {
  write_file(root / "docs" / "\xC3\xBCn\xC2\xBB.txt", "umlaut");
  write_file(root / "docs" / "\xE6\x97\xA5.txt", "sun");
  std::vector<dos_dir_entry> entries;
  ASSERT_EQ(host->list_dir("C:\\DOCS", &entries), 0);
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"?.txt", "Letter.txt", "sub", "\x81n\xAF.txt"}));
  EXPECT_EQ(host->dos_to_linux("C:\\DOCS\\\x81N\xAF.TXT"),
            (root / "docs" / "\xC3\xBCn\xC2\xBB.txt").string());
  // '?' is no character of a DOS name: the name it stands for cannot be reached by it.
  EXPECT_FALSE(host->dos_to_linux("C:\\DOCS\\?.txt").has_value());
}

}  // namespace
