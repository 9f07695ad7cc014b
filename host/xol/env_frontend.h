// What a front end does for the window environment: show the framebuffer, the pointer and
// the bell, and hand over a person's (or a script's) raw input through env_core's input_*
// calls.
//
// Everything here is called on the thread that runs the accessory, except wake(), which any
// thread may call (env_core::post does) to end a wait() early.
#pragma once

#include <cstdint>
#include <string>

#include "host/xol/env_geometry.h"
#include "host/xol/env_screen.h"

class env_core;

class env_frontend {
 public:
  virtual ~env_frontend() = default;

  // The screen changed inside these rectangles.
  virtual void present(const env_screen& screen, const env_region& dirty) = 0;
  // The pointer's form (0 arrow, 2 busy, any other number as the accessory gave it) and
  // whether it is shown at all.
  virtual void pointer(int /*form*/, bool /*visible*/) {}
  virtual void bell() {}
  // The keyboard pointer (F9) came on, moved or went off: while it is on the front end shows
  // where the pointer is (x, y: the middle of a character cell), wherever the person looks
  // for it (the window's own pointer, a marked cell of the terminal).
  virtual void key_pointer(bool /*on*/, int /*x*/, int /*y*/) {}
  // Where the keyboard pointer at `at` goes, so many cells across and down (none: to the
  // middle of its cell), in a front end whose cells are not the screen's 8x16 cells (the
  // terminal, where a menu or a dialog has a grid of its own): true with `to` set, so that
  // the pointer clicks what the cell it shows in shows. False: the screen's cells.
  virtual bool key_pointer_step(env_point /*at*/, int /*cols*/, int /*rows*/, env_point& /*to*/) {
    return false;
  }

  // Hands over whatever input has arrived, without blocking. Called now and then while the
  // accessory spins with a timer of 0 (see env_spin_policy).
  virtual void poll(env_core& /*core*/) {}
  // Nothing is pending: waits until input arrives, the deadline passes (microseconds on the
  // core's clock; INT64_MAX for none) or wake() is called, and hands over what arrived. A
  // front end on a virtual clock moves time or feeds scripted input instead of waiting.
  // Returns false when no input will ever come again (a script that ended): the core then
  // takes it as a quit request.
  virtual bool wait(env_core& core, int64_t deadline_us) = 0;
  // Any thread: ends a wait() early.
  virtual void wake() {}

  // Something a person must not miss happened (the Clock's alarm rang): the window asks for
  // attention, the terminal rings and shows it in its title.
  virtual void attention(const std::string& /*title*/, const std::string& /*text*/) {}

  // The desktop's clipboard: Ctrl+C hands it a text; Ctrl+V asks for its text ("" for none).
  virtual void set_clipboard(const std::string& /*text*/) {}
  virtual std::string clipboard() { return {}; }
};
