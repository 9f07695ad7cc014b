// Printing through the host's own OS and printer 0: files on a real drive (host/dos) and the
// scripted test printer behind the real port (host/printer), whose line a test sets byte by
// byte. The window environment is still the small fake, since only its sends matter here.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "host/clock/clock.h"
#include "host/dos/dos_host.h"
#include "host/printer/printer_devices.h"
#include "host/printer/printer_port.h"
#include "platform/interrupts.h"
#include "platform/os.h"
#include "spooler/spooler.h"
#include "spooler/tests/expand_tabs.h"
#include "spooler/tests/fake_host.h"

namespace {

namespace fs = std::filesystem;

class RealHost : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    char tmpl[] = "/tmp/spooler_real_host.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    fs::create_directories(base_ + "/c/DOCS");
    fs::create_directories(base_ + "/outside");
    std::string why;
    ASSERT_TRUE(dos_.add_drive('C', base_ + "/c", &why)) << why;
    auto device = std::make_unique<printer_scripted_device>();
    printer_ = device.get();
    port_ = std::make_unique<printer_port>(clock_, std::move(device));
    dos_install(&dos_);
    printer_install(port_.get());
    int_vectors[int_dos] = dos_int21;
    int_vectors[int_printer] = printer_int17;
    prn_save_vector();
  }
  void TearDown() override {
    dos_install(nullptr);
    printer_install(nullptr);
    port_.reset();
    SpoolerTest::TearDown();
    fs::remove_all(base_);
  }
  void make(const std::string& rel, const std::string& contents) {
    std::ofstream(base_ + "/c/" + rel, std::ios::binary) << contents;
  }
  std::string printed() {
    port_->flush();
    const auto& b = printer_->bytes();
    return std::string(b.begin(), b.end());
  }

  std::string base_;
  virtual_clock clock_;
  dos_host dos_{clock_};
  printer_scripted_device* printer_ = nullptr;
  std::unique_ptr<printer_port> port_;
};

TEST_F(RealHost, FilesOnTheDrivePrintExactly) {
  make("DOCS/MEMO.TXT", "To:\tall\r\nRe:\tlunch\r\n");
  make("logo.xol", "\t\x1b*raw\x0c");
  make("BLOCK.TXT", std::string(2048, 'b'));
  make("EMPTY.TXT", "");
  queue_name("C:\\DOCS\\MEMO.TXT", 2);
  queue_name("C:\\LOGO.XOL");  // the drive finds it whatever the case
  queue_name("C:\\BLOCK.TXT");
  queue_name("C:\\EMPTY.TXT");
  ASSERT_TRUE(print_all());
  const std::string memo = "To:     all\r\nRe:     lunch\r\n";
  // The empty file's form feed is not sent: the last character was one already.
  EXPECT_TRUE(printed() == memo + memo + "\f" + "\t\x1b*raw\x0c" + std::string(2048, 'b') + "\f");
  expect_empty();
}

TEST_F(RealHost, APrinterThatStallsMidFileLosesAndDoublesNothing) {
  std::string contents;
  for (int i = 0; i < 700; i++) contents += "line\t" + std::to_string(i) + "\r\n";
  make("LONG.TXT", contents);
  // Busy around byte 1000, off line around 3000, timing out around 6000: each for a while.
  int stalls = 0, refused = 0;
  printer_->set_script([&](uint64_t next) {
    bool stall_here = next == 1000 || next == 3000 || next == 6000;
    if (stall_here && stalls < 40) {
      stalls++;
      refused++;
      return next == 1000   ? printer_line::busy
             : next == 3000 ? printer_line::not_selected
                            : printer_line::timeout;
    }
    if (!stall_here) stalls = 0;
    return printer_line::ready;
  });
  queue_name("C:\\LONG.TXT");
  ASSERT_TRUE(print_all());
  EXPECT_EQ(printed(), expand_tabs(contents) + "\f");
  EXPECT_EQ(refused, 120);
  expect_empty();
}

TEST_F(RealHost, AFileThatGrowsOrGoesBetweenBlocks) {
  make("GROW.TXT", std::string(2048, 'g'));
  make("GONE.TXT", std::string(3000, 'x'));
  queue_name("C:\\GROW.TXT");
  queue_name("C:\\GONE.TXT");
  std::string grow = base_ + "/c/GROW.TXT", gone = base_ + "/c/GONE.TXT";
  bool grown = false, removed = false;
  for (long i = 0; i < 100000 && spool_count != 0; i++) {
    pass();
    if (!grown && port_->accepted() >= 100) {
      std::ofstream(grow, std::ios::app) << "more";
      grown = true;
    }
    if (!removed && port_->accepted() >= 2048 + 4 + 1 + 10) {
      fs::remove(gone);
      removed = true;
    }
  }
  EXPECT_EQ(printed(), std::string(2048, 'g') + "more\f" + std::string(2048, 'x') + "\f");
  expect_empty();
}

TEST_F(RealHost, AFileLongerThanFourGibibytesEndsThereAndIsNeverDeleted) {
  // A sparse file of 4 GiB and one block more, with its last block below 4 GiB and the
  // block past it marked. The job is put where printing the first 4 GiB less one block
  // would have brought it. Asked to delete it or not, the file stays: it was not printed
  // whole.
  const uint64_t four_gib = uint64_t(1) << 32;
  const std::string big = base_ + "/c/BIG.TXT";
  {
    std::ofstream out(big, std::ios::binary);
    out.seekp(static_cast<std::streamoff>(four_gib - 2048));
    out << std::string(2048, 'Z') << std::string(2048, 'Q');
  }
  ASSERT_EQ(fs::file_size(big), four_gib + 2048);
  for (int16_t delete_after : {0, 1}) {
    SCOPED_TRACE(delete_after);
    const size_t before = printed().size();
    queue_name("C:\\BIG.TXT", 1, delete_after);
    ASSERT_EQ(spool_job.remaining, 2048);
    spool_job.position = static_cast<uint32_t>(four_gib - 2048);
    spool_job.remaining = 0;
    EXPECT_TRUE(print_all(5000)) << "the file was read on from offset 0";
    std::string out = printed().substr(before);
    EXPECT_EQ(out.size(), 2049u);
    EXPECT_TRUE(out == std::string(2048, 'Z') + "\f")
        << "the last block below 4 GiB, then a form feed";
    expect_empty();
    EXPECT_TRUE(fs::exists(big));
  }
  // The next job is whole again: a file to be deleted after printing goes.
  make("SMALL.TXT", "s");
  queue_name("C:\\SMALL.TXT", 1, 1);
  ASSERT_TRUE(print_all());
  EXPECT_FALSE(fs::exists(base_ + "/c/SMALL.TXT"));
}

TEST_F(RealHost, DeletingAfterPrintingStaysOnTheDrive) {
  make("TMP.TXT", "t");
  std::ofstream(base_ + "/outside/KEEP.TXT") << "keep";
  queue_name("C:\\TMP.TXT", 1, 1);
  queue_name("C:\\..\\outside\\KEEP.TXT", 1, 1);  // leaves its drive: nothing there
  queue_name("C:\\MISSING.TXT", 1, 1);
  ASSERT_TRUE(print_all());
  EXPECT_EQ(printed(), "t\f");
  EXPECT_FALSE(fs::exists(base_ + "/c/TMP.TXT"));
  EXPECT_TRUE(fs::exists(base_ + "/outside/KEEP.TXT"));
  expect_empty();
}

}  // namespace
