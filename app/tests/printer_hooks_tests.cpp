// Printer 0 attached to the window environment as desktrio attaches it: the end of a print
// reaches the device within the port's idle time while nothing else happens, and the timer-0
// spin of printing rests only while the printer takes no bytes.
#include "app/printer_hooks.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "host/clock/clock.h"
#include "host/dos/dos_host.h"
#include "host/printer/printer_devices.h"
#include "host/printer/printer_port.h"
#include "host/xol/env_core.h"
#include "host/xol/tests/stepped_clock.h"
#include "platform/abi/far.h"
#include "platform/interrupts.h"
#include "platform/xol.h"

namespace {

// A front end with no input whose waits last until their deadline.
class waiting_frontend : public env_frontend {
 public:
  explicit waiting_frontend(host_clock& clock) : clock_(clock) {}
  void present(const env_screen&, const env_region&) override {}
  bool wait(env_core&, int64_t deadline_us) override {
    deadlines.push_back(deadline_us);
    if (deadline_us == INT64_MAX) return false;
    clock_.wait_until_us(deadline_us);
    return true;
  }
  std::vector<int64_t> deadlines;

 private:
  host_clock& clock_;
};

template <class clock_type>
struct attached {
  clock_type clock;
  waiting_frontend frontend{clock};
  printer_scripted_device* device = nullptr;
  std::unique_ptr<printer_port> port;
  std::unique_ptr<env_core> core;

  attached() {
    auto owned = std::make_unique<printer_scripted_device>();
    device = owned.get();
    port = std::make_unique<printer_port>(clock, std::move(owned));
    env_config config;
    config.effects = false;
    config.spin.hooks_each_pass = false;
    core = std::make_unique<env_core>(clock, config);
    core->set_frontend(&frontend);
    app_attach_printer(*core, *port);
    core->install();
    int_vectors[int_xol] = env_trap;
    xol_start();
    pass(0);
    frontend.deadlines.clear();
  }
  ~attached() { int_vectors[int_xol] = nullptr; }

  int16_t pass(uint32_t ms) {
    xol_mouse_rect none{0, 0, 0, 0, 0};
    int16_t buf[8] = {}, x, y, b, s, k, c;
    return xol_event_multi(0x33, 1, 1, 1, none, none, buf, static_cast<uint16_t>(ms & 0xFFFF),
                           static_cast<uint16_t>(ms >> 16), &x, &y, &b, &s, &k, &c);
  }
};

TEST(PrinterHooks, TheEndOfAPrintReachesThePrinterWithinItsIdleTime) {
  attached<virtual_clock> a;
  for (char c : std::string("the last line\r\n")) a.port->print(static_cast<uint8_t>(c));
  const int64_t last_byte = a.clock.now_us();
  EXPECT_EQ(a.device->taken(), 0u) << "held while more may come";
  // The queue is empty, so the accessory waits for the next whole minute.
  EXPECT_EQ(a.pass(60000), xol_ev_timer);
  EXPECT_EQ(a.device->taken(), 15u);
  ASSERT_FALSE(a.frontend.deadlines.empty());
  EXPECT_EQ(a.frontend.deadlines[0], last_byte + printer_port::default_idle_us);
  EXPECT_EQ(a.clock.now_us(), last_byte + 60000000);
}

TEST(PrinterHooks, ABusyPrinterIsRetriedWhileTheAccessoryWaits) {
  attached<virtual_clock> a;
  a.device->set_holding(true);  // its own memory is full: writes take nothing
  for (int i = 0; i < 100; i++) a.port->print('x');
  a.frontend.deadlines.clear();
  int64_t from = a.clock.now_us();
  // After the idle time the port tries, and again every busy_retry_us: let the printer take
  // bytes again in the middle of the wait.
  a.core->add_idle_hook([&](int64_t now) {
    if (now >= from + 1000000) a.device->set_holding(false);
  });
  EXPECT_EQ(a.pass(60000), xol_ev_timer);
  EXPECT_EQ(a.device->taken(), 100u);
  EXPECT_GT(a.frontend.deadlines.size(), 2u);
}

// The accessory's printing passes: each offers printer 0 a byte and moves the clock on.
template <class clock_type>
int rests_while(attached<clock_type>& a, int64_t us, uint64_t* taken = nullptr) {
  size_t before = a.frontend.deadlines.size();
  uint64_t accepted = a.port->accepted();
  for (int64_t end = a.clock.now_us() + us; a.clock.now_us() < end;) {
    EXPECT_EQ(a.pass(0), xol_ev_timer);
    a.port->print('x');
    a.clock.advance_us(20);
  }
  if (taken != nullptr) *taken = a.port->accepted() - accepted;
  return static_cast<int>(a.frontend.deadlines.size() - before);
}

TEST(PrinterHooks, TheSpinRestsOnlyWhileThePrinterRefuses) {
  attached<stepped_clock> a;
  uint64_t taken = 0;
  EXPECT_EQ(rests_while(a, 3000000, &taken), 0) << "a long print at full speed";
  EXPECT_EQ(taken, 3000000u / 20);
  a.device->set_state(printer_line::busy);
  EXPECT_GT(rests_while(a, 1000000, &taken), 0) << "a stalled printer is rested on";
  EXPECT_EQ(taken, 0u);
  a.device->set_state(printer_line::ready);
  rests_while(a, 10000);
  EXPECT_EQ(rests_while(a, 1000000), 0) << "and printing goes on at full speed";
}

// The spooler deletes a file once its last byte is in printer 0's buffer; the file goes only
// once printer 0's device has every byte taken before the deletion.
TEST(PrinterHooks, AFileToDeleteGoesOnceThePrinterHasDeliveredItsBytes) {
  namespace fs = std::filesystem;
  char tmpl[] = "/tmp/desktrio-hold-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  for (const char* name : {"DONE.TXT", "HELD.TXT"}) std::ofstream(dir / name) << "text";
  attached<virtual_clock> a;
  dos_host dos(a.clock);
  std::string error;
  ASSERT_TRUE(dos.add_drive('C', dir.string(), &error)) << error;
  app_hold_deletions(*a.core, *a.port, dos);
  auto remove = [&](std::string name) {
    cpu_regs r{};
    r.ax = reg_make(0x41, 0);
    r.ds = far_map(name.data(), static_cast<uint32_t>(name.size() + 1));
    dos.handle(r);
    far_unmap(r.ds);
    return (r.flags & cpu_carry) == 0;
  };

  EXPECT_TRUE(remove("C:\\DONE.TXT"));
  EXPECT_FALSE(fs::exists(dir / "DONE.TXT")) << "nothing held: it goes at once";

  a.device->set_holding(true);  // the printer's own memory is full: it takes nothing
  for (char c : std::string("the file's last line\r\n")) a.port->print(static_cast<uint8_t>(c));
  EXPECT_TRUE(remove("C:\\HELD.TXT"));
  a.port->print(0x0C);  // the text's closing form feed comes after the deletion
  EXPECT_EQ(a.pass(60000), xol_ev_timer);
  EXPECT_TRUE(fs::exists(dir / "HELD.TXT")) << "printer 0 still holds its bytes";

  a.device->set_holding(false);
  EXPECT_EQ(a.pass(60000), xol_ev_timer);
  EXPECT_EQ(a.device->bytes(), std::vector<uint8_t>(std::begin("the file's last line\r\n\f"),
                                                    std::end("the file's last line\r\n\f") - 1));
  EXPECT_EQ(a.port->pending(), 0u);
  EXPECT_FALSE(fs::exists(dir / "HELD.TXT"));
  EXPECT_FALSE(dos.deletions_held());
  a.port->flush_at_exit(0);  // printer 0's exit, and its hook, while the OS is still there
  fs::remove_all(dir);
}

}  // namespace
