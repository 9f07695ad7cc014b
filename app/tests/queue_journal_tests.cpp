// The queue journal's file: its lines both ways, a whole journal written and read back, the
// lock that keeps it to one desktrio, files that are not journals, and the writer thread that
// keeps the disk's waits off the loop.
#include "app/queue_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

namespace {

namespace fs = std::filesystem;

class QueueJournal : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/desktrio-journal-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    top_ = tmpl;
    dir_ = (top_ / "state" / "desktrio").string();
  }
  void TearDown() override { fs::remove_all(top_); }
  void put(const std::string& text) { std::ofstream(fs::path(dir_) / "queue") << text; }

  fs::path top_;
  std::string dir_;
};

TEST(QueueJournalLines, EntriesGoBothWays) {
  // Plain texts in the table: g++ 12 at -O3 reports strings in an array of aggregates as
  // maybe used uninitialised.
  struct line_case {
    const char* dos_name;
    uint16_t copies;
    bool delete_after;
    const char* line;
  };
  // clang-format off
  const line_case cases[] = {
    {"C:\\DOCS\\A.TXT",     1,     false, "1 0 C:\\DOCS\\A.TXT"},
    {"C:\\MY FILE.TXT",     65535, true,  "65535 1 C:\\MY FILE.TXT"},
    {"C:\\100%.TXT",        2,     false, "2 0 C:\\100%25.TXT"},
    {"C:\\\x01\n\x7F\xE9",  3,     true,  "3 1 C:\\%01%0A%7F%E9"},
  };
  // clang-format on
  for (const auto& c : cases) {
    const journal_entry entry{c.dos_name, c.copies, c.delete_after};
    EXPECT_EQ(journal_format_entry(entry), c.line);
    journal_entry back;
    ASSERT_TRUE(journal_parse_entry(c.line, &back)) << c.line;
    EXPECT_EQ(back, entry) << c.line;
  }
  const char* bad[] = {
      "",           "1 0 ",          "0 0 C:\\A.TXT", "65536 0 C:\\A.TXT", "1 2 C:\\A.TXT",
      "x 0 C:\\A",  "1 0 C:\\%4",    "1 0 C:\\%zz",   "1 0 C:\\%00",       "1 0 C:\\\tA",
      "1  0 C:\\A", "100000 0 C:\\A"};
  for (const char* line : bad) {
    journal_entry e;
    EXPECT_FALSE(journal_parse_entry(line, &e)) << line;
  }
}

TEST_F(QueueJournal, WritesAndReadsAWholeQueue) {
  queue_journal j;
  std::string error;
  ASSERT_TRUE(j.open(dir_, &error)) << error;
  EXPECT_EQ(fs::status(dir_).permissions() & fs::perms::all, fs::perms::owner_all);
  std::vector<journal_entry> got{{"stale", 1, false}};
  ASSERT_TRUE(j.read(&got, &error)) << error;
  EXPECT_TRUE(got.empty()) << "no journal yet";

  const std::vector<journal_entry> queue = {
      {"C:\\A.TXT", 2, false}, {"C:\\B.TXT", 1, true}, {"D:\\SUB\\C D.XOL", 7, false}};
  ASSERT_TRUE(j.write(queue, &error)) << error;
  std::ifstream in(j.path());
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "desktrio queue 1\n2 0 C:\\A.TXT\n1 1 C:\\B.TXT\n7 0 D:\\SUB\\C D.XOL\n");
  ASSERT_TRUE(j.read(&got, &error)) << error;
  EXPECT_EQ(got, queue);
  EXPECT_FALSE(fs::exists(fs::path(dir_) / "queue.tmp")) << "renamed into place";

  ASSERT_TRUE(j.write({}, &error)) << error;
  ASSERT_TRUE(j.read(&got, &error)) << error;
  EXPECT_TRUE(got.empty());
}

TEST_F(QueueJournal, OneDesktrioAtATimeKeepsIt) {
  std::string error;
  auto first = std::make_unique<queue_journal>();
  ASSERT_TRUE(first->open(dir_, &error)) << error;
  queue_journal second;
  EXPECT_FALSE(second.open(dir_, &error));
  EXPECT_EQ(error, "another desktrio keeps the queue journal in " + dir_);
  first.reset();
  EXPECT_TRUE(second.open(dir_, &error)) << error;
  queue_journal relative;
  EXPECT_FALSE(relative.open("state/desktrio", &error));
}

// A journal others could write would have desktrio print and delete what they chose.
TEST_F(QueueJournal, ADirectoryOthersMayWriteInIsRefused) {
  fs::create_directories(dir_);
  for (fs::perms mode : {fs::perms::owner_all | fs::perms::group_write,
                         fs::perms::owner_all | fs::perms::others_all}) {
    fs::permissions(dir_, mode);
    queue_journal j;
    std::string error;
    EXPECT_FALSE(j.open(dir_, &error));
    EXPECT_EQ(error, dir_ +
                         " is not the user's own, or others may write in it (its mode must "
                         "not let them)");
  }
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  queue_journal j;
  std::string error;
  EXPECT_TRUE(j.open(dir_, &error)) << "others may read it: " << error;
}

TEST_F(QueueJournal, AFileThatIsNotAJournalIsRefusedWithItsReason) {
  queue_journal j;
  std::string error;
  ASSERT_TRUE(j.open(dir_, &error)) << error;
  struct bad_case {
    std::string text;
    std::string reason;  // the end of the message
  };
  const bad_case cases[] = {
      {"queue 1\n1 0 C:\\A.TXT\n",
       " is not a queue journal (its first line is not \"desktrio queue 1\")"},
      {"desktrio queue 1\n1 0 C:\\A.TXT\nrubbish\n", ": line 3 is not an entry"},
      {"desktrio queue 1\n1 0 C:\\A.TXT", ": line 2 does not end"},
      {"desktrio queue 1\n" + std::string(70000, 'x') + "\n",
       " is not a queue journal (not a plain file of the user's, of at most 64 KiB)"},
  };
  for (const auto& c : cases) {
    put(c.text);
    std::vector<journal_entry> got;
    EXPECT_FALSE(j.read(&got, &error));
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(error, j.path() + c.reason);
  }
  std::string many = "desktrio queue 1\n";
  for (size_t i = 0; i <= journal_max_entries; i++) many += "1 0 C:\\A.TXT\n";
  put(many);
  std::vector<journal_entry> got;
  EXPECT_FALSE(j.read(&got, &error));
  EXPECT_EQ(error,
            j.path() + ": line " + std::to_string(journal_max_entries + 2) + " is not an entry");
}

// A write function the test holds up: each call is recorded, the first waits until the test
// lets it go, and the calls listed in fail_ fail.
class HeldWrites {
 public:
  journal_writer::write_fn fn() {
    return [this](const std::vector<journal_entry>& entries, std::string* error) {
      std::unique_lock<std::mutex> lock(m_);
      calls_.push_back(entries);
      changed_.notify_all();
      if (calls_.size() == 1) changed_.wait(lock, [this] { return released_; });
      if (fail_.count(calls_.size()) != 0) {
        *error = "the disk is full";
        return false;
      }
      return true;
    };
  }
  void wait_calls(size_t n) {
    std::unique_lock<std::mutex> lock(m_);
    changed_.wait(lock, [&] { return calls_.size() >= n; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(m_);
    released_ = true;
    changed_.notify_all();
  }
  std::vector<std::vector<journal_entry>> calls() {
    std::lock_guard<std::mutex> lock(m_);
    return calls_;
  }
  std::set<size_t> fail_;

 private:
  std::mutex m_;
  std::condition_variable changed_;
  std::vector<std::vector<journal_entry>> calls_;
  bool released_ = false;
};

// The loop hands lists over while a write is held up on the disk: it is never kept waiting
// (were it, the held write, which only the test lets go, would never end), and of the lists
// that came meanwhile only the last is written.
TEST(JournalWriter, AHandOverNeverWaitsForTheDiskAndTheLastListWins) {
  const std::vector<journal_entry> a{{"C:\\A.TXT", 1, false}}, b{{"C:\\B.TXT", 2, false}},
      c{{"C:\\C.TXT", 3, true}};
  HeldWrites held;
  {
    journal_writer writer(held.fn());
    writer.hand_over(a);
    held.wait_calls(1);  // a's write has begun and is held
    writer.hand_over(b);
    writer.hand_over(c);
    EXPECT_EQ(held.calls().size(), 1u) << "nothing more written while the first write is held";
    held.release();
    writer.flush();
    EXPECT_EQ(held.calls(), (std::vector<std::vector<journal_entry>>{a, c}));
    writer.hand_over({});
  }
  EXPECT_EQ(held.calls().size(), 3u) << "what waited is written before the writer ends";
  EXPECT_TRUE(held.calls().back().empty());
}

// A write that fails is tried again by itself; flush() waits for one try only.
TEST(JournalWriter, AFailedWriteIsTriedAgain) {
  const std::vector<journal_entry> a{{"C:\\A.TXT", 1, false}};
  HeldWrites held;
  held.fail_ = {1};
  held.release();
  journal_writer writer(held.fn());
  writer.hand_over(a);
  writer.flush();
  EXPECT_GE(held.calls().size(), 1u);
  held.wait_calls(2);
  EXPECT_EQ(held.calls()[1], a);
}

// Through the real journal: what flush() returns after is on disk, and is the last list.
TEST_F(QueueJournal, TheWriterLeavesTheLastListOnDisk) {
  queue_journal j;
  std::string error;
  ASSERT_TRUE(j.open(dir_, &error)) << error;
  journal_writer writer([&j](const std::vector<journal_entry>& entries, std::string* why) {
    return j.write(entries, why);
  });
  for (uint16_t n = 1; n <= 20; n++) writer.hand_over({{"C:\\A.TXT", n, false}});
  writer.flush();
  std::vector<journal_entry> got;
  ASSERT_TRUE(j.read(&got, &error)) << error;
  EXPECT_EQ(got, (std::vector<journal_entry>{{"C:\\A.TXT", 20, false}}));
}

}  // namespace
