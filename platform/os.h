// The OS services (interrupt 21h) and printer 0 of the PC BIOS (interrupt 17h).
//
// An OS operation returns 1 for success and 0 for failure, or the value asked for with 0
// standing for failure; callers test for 0.
#pragma once

#include <cstdint>

#include "platform/abi/printer.h"
#include "platform/abi/registers.h"
#include "platform/interrupts.h"

// Loads all eight registers, raises interrupt 21h and stores them back with the carry.
void os_call(os_regs& regs);

// 02h: the bell (DL = 7).
void os_beep();
// 19h: the current drive, 0 = A.
int16_t os_get_drive();
// 2Ah: CX the year; DX month (high byte) and day.
uint16_t os_get_year();
uint16_t os_get_month_day();
// 2Bh: one of year, month or day new, the others as 2Ah gives them. A year y of 83 or less
// is 2000 + y, else 1900 + y. 1 when the OS took the date.
int16_t os_set_year(uint16_t year);
int16_t os_set_month(uint16_t month);
int16_t os_set_day(uint16_t day);
// 2Ch: CX hour (high byte) and minute; DX seconds (high byte) and hundredths.
uint16_t os_get_hour_minute();
uint16_t os_get_seconds();
// 2Dh: the hour or the minute replaced in what 2Ch gave. 1 when the OS took the time.
int16_t os_set_hour(uint16_t hour);
int16_t os_set_minute(uint16_t minute);
// 3Dh: the handle, 0 when the file cannot be opened.
uint16_t os_open(const char* name, uint8_t mode);
// 3Eh: 1 when the handle was closed.
int16_t os_close(uint16_t handle);
// 3Fh: the bytes read, 0 at the end of the file or when the read fails.
uint16_t os_read(uint16_t handle, uint16_t count, void* buffer);
// 41h: deletes the file; the result is not reported.
void os_delete(const char* name);
// 42h: moves the file pointer; the new offset (DX:AX).
uint32_t os_seek(uint16_t handle, uint8_t method, uint32_t offset);
// 4Ch: ends the program with AL as its exit code.
void os_exit(uint8_t code);

// The printer handler in force when printing began, saved once from vector 17h.
extern int_handler prn_vector;
void prn_save_vector();

// Function `function` of printer 0 with AL = c, through the saved handler, as the interrupt
// would call it; AH as the handler left it.
inline uint8_t prn_call(uint8_t function, uint8_t c) {
  cpu_regs r{};
  r.ax = reg_make(function, c);
  r.dx = 0;
  if (prn_vector != nullptr) prn_vector(r);
  return reg_hi(r.ax);
}

// 1 when printer 0 took the character: its status must say not busy and selected (0x90),
// and the output must not time out. Inline: the spooler hands every byte over so, between
// any two events.
inline int16_t prn_put(uint8_t c) {
  uint8_t status = prn_call(0x02, 0);
  if ((status & prn_ready) != prn_ready) return 0;
  status = prn_call(0x00, c);
  if (status & prn_timeout) return 0;
  return 1;
}
