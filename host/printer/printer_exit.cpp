// Delivering printer 0's buffer when the program ends, normally or by a signal.
//
// At a normal exit (return from main, std::exit, MS-DOS's 4Ch) an atexit handler delivers
// everything, waiting a few seconds for a slow device. On SIGTERM, SIGINT or SIGHUP the
// handler writes what is left with async-signal-safe calls (the port blocks these signals
// while it changes its buffer, so the handler always finds it whole), then passes the signal
// on: to the handler that was there before (a front end's own, which ends the program in
// its way), or to the default action, which ends it with the signal as before.
#include <signal.h>

#include <cstdlib>

#include "host/printer/printer_port.h"

namespace {

constexpr int exit_signals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int signal_count = sizeof exit_signals / sizeof exit_signals[0];
constexpr int exit_wait_ms = 5000;

printer_port* exit_port = nullptr;
bool at_exit_registered = false;
bool handlers_installed = false;
struct sigaction before[signal_count];

void deliver_at_exit() {
  if (exit_port != nullptr) exit_port->flush_at_exit(exit_wait_ms);
}

void deliver_on_signal(int sig, siginfo_t* info, void* context) {
  if (exit_port != nullptr) exit_port->flush_in_signal();
  for (int i = 0; i < signal_count; i++) {
    if (exit_signals[i] != sig) continue;
    const struct sigaction& old = before[i];
    if (old.sa_flags & SA_SIGINFO) {
      old.sa_sigaction(sig, info, context);
      return;
    }
    if (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) {
      old.sa_handler(sig);
      return;
    }
  }
  // The default action, with the signal held until this handler returns.
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

void printer_flush_on_exit(printer_port* port) {
  if (exit_port != nullptr && exit_port != port) exit_port->guard_against_signals(false);
  exit_port = port;
  if (port == nullptr) return;
  port->guard_against_signals(true);
  if (!at_exit_registered) at_exit_registered = std::atexit(deliver_at_exit) == 0;
  if (handlers_installed) return;
  handlers_installed = true;
  for (int i = 0; i < signal_count; i++) {
    struct sigaction now {};
    sigaction(exit_signals[i], nullptr, &before[i]);
    // A signal the program was told to ignore (nohup) stays ignored.
    if (!(before[i].sa_flags & SA_SIGINFO) && before[i].sa_handler == SIG_IGN) continue;
    now.sa_sigaction = deliver_on_signal;
    now.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&now.sa_mask);
    for (int s : exit_signals) sigaddset(&now.sa_mask, s);
    sigaction(exit_signals[i], &now, nullptr);
  }
}

void printer_flush_on_exit_forget(printer_port* port) {
  if (exit_port == port) exit_port = nullptr;
}
