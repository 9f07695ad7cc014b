// The real accessory in the real window environment on a virtual clock, with a front end
// whose waits run the test's steps; every presented change goes into a character grid.
//
// The accessory starts once in a program, as it does in desktrio (its trees are fixed up
// from cells to pixels at start-up): one test a process, as ctest runs them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/clock/clock.h"
#include "host/dos/dos_host.h"
#include "host/printer/printer_port.h"
#include "host/ui/tty/tty_grid.h"
#include "host/xol/env_core.h"

class grid_frontend : public env_frontend {
 public:
  explicit grid_frontend(tty_grid& grid) : grid_(grid) {}
  void present(const env_screen& screen, const env_region& dirty) override {
    if (core != nullptr && grid_.set_layers(tty_layers_of(*core))) {
      grid_.update_all(screen);
      return;
    }
    for (const env_rect& r : dirty) grid_.update(screen, r);
  }
  bool wait(env_core& core, int64_t deadline_us) override;

  std::vector<std::function<void(env_core&)>> steps;
  bool finished = false;
  const env_core* core = nullptr;

 private:
  tty_grid& grid_;
};

class DeskTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs the accessory until every step has run and what they started has settled.
  void run(std::vector<std::function<void(env_core&)>> steps);
  // The grid's rows as text, for failure messages.
  std::string picture() const;
  // The row holding text, or -1.
  int row_with(const std::string& text) const;

  virtual_clock clock;
  std::unique_ptr<dos_host> dos;
  std::unique_ptr<printer_port> port;
  std::unique_ptr<env_core> core;
  std::unique_ptr<tty_grid> grid;
  std::unique_ptr<grid_frontend> frontend;
};
