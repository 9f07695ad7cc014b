// The machine's interrupt vectors and register frame.
//
// The accessory reaches the window environment, the OS and the printer only by raising an
// interrupt, as it would on the real machine. The table lives here, in the machine's low
// memory; whoever serves the interrupts fills it before the accessory starts.
#pragma once

#include <cstdint>

struct cpu_regs {
  uint16_t ax, bx, cx, dx, si, di, es, ds;
  uint16_t flags;
};

constexpr uint16_t cpu_carry = 0x0001;

inline uint8_t reg_hi(uint16_t r) { return static_cast<uint8_t>(r >> 8); }
inline uint8_t reg_lo(uint16_t r) { return static_cast<uint8_t>(r & 0xFF); }
inline uint16_t reg_make(uint8_t hi, uint8_t lo) { return static_cast<uint16_t>((hi << 8) | lo); }
inline void reg_set_hi(uint16_t& r, uint8_t hi) { r = reg_make(hi, reg_lo(r)); }
inline void reg_set_lo(uint16_t& r, uint8_t lo) { r = reg_make(reg_hi(r), lo); }

using int_handler = void (*)(cpu_regs& regs);

// Segment 0: one handler per interrupt number; null is an interrupt nobody serves, which
// returns at once with every register as it was.
extern int_handler int_vectors[256];

inline void int_raise(uint8_t number, cpu_regs& regs) {
  int_handler handler = int_vectors[number];
  if (handler != nullptr) handler(regs);
}

// Interrupts off and on around a read of the table. One thread runs everything, so these
// only mark the places where the real machine needs them.
void int_disable();
void int_enable();

constexpr uint8_t int_xol = 0xEF;
constexpr uint8_t int_dos = 0x21;
constexpr uint8_t int_printer = 0x17;
