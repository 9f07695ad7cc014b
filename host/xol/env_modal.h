// Modal interactions: small state machines fed by the same raw input the desktop gets, run
// by env_event_queue::run_modal inside the trap call that started them. Each is handed the
// parts it uses (the screen, the pointer, the event queue, a window's place) when it is made.
#pragma once

#include "host/xol/env_input.h"

class env_modal {
 public:
  virtual ~env_modal() = default;
  // One raw input event, the pointer state already updated; false for a key left unused.
  virtual bool feed(const env_input& ev) = 0;
  // Ends the interaction as cancelled.
  virtual void cancel() { done = true; }
  bool done = false;
};
