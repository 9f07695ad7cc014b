// Interrupt 21h: one dispatcher over the function code in AH.
#include "host/dos/dos_host.h"

namespace {

dos_host* installed = nullptr;

}  // namespace

void dos_install(dos_host* host) { installed = host; }

void dos_int21(cpu_regs& r) {
  if (installed == nullptr) {
    r.flags |= cpu_carry;
    return;
  }
  installed->handle(r);
}

// The functions that report errors set or clear the carry; the others leave the flags as
// the caller had them, as MS-DOS does.
void dos_host::handle(cpu_regs& r) {
  switch (reg_hi(r.ax)) {
    case 0x02:  // Character output: DL. Only the bell is heard; other characters have no
                // console to go to (the front end owns the screen) and are dropped. AL = DL.
      if (reg_lo(r.dx) == 0x07) {
        bells_++;
        if (ring_) ring_();
      }
      reg_set_lo(r.ax, reg_lo(r.dx));
      break;
    case 0x19:  // Get current drive: AL, 0 = A.
      reg_set_lo(r.ax, static_cast<uint8_t>(current_drive_));
      break;
    case 0x2A:  // Get date
      get_date(r);
      break;
    case 0x2B:  // Set date
      set_date(r);
      break;
    case 0x2C:  // Get time
      get_time(r);
      break;
    case 0x2D:  // Set time
      set_time(r);
      break;
    case 0x3D:  // Open a file with a handle
      open(r);
      break;
    case 0x3E:  // Close a handle
      close(r);
      break;
    case 0x3F:  // Read from a handle
      read(r);
      break;
    case 0x41:  // Delete a file
      remove(r);
      break;
    case 0x42:  // Move the file pointer
      seek(r);
      break;
    case 0x4C:  // End the program with AL as its exit code
      if (exit_) exit_(reg_lo(r.ax));
      break;
    default:  // Not offered: the carry says so and nothing else changes.
      r.flags |= cpu_carry;
      break;
  }
}
