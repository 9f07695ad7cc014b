// The OS of the clock's test machine (clock/tests/fake_machine.h): the host's own, on a
// virtual clock, so that the clock's tests meet the OS's own checks of a date and time.
#include <memory>

#include "clock/tests/fake_machine.h"
#include "host/clock/clock.h"
#include "host/dos/dos_host.h"

namespace {

std::unique_ptr<virtual_clock> clock_now;
std::unique_ptr<dos_host> os;

}  // namespace

void machine_os_start() {
  clock_now = std::make_unique<virtual_clock>(clock_local_us(2026, 1, 1, 12, 0, 0));
  os = std::make_unique<dos_host>(*clock_now);
}

void machine_os_stop() {
  os.reset();
  clock_now.reset();
}

void machine_os_call(cpu_regs& r) { os->handle(r); }

date_time os_now() {
  dos_date d = os->date();
  dos_time t = os->time();
  return {d.year, d.month, d.day, t.hour, t.minute, t.second, t.hundredths};
}

void os_set(const date_time& t) {
  ASSERT_TRUE(os->set_date(t.year, t.month, t.day));
  ASSERT_TRUE(os->set_time(t.hour, t.minute, t.second, t.hundredths));
}

void machine_advance_ms(int ms) { clock_now->advance_us(ms * 1000LL); }
