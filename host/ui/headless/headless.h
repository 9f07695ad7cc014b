// The headless front end: runs a script against the window environment on a virtual clock.
//
// The environment asks the front end for input when the accessory has nothing to do
// (wait()) and, while the accessory spins printing with a timer of 0, now and then without
// blocking (poll()). Either way the front end runs the script's next lines: lines that show
// or set something run at once, one after the other; a line that makes input (a click, a
// key, a menu choice, a print request) hands it over and lets the environment and the
// accessory deal with it before the next line runs.
//
// Time moves only when a line says so. `wait MS` moves the virtual clock to each timer the
// accessory sets until MS have passed; while the accessory spins, each pass counts as
// spin_pass_us (the environment should look for input every pass: poll_passes 1). Outside
// `wait` the clock is bound where it stands, so what else the accessory waits for (the
// clock's half second before it refreshes its window) lets no time pass, and within it no
// such wait goes past its end. `sleep MS`
// lets real time pass instead, in short naps, so that other programs' requests come in. `drain`
// lets the accessory spin, with time standing still, until the print queue is empty or the
// printer refuses.
//
// At the end of the script the front end tells the environment no input will come again,
// which the environment takes as a request to quit. A bad line is reported as
// "SCRIPT:LINE: message" through the failure handler, which ends the program.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "host/clock/clock.h"
#include "host/dos/dos_host.h"
#include "host/printer/printer_devices.h"
#include "host/printer/printer_port.h"
#include "host/ui/headless/script.h"
#include "host/ui/headless/tool_view.h"
#include "host/xol/env_core.h"
#include "host/xol/env_frontend.h"

struct headless_hosts {
  env_core& core;
  virtual_clock& clock;
  dos_host& dos;
  printer_port& printer;
  printer_scripted_device* scripted = nullptr;  // the printer's test device, if it has one
  const headless_tool_view& tools;
};

class headless_frontend final : public env_frontend {
 public:
  // A spinning pass of the accessory, as time goes by during `wait`.
  static constexpr int64_t spin_pass_us = 100;
  // The most passes `drain` lets the accessory spin before it gives up.
  static constexpr int64_t drain_pass_limit = int64_t{1} << 32;
  // While `drain` is under way the environment looks at the front end this seldom.
  static constexpr uint32_t drain_poll_passes = 1024;

  headless_frontend(headless_hosts hosts, std::istream& script, std::string script_name,
                    std::ostream& out);

  // Gets "SCRIPT:LINE: message" for a bad line; it is expected to end the program. Without
  // one the message goes to standard error and the script ends.
  void set_failure_handler(std::function<void(const std::string&)> fail) {
    fail_ = std::move(fail);
  }
  // An application id of the script's own, from which `print` sends its requests; the
  // program registers it with the environment (nothing looks at the replies).
  void set_app_id(int16_t id) { app_id_ = id; }

  void present(const env_screen&, const env_region&) override {}
  void set_clipboard(const std::string& text) override { clipboard_ = text; }
  std::string clipboard() override { return clipboard_; }
  void attention(const std::string& title, const std::string& text) override {
    attentions_.push_back(title + " " + text);
  }
  void poll(env_core& core) override;
  bool wait(env_core& core, int64_t deadline_us) override;

 private:
  enum class step { next, yield, stop };

  // Runs lines until one makes input, starts a wait or a drain, or the script ends.
  bool run_lines(env_core& core);
  step execute(const script_command& cmd);
  bool bad(const std::string& message);
  bool finish(env_core& core);

  bool drained() const;
  void end_drain(env_core& core);
  // Naps up to most_us of real time while a sleep lasts; false once it is over.
  bool nap(int64_t most_us);
  step click_object(const script_command& cmd);
  step show(const script_command& cmd);
  step snapshot(const script_command& cmd);

  headless_hosts h_;
  std::istream& script_;
  std::string script_name_;
  std::ostream& out_;
  std::function<void(const std::string&)> fail_;
  int line_no_ = 0;
  int16_t app_id_ = 0;

  bool waiting_ = false;
  int64_t wait_until_us_ = 0;
  bool sleeping_ = false;
  int64_t sleep_until_real_us_ = 0;
  bool draining_ = false;
  int64_t drain_passes_ = 0;
  bool finished_ = false;
  std::string clipboard_;
  std::vector<std::string> attentions_;
};

// The screen point at the centre of an object of a tree: its origin (the root's x, y plus
// every ancestor's) plus half its size. False for an object the tree does not have.
bool headless_object_centre(const xol_object* tree, int objects, int obj, int* x, int* y);
