// The floor of printing: the spooler's steps over handlers that do only what must be done.
#include "bench/printing/printing_floor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/abi/far.h"
#include "platform/os.h"
#include "platform/xol.h"
#include "shell/shell.h"
#include "spooler/spooler.h"

namespace {

constexpr size_t write_bytes = 64 * 1024;

uint8_t out_buffer[write_bytes];
size_t out_used = 0;
int out_fd = -1;
uint64_t out_total = 0;

void write_out() {
  size_t done = 0;
  while (done < out_used) {
    ssize_t n = ::write(out_fd, out_buffer + done, out_used - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  out_total += done;
  out_used = 0;
}

// The window environment's answer to an idle pass: the timer, nothing else; every other
// operation (the spooler's redraws, the clock's tick now and then) answers 0.
void floor_trap(cpu_regs& r) {
  auto* pb = static_cast<param_block*>(far_resolve(r.es, r.bx, nullptr));
  pb->int_out[0] = pb->control[0] == xol_op_event_multi ? xol_ev_timer : 0;
}

// Printer 0 always ready: a status, or a byte stored.
void floor_printer(cpu_regs& r) {
  if (reg_hi(r.ax) == 0x00) {
    out_buffer[out_used++] = reg_lo(r.ax);
    if (out_used == write_bytes) write_out();
  }
  r.ax = reg_make(prn_ready, reg_lo(r.ax));
}

// The four calls of a refill, each one system call on the Linux file; the name is its path.
void floor_dos(cpu_regs& r) {
  r.flags &= static_cast<uint16_t>(~cpu_carry);
  switch (reg_hi(r.ax)) {
    case 0x3D: {  // Open
      auto* name = static_cast<const char*>(far_resolve(r.ds, r.dx, nullptr));
      int fd = ::open(name, O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        r.flags |= cpu_carry;
        return;
      }
      r.ax = static_cast<uint16_t>(fd);
      return;
    }
    case 0x42: {  // Seek from the start
      off_t at = ::lseek(r.bx, static_cast<off_t>((uint32_t{r.cx} << 16) | r.dx), SEEK_SET);
      r.ax = static_cast<uint16_t>(at & 0xFFFF);
      r.dx = static_cast<uint16_t>(at >> 16);
      return;
    }
    case 0x3F: {  // Read
      void* buffer = far_resolve(r.ds, r.dx, nullptr);
      ssize_t n = ::read(r.bx, buffer, r.cx);
      r.ax = static_cast<uint16_t>(n < 0 ? 0 : n);
      return;
    }
    case 0x3E:  // Close
      ::close(r.bx);
      return;
    default:
      r.flags |= cpu_carry;
      return;
  }
}

}  // namespace

floor_result floor_print(const std::string& path, const std::string& out_path) {
  floor_result result;
  out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out_fd < 0) return result;
  out_used = 0;
  out_total = 0;

  const int_handler saved_xol = int_vectors[int_xol], saved_dos = int_vectors[int_dos],
                    saved_printer = int_vectors[int_printer], saved_prn = prn_vector;
  int_vectors[int_xol] = floor_trap;
  int_vectors[int_dos] = floor_dos;
  int_vectors[int_printer] = floor_printer;
  prn_save_vector();

  // The file queued as message 100 would queue it, and the shell's own passes until the
  // queue is empty again (the entry's end brings its form feed).
  spl_add_file(static_cast<uint16_t>(path.size()), path.c_str(),
               static_cast<uint32_t>(path.size() + 1), 1, 0);
  while (spool_count != 0) {
    acc_pass();
    result.passes++;
  }
  write_out();
  ::close(out_fd);
  out_fd = -1;

  int_vectors[int_xol] = saved_xol;
  int_vectors[int_dos] = saved_dos;
  int_vectors[int_printer] = saved_printer;
  prn_vector = saved_prn;
  result.bytes = out_total;
  return result;
}
