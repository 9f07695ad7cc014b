#include "app/printer_hooks.h"

void app_attach_printer(env_core& core, printer_port& port) {
  core.add_idle_hook([&port](int64_t) { port.poll(); }, [&port] { return port.next_poll_us(); });
  core.set_spin_progress([&port] { return port.accepted(); });
  core.set_status_source([&port] { return port.shown(); });
}
