// Delivering printer 0's buffer when the program ends, normally or by a quit signal.
//
// At a normal exit (return from main, std::exit, MS-DOS's 4Ch) an atexit handler delivers
// everything, waiting a few seconds for a slow device.
//
// The quit signals (SIGTERM, SIGINT, SIGHUP) are blocked in every thread and taken by one
// thread of their own, so no handler ever runs beside the main thread's own writes to the
// device. That thread hands each quit to the main thread (through the event loop), which ends
// the program at a point where nothing is half done. A main thread that does not come round
// in time (it waits for a script's next line, say), or a second quit signal before it has,
// is interrupted instead by a signal sent to it alone, whose handler writes what is left
// with async-signal-safe calls (the port holds that signal off while it changes its buffer,
// so the handler always finds it whole) and ends the program with the quit signal. The very
// last thing an exit does is end that thread, so that what may run after it (a leak checker
// that stops every thread by ptrace) finds the main thread alone, with no signal coming its
// way; a quit signal that arrives after that stays pending, blocked in every thread.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <mutex>

#include "host/clock/clock.h"
#include "host/printer/printer_port.h"

namespace {

// At exit, how long printer 0 may take to deliver what it holds: what it cannot deliver by
// then is reported, not waited for, so that desktrio ends promptly whatever the printer does.
constexpr int exit_wait_ms = 2000;
// How often the quit signals' thread looks whether the main thread has taken the quit.
constexpr int quit_look_ms = 20;

printer_port* exit_port = nullptr;
bool at_exit_registered = false;

sigset_t quit_set;
sigset_t watch_set;  // the quit signals and the one that ends the watcher
bool quit_set_made = false;
pthread_t main_thread;
pthread_t watcher;
pid_t watcher_pid = 0;           // the process the watcher runs in; 0 none
std::atomic<int> quit_taken{0};  // the signal the main thread took, 0 none since handed over
std::atomic<int> ending_signal{0};
std::mutex hand_over_mutex;  // for these two, which change while the watcher runs
std::function<void(int)> hand_over;
int grace_ms = printer_quit_grace_ms;

void deliver_at_exit() {
  if (exit_port != nullptr) exit_port->flush_at_exit(exit_wait_ms);
}

// Sent to the watcher alone, at exit, to end it.
int watcher_stop_signal() { return SIGRTMIN + 1; }

// The default action of sig ends the program now.
[[noreturn]] void die_by(int sig) {
  signal(sig, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(sig);
  _exit(128 + sig);  // not reached: the signal ends the program
}

// Ends the watcher, the last of the program's own work at exit. Whatever runs at exit
// after it (a leak checker that stops every thread by ptrace, say) finds the main
// thread alone, and no signal is sent to it any more.
void end_watching() {
  if (watcher_pid != getpid()) return;  // none, or the parent's before a fork
  watcher_pid = 0;
  pthread_kill(watcher, watcher_stop_signal());
  pthread_join(watcher, nullptr);
}

// Registered before anything else that runs at exit, so it runs after all of it.
void end_by_signal_at_exit() {
  end_watching();
  int sig = ending_signal.load();
  if (sig != 0) die_by(sig);
}

// On the main thread only: the buffer written as it is, then the end.
void on_interrupt(int, siginfo_t*, void*) {
  int sig = ending_signal.load();
  if (sig == 0) return;  // not ours
  if (exit_port != nullptr) exit_port->flush_in_signal();
  die_by(sig);
}

void stop_handing_over() {
  std::lock_guard<std::mutex> lock(hand_over_mutex);
  hand_over = nullptr;
}

void interrupt_main(int sig) {
  int none = 0;
  ending_signal.compare_exchange_strong(none, sig);
  pthread_kill(main_thread, printer_interrupt_signal());
}

void* watch(void*) {
  for (;;) {
    int sig = sigwaitinfo(&watch_set, nullptr);
    if (sig < 0) continue;
    if (sig == watcher_stop_signal()) return nullptr;
    int64_t deadline;
    {
      // Held while handing over, so that the program's end cannot take away what the hand
      // over uses (the event loop, its front end) meanwhile.
      std::lock_guard<std::mutex> lock(hand_over_mutex);
      if (!hand_over) {
        interrupt_main(sig);  // no one to hand it to, yet or any more
        continue;
      }
      // A quit taken need not end the program (a person's quit may be cancelled): each one
      // is handed over anew.
      quit_taken.store(0);
      hand_over(sig);
      deadline = clock_monotonic_ms() + grace_ms;
    }
    while (quit_taken.load() == 0) {
      int64_t left = deadline - clock_monotonic_ms();
      if (left <= 0) {
        interrupt_main(sig);
        break;
      }
      int64_t nap = left < quit_look_ms ? left : quit_look_ms;
      timespec ts{0, static_cast<long>(nap * 1000000)};
      int again = sigtimedwait(&watch_set, nullptr, &ts);
      if (again == watcher_stop_signal()) return nullptr;
      if (again > 0) {
        interrupt_main(again);
        break;
      }
    }
  }
}

}  // namespace

int printer_interrupt_signal() { return SIGRTMIN; }

void printer_block_quit_signals() {
  if (quit_set_made) return;
  quit_set_made = true;
  main_thread = pthread_self();
  std::atexit(end_by_signal_at_exit);
  sigemptyset(&quit_set);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction now {};
    sigaction(sig, nullptr, &now);
    // A signal the program was told to ignore (nohup) stays ignored.
    if (!(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN) continue;
    sigaddset(&quit_set, sig);
  }
  watch_set = quit_set;
  sigaddset(&watch_set, watcher_stop_signal());
  pthread_sigmask(SIG_BLOCK, &watch_set, nullptr);
  struct sigaction interrupt {};
  interrupt.sa_sigaction = on_interrupt;
  interrupt.sa_flags = SA_SIGINFO;
  sigemptyset(&interrupt.sa_mask);
  sigaction(printer_interrupt_signal(), &interrupt, nullptr);
  // Until someone takes the quit, a quit signal ends the program at once, as it always did.
  if (pthread_create(&watcher, nullptr, watch, nullptr) == 0) watcher_pid = getpid();
}

void printer_watch_quit_signals(std::function<void(int sig)> give, int give_ms) {
  printer_block_quit_signals();
  static bool registered = false;
  // Once the program ends, what the hand over reaches goes away: from then on a quit signal
  // ends it at once. Registered after what it uses exists, so it runs before that goes.
  if (!registered) registered = std::atexit(stop_handing_over) == 0;
  std::lock_guard<std::mutex> lock(hand_over_mutex);
  hand_over = std::move(give);
  grace_ms = give_ms;
}

void printer_quit_taken(int sig) { quit_taken.store(sig); }

void printer_exit_by_signal(int sig) {
  quit_taken.store(sig);
  ending_signal.store(sig);
  std::exit(128 + sig);
}

void printer_flush_on_exit(printer_port* port) {
  if (exit_port != nullptr && exit_port != port) exit_port->guard_against_signals(false);
  exit_port = port;
  if (port == nullptr) return;
  port->guard_against_signals(true);
  if (!at_exit_registered) at_exit_registered = std::atexit(deliver_at_exit) == 0;
}

void printer_flush_on_exit_forget(printer_port* port) {
  if (exit_port == port) exit_port = nullptr;
}
