// Modal interactions: small state machines fed by the same raw input the desktop gets.
//
// A modal interaction runs inside the trap call that started it: env_core::run_modal takes
// raw input one event at a time (asking the front end to wait for more when there is none)
// and feeds it to the interaction until it is done. Keys it does not use are kept for the
// accessory. A quit request, or a front end that will never give input again, cancels it.
#pragma once

#include "host/xol/env_input.h"

class env_core;

class env_modal {
 public:
  virtual ~env_modal() = default;
  // One raw input event, the pointer state already updated; false for a key left unused.
  virtual bool feed(env_core& core, const env_input& ev) = 0;
  // Ends the interaction as cancelled.
  virtual void cancel(env_core& /*core*/) { done = true; }
  bool done = false;
};
