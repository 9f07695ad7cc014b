// The browser front end: the desktop on a page's canvas, through emscripten.
//
// The accessory's event loop runs as it does everywhere else; the page gets its turn through
// emscripten's ASYNCIFY. When the environment waits (wait(), the clock's waits during the grow
// and shrink outlines, and now and then while the accessory spins printing), the front end
// pauses: the wasm stack is put aside, the browser runs its event loop (drawing, input, timers)
// and the pause ends at the deadline or as soon as the page hands over input. A worker with an
// offscreen canvas was the other way; it would need SharedArrayBuffer and Atomics.wait to block
// in the worker, which a browser allows only on pages served with cross-origin isolation
// headers, and the page is meant to be served by any plain web server.
//
// The page (page.js) keeps a queue of input events; the front end takes them at each pause
// and turns them into raw input: the pointer in framebuffer pixels, the keys as PC key words
// (web_keys.h) and a pasted text, which the environment types into the tool in front.
//
// The desk's habits are the browser's: Ctrl+C hands the copied text to the page, which puts
// it on the browser's clipboard; Ctrl+V is the browser's paste, whose text the page queues (a
// page cannot read the clipboard when it likes, only when the person pastes); the alarm
// changes the tab's title and shows a notification where the page may.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/clock/clock.h"
#include "host/xol/env_core.h"
#include "host/xol/env_frontend.h"

// The browser's time, whose waits let the page run.
class web_clock final : public host_clock {
 public:
  int64_t now_us() override { return real_.now_us(); }
  int64_t local_us() override { return real_.local_us(); }
  void wait_until_us(int64_t deadline_us) override;
  bool is_virtual() const override { return false; }

 private:
  real_clock real_;
};

// Lets the page run for up to ms milliseconds (0: only what is due now); ends early when the
// page hands over input.
void web_pause(int ms);

class web_frontend final : public env_frontend {
 public:
  // How long the accessory may spin without the page getting a turn.
  static constexpr int64_t spin_turn_us = 25 * 1000;

  explicit web_frontend(const env_screen& screen);

  void present(const env_screen& screen, const env_region& dirty) override;
  void pointer(int form, bool visible) override;
  // The keyboard pointer's cell is shown in reverse over the canvas.
  void key_pointer(bool on, int x, int y) override;
  void bell() override;
  void poll(env_core& core) override;
  bool wait(env_core& core, int64_t deadline_us) override;
  // The tab's title tells of it until the person next uses the page; a notification too,
  // where the person let the page show them.
  void attention(const std::string& title, const std::string& text) override;
  // The page puts the text on the browser's clipboard.
  void set_clipboard(const std::string& text) override;

  // For the page's tests: where things are on the screen (menus, windows, the tools' objects)
  // as JSON, handed to the page before each pause while the page watches (Module.desktrio.watch).
  void set_layout_source(std::function<std::string()> source) { layout_ = std::move(source); }
  // Whether leaving the page now would lose something (files wait to print); asked before
  // each pause, so that the page has the browser ask before the tab closes.
  void set_leaving_question(std::function<bool()> loses) { leaving_ = std::move(loses); }

 private:
  // Hands every event the page queued to the core; true when there was any.
  bool take_input(env_core& core);
  // Lets the page run, telling it the layout first when it watches.
  void turn(int ms);

  std::vector<uint8_t> rgba_;
  int width_, height_;
  int64_t last_turn_us_ = 0;
  int shown_form_ = -1;
  std::function<std::string()> layout_;
  std::function<bool()> leaving_;
  bool told_leaving_ = false;
};
