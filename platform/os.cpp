/*
 * Turns each OS service into a register block, one or two raisings of interrupt 21h and a reading
 * of the answer. Every request passes through os_call, which copies the block into a register
 * frame and back. File names and read buffers hold a segment only for the length of their call.
 * Changing one field of the date or time first reads the current value, then sets the whole of it.
 */
#include "platform/os.h"

#include "platform/abi/far.h"

void os_call(os_regs& r) {
  cpu_regs c{r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.es, r.ds, 0};
  // The caller's carry goes in too, so a handler that leaves the flag alone hands it back
  // unchanged.
  if (r.carry) c.flags |= cpu_carry;
  int_raise(int_dos, c);
  r.ax = c.ax;
  r.bx = c.bx;
  r.cx = c.cx;
  r.dx = c.dx;
  r.si = c.si;
  r.di = c.di;
  r.es = c.es;
  r.ds = c.ds;
  r.carry = (c.flags & cpu_carry) ? 1 : 0;
}

namespace {

os_regs call_ah(uint8_t ah) {
  os_regs r{};
  r.ax = reg_make(ah, 0);
  os_call(r);
  return r;
}

// A zero-terminated name goes to the OS as DS:DX over the name and its terminator.
uint32_t name_size(const char* name) {
  // The scan gives up at 32767 characters, which bounds the mapped size at 32768 bytes.
  uint32_t n = 0;
  while (n < 32767 && name[n] != 0) n++;
  return n + 1;
}

os_regs call_with_name(uint8_t ah, uint8_t al, const char* name) {
  os_regs r{};
  r.ax = reg_make(ah, al);
  uint16_t segment = far_map(const_cast<char*>(name), name_size(name));
  r.ds = segment;
  r.dx = 0;
  os_call(r);
  // Without this, the 63 usable segments would be used up after as many calls.
  far_unmap(segment);
  return r;
}

int16_t set_date(uint16_t year, uint16_t month_day) {
  os_regs r{};
  r.ax = reg_make(0x2B, 0);
  r.cx = year;
  r.dx = month_day;
  os_call(r);
  // The verdict is in AL, not in the carry: 0 means the date was taken.
  return reg_lo(r.ax) == 0 ? 1 : 0;
}

int16_t set_time(uint16_t hour_minute, uint16_t seconds) {
  os_regs r{};
  r.ax = reg_make(0x2D, 0);
  r.cx = hour_minute;
  r.dx = seconds;
  os_call(r);
  return reg_lo(r.ax) == 0 ? 1 : 0;
}

}  // namespace

void os_beep() {
  os_regs r{};
  r.ax = reg_make(0x02, 0);
  r.dx = 7;
  os_call(r);
}

int16_t os_get_drive() { return reg_lo(call_ah(0x19).ax); }

uint16_t os_get_year() { return call_ah(0x2A).cx; }

uint16_t os_get_month_day() { return call_ah(0x2A).dx; }

int16_t os_set_year(uint16_t year) {
  // 83 gives 2083 and 84 gives 1984, so two-digit years cover 1984 to 2083.
  uint16_t full =
      year <= 83 ? static_cast<uint16_t>(2000 + year) : static_cast<uint16_t>(1900 + year);
  return set_date(full, os_get_month_day());
}

// The year and the other field come from one reading of the date, as the time's do below.
int16_t os_set_month(uint16_t month) {
  os_regs now = call_ah(0x2A);
  return set_date(now.cx, reg_make(static_cast<uint8_t>(month), reg_lo(now.dx)));
}

int16_t os_set_day(uint16_t day) {
  os_regs now = call_ah(0x2A);
  return set_date(now.cx, reg_make(reg_hi(now.dx), static_cast<uint8_t>(day)));
}

uint16_t os_get_hour_minute() { return call_ah(0x2C).cx; }

uint16_t os_get_seconds() { return call_ah(0x2C).dx; }

int16_t os_set_hour(uint16_t hour) {
  os_regs now = call_ah(0x2C);
  return set_time(reg_make(static_cast<uint8_t>(hour), reg_lo(now.cx)), now.dx);
}

int16_t os_set_minute(uint16_t minute) {
  os_regs now = call_ah(0x2C);
  return set_time(reg_make(reg_hi(now.cx), static_cast<uint8_t>(minute)), now.dx);
}

uint16_t os_open(const char* name, uint8_t mode) {
  os_regs r = call_with_name(0x3D, mode, name);
  // With the carry set AX holds an error code, which must not pass for a handle.
  return r.carry ? 0 : r.ax;
}

int16_t os_close(uint16_t handle) {
  os_regs r{};
  r.ax = reg_make(0x3E, 0);
  r.bx = handle;
  os_call(r);
  return r.carry ? 0 : 1;
}

uint16_t os_read(uint16_t handle, uint16_t count, void* buffer) {
  os_regs r{};
  r.ax = reg_make(0x3F, 0);
  r.bx = handle;
  r.cx = count;
  // The mapped length is the count asked for, so whoever resolves DS:DX learns where the buffer
  // ends.
  uint16_t segment = far_map(buffer, count);
  r.ds = segment;
  r.dx = 0;
  os_call(r);
  far_unmap(segment);
  return r.carry ? 0 : r.ax;
}

void os_delete(const char* name) { call_with_name(0x41, 0, name); }

uint32_t os_seek(uint16_t handle, uint8_t method, uint32_t offset) {
  os_regs r{};
  r.ax = reg_make(0x42, method);
  r.bx = handle;
  r.cx = static_cast<uint16_t>(offset >> 16);
  r.dx = static_cast<uint16_t>(offset & 0xFFFF);
  os_call(r);
  return (static_cast<uint32_t>(r.dx) << 16) | r.ax;
}

void os_exit(uint8_t code) {
  os_regs r{};
  r.ax = reg_make(0x4C, code);
  os_call(r);
}
