/*
 * Sets up the accessory with its DOS host, printer port and window environment on one virtual
 * clock, and drives it by scripted steps. run() queues the steps and calls acc_pass() repeatedly;
 * when the environment waits, wait() plays the next step in place of real input. A wait that finds
 * the queue empty marks the run finished.
 */
#include "app/tests/tty_desk_fixture.h"

#include <climits>

#include "host/printer/printer_devices.h"
#include "host/vectors/vectors.h"
#include "shell/shell.h"

bool grid_frontend::wait(env_core& core, int64_t deadline_us) {
  if (steps.empty()) {
    finished = true;
    // A modal interaction (an open menu) waits for input only: with none to come, it ends.
    if (core.modal_active()) return false;
    // INT64_MAX means no deadline, so the clock stays where it is.
    if (deadline_us != INT64_MAX) core.clock().wait_until_us(deadline_us);
    return true;
  }
  // Off the queue before it is called, so that a step which itself leads to a wait gets the next
  // step, not itself again.
  auto step = std::move(steps.front());
  steps.erase(steps.begin());
  step(core);
  return true;
}

void DeskTest::SetUp() {
  dos = std::make_unique<dos_host>(clock);
  std::string error;
  ASSERT_TRUE(dos->add_drive('C', ::testing::TempDir(), &error)) << error;
  dos->set_current_drive('C');
  port = std::make_unique<printer_port>(clock, std::make_unique<printer_scripted_device>());
  printer_install(port.get());
  env_config config;
  config.effects = false;
  core = std::make_unique<env_core>(clock, config);
  grid = std::make_unique<tty_grid>(640, 400);
  frontend = std::make_unique<grid_frontend>(*grid);
  core->set_glyph_observer(
      [this](int x, int y, uint8_t ch, uint8_t, int) { grid->glyph_drawn(x, y, ch); });
  // Set before the front end is attached, as present() reads the layers only through this pointer.
  frontend->core = core.get();
  core->set_frontend(frontend.get());
  core->redraw_all();
  dos->set_bell_callback([this] { core->ring_bell(); });
  dos_install(dos.get());
  core->install();
  vectors_install({env_trap, dos_int21, printer_int17});
  acc_startup();
  // With no steps, this lets the start-up come to rest before the test's own code.
  run({});
}

void DeskTest::TearDown() {
  // The core goes while the grid and front end it points to still exist.
  vectors_clear();
  core.reset();
  dos_install(nullptr);
  printer_install(nullptr);
}

void DeskTest::run(std::vector<std::function<void(env_core&)>> steps) {
  frontend->steps = std::move(steps);
  frontend->finished = false;
  // The bound turns an accessory that never uses up its steps into a failed test.
  for (int guard = 0; guard < 10000 && !frontend->finished; guard++) acc_pass();
  ASSERT_TRUE(frontend->finished) << "the accessory never came to rest";
}

std::string DeskTest::picture() const {
  std::string s;
  for (int r = 0; r < grid->rows(); r++) s += grid->row_text(r) + "\n";
  return s;
}

int DeskTest::row_with(const std::string& text) const {
  for (int r = 0; r < grid->rows(); r++)
    if (grid->row_text(r).find(text) != std::string::npos) return r;
  return -1;
}
