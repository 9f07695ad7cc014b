// The register blocks: the machine's register frame, as an interrupt handler gets it, and
// os_regs, the block an OS call is made with.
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

// os_call loads all eight registers from it and stores them back with the carry.
struct os_regs {
  uint16_t ax, bx, cx, dx, si, di, es, ds;
  uint16_t carry;  // 1 when the carry flag came back set
};
