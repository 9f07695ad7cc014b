// desktrio-print against the real accessory in the real window environment, on desktrio's
// own drives and printer 0: the files are queued, the spooler lists them, and the printer
// takes exactly their bytes. The test's thread runs the accessory pass by pass, as desktrio's
// main thread would; desktrio-print runs on a thread of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "app/print_outcome.h"
#include "host/clock/clock.h"
#include "host/dos/dos_host.h"
#include "host/ipc/ipc_client.h"
#include "host/ipc/ipc_service.h"
#include "host/printer/printer_devices.h"
#include "host/printer/printer_port.h"
#include "host/vectors/vectors.h"
#include "host/xol/env_core.h"
#include "platform/os.h"
#include "shell/shell.h"
#include "spooler/spooler.h"

namespace {

namespace fs = std::filesystem;

class IpcService : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ipc_service_tests.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    fs::create_directories(base_ + "/c/DOCS");
    std::string why;
    ASSERT_TRUE(dos_.add_drive('C', base_ + "/c", &why)) << why;
    auto device = std::make_unique<printer_scripted_device>();
    printer_ = device.get();
    port_ = std::make_unique<printer_port>(clock_, std::move(device));
    env_config config;
    config.effects = false;
    core_ = std::make_unique<env_core>(clock_, config);
    core_->install();
    dos_install(&dos_);
    printer_install(port_.get());
    vectors_install({.xol = env_trap, .dos = dos_int21, .printer = printer_int17});
    print_outcome_watch(*core_);
    acc_startup();
    service_ = std::make_unique<ipc_service>(*core_, dos_, print_outcome_queued, base_ + "/run");
    ASSERT_TRUE(service_->start(&why)) << why;
  }
  void TearDown() override {
    service_.reset();
    vectors_clear();
    dos_install(nullptr);
    printer_install(nullptr);
    core_.reset();
    port_.reset();
    fs::remove_all(base_);
  }
  void make(const std::string& rel, const std::string& contents) {
    std::ofstream(base_ + "/c/" + rel, std::ios::binary) << contents;
  }
  // desktrio-print on its own thread while the accessory runs; its status.
  int print(std::vector<std::string> args, std::string* err = nullptr) {
    std::atomic<bool> done{false};
    int rc = -1;
    std::string err_text;
    std::thread client([&] {
      std::vector<char*> argv;
      std::string name = "desktrio-print";
      argv.push_back(name.data());
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      char* buf = nullptr;
      size_t len = 0;
      FILE* e = open_memstream(&buf, &len);
      FILE* o = std::fopen("/dev/null", "w");
      rc = ipc_print_main(static_cast<int>(args.size() + 1), argv.data(), o, e, base_ + "/run",
                          20000);
      std::fclose(o);
      std::fclose(e);
      err_text = buf;
      std::free(buf);
      done = true;
    });
    // The accessory's loop until the client has its answers; each pass is brief.
    for (long i = 0; i < 200000000 && !done.load(); i++) acc_pass();
    client.join();
    if (err) *err = err_text;
    return rc;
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
  std::unique_ptr<env_core> core_;
  std::unique_ptr<ipc_service> service_;
};

TEST_F(IpcService, FilesQueuedByAnotherProgramAreListedAndPrintedExactly) {
  make("DOCS/A.TXT", "one\ttab\r\n");
  make("B.TXT", "two");
  make("PIC.XOL", "\traw");
  printer_->set_state(printer_line::busy);  // hold the queue so that the list can be read
  ASSERT_TRUE(core_->choose_menu("Print Spooler"));
  std::string err;
  ASSERT_EQ(
      print({base_ + "/c/DOCS/A.TXT", base_ + "/c/B.TXT", base_ + "/c/PIC.XOL", "--copies", "2"},
            &err),
      0)
      << err;
  ASSERT_EQ(spool_count, 3);
  EXPECT_STREQ(spool_lines[0], " A       .TXT ");
  EXPECT_STREQ(spool_lines[1], " B       .TXT ");
  EXPECT_STREQ(spool_lines[2], " PIC     .XOL ");
  EXPECT_NE(spool_wh, 0) << "the spooler's window is open";

  printer_->set_state(printer_line::ready);
  for (long i = 0; i < 1000000 && spool_count != 0; i++) acc_pass();
  EXPECT_EQ(spool_count, 0);
  EXPECT_EQ(printed(), "one     tab\r\none     tab\r\n\ftwotwo\f\traw\traw");
  for (auto& slot : spool_slots) EXPECT_EQ(slot[0], 0);
}

TEST_F(IpcService, DeleteAfterPrintingAndAFullQueue) {
  for (int i = 0; i < 12; i++) make("F" + std::to_string(i) + ".TXT", "f");
  make("LAST.TXT", "last");
  printer_->set_state(printer_line::busy);
  std::vector<std::string> twelve;
  for (int i = 0; i < 12; i++) twelve.push_back(base_ + "/c/F" + std::to_string(i) + ".TXT");
  twelve.push_back("--delete");
  ASSERT_EQ(print(twelve), 0);
  ASSERT_EQ(spool_count, 12);
  std::string err;
  EXPECT_EQ(print({base_ + "/c/LAST.TXT"}, &err), 1);
  EXPECT_NE(err.find("was not queued: the print queue is full"), std::string::npos) << err;
  printer_->set_state(printer_line::ready);
  for (long i = 0; i < 1000000 && spool_count != 0; i++) acc_pass();
  std::string each;
  for (int i = 0; i < 12; i++) each += "f\f";
  EXPECT_EQ(printed(), each);
  for (int i = 0; i < 12; i++)
    EXPECT_FALSE(fs::exists(base_ + "/c/F" + std::to_string(i) + ".TXT"));
  EXPECT_TRUE(fs::exists(base_ + "/c/LAST.TXT"));
}

// A request the full queue drops is answered so even when the queue's last entry names the
// same file: the answer comes from what the request did, not from the names queued.
TEST_F(IpcService, ARequestDroppedByAFullQueueIsNotReportedQueued) {
  for (int i = 0; i < 11; i++) make("F" + std::to_string(i) + ".TXT", "f");
  make("A.TXT", "a");
  printer_->set_state(printer_line::busy);
  std::vector<std::string> twelve;
  for (int i = 0; i < 11; i++) twelve.push_back(base_ + "/c/F" + std::to_string(i) + ".TXT");
  twelve.push_back(base_ + "/c/A.TXT");
  ASSERT_EQ(print(twelve), 0);
  ASSERT_EQ(spool_count, 12);
  ASSERT_STREQ(spool_queue.name[11], "C:\\A.TXT");
  std::string err;
  EXPECT_EQ(print({base_ + "/c/A.TXT"}, &err), 1);
  EXPECT_NE(err.find("was not queued: the print queue is full"), std::string::npos) << err;
  EXPECT_EQ(spool_count, 12);
  // Once there is room, the same file is taken and said to be.
  printer_->set_state(printer_line::ready);
  for (long i = 0; i < 1000000 && spool_count == 12; i++) acc_pass();
  ASSERT_LT(spool_count, 12);
  printer_->set_state(printer_line::busy);
  int16_t before = spool_count;
  EXPECT_EQ(print({base_ + "/c/A.TXT"}, &err), 0) << err;
  EXPECT_EQ(spool_count, before + 1);
  printer_->set_state(printer_line::ready);
  for (long i = 0; i < 1000000 && spool_count != 0; i++) acc_pass();
  std::string each;
  for (int i = 0; i < 11; i++) each += "f\f";
  EXPECT_EQ(printed(), each + "a\fa\f");
}

TEST_F(IpcService, CopiesReachTheQueueAsSixteenBitsUnsigned) {
  make("A.TXT", "a");
  printer_->set_state(printer_line::busy);
  ASSERT_EQ(print({base_ + "/c/A.TXT", "--copies", "65535"}), 0);
  ASSERT_EQ(print({base_ + "/c/A.TXT", "--copies", "32768"}), 0);
  ASSERT_EQ(spool_count, 2);
  EXPECT_EQ(spool_queue.copies[0], 65535);
  EXPECT_EQ(spool_queue.copies[1], 32768);
  EXPECT_EQ(spool_queue.delete_after[0], 0);
  // Both go again without a byte printed but the form feed of the entry in print.
  printer_->set_state(printer_line::ready);
  spool_tree[2].state = state_selected;
  spool_tree[3].state = state_selected;
  spl_button(15);
  EXPECT_EQ(spool_count, 0);
  EXPECT_EQ(printed(), "\f");
}

}  // namespace
