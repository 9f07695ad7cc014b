/*
 * Ties the printer port to the environment's loop and lets its byte counts decide when held
 * deletions may go. The hooks capture their arguments by reference, so these must outlive them.
 */
#include "app/printer_hooks.h"

#include <climits>
#include <optional>

void app_attach_printer(env_core& core, printer_port& port) {
  core.add_idle_hook([&port](int64_t now_us) { port.poll(now_us); },
                     [&port] { return port.next_poll_us(); });
  core.set_spin_progress([&port] { return port.accepted(); });
  core.set_status_source([&port] { return port.shown(); });
}

void app_hold_deletions(env_core& core, printer_port& port, dos_host& dos) {
  dos.set_delete_hold([&port]() -> std::optional<uint64_t> {
    uint64_t taken = port.accepted();
    // With 500 bytes accepted and 300 settled the mark is 500; with both at 500 there is nothing
    // to wait for.
    if (port.settled() >= taken) return std::nullopt;
    return taken;
  });
  core.add_idle_hook(
      [&port, &dos](int64_t) {
        if (dos.deletions_held()) dos.release_deletions(port.settled());
      },
      [&core, &port, &dos]() -> int64_t {
        if (!dos.deletions_held()) return INT64_MAX;
        if (port.settled() >= dos.first_held_mark()) return 0;
        return core.clock().now_us() + app_held_check_us;
      });
  port.add_exit_hook([&dos](uint64_t settled) {
    // Release comes first, so that only what is still unsettled is kept.
    dos.release_deletions(settled);
    dos.keep_held_deletions();
  });
}
