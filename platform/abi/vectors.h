// The machine's interrupt vectors.
//
// The accessory reaches the window environment, the OS and the printer only by raising an
// interrupt, as it would on the real machine. The table lives here, in the machine's low
// memory; whoever serves the interrupts fills it before the accessory starts.
#pragma once

#include "platform/abi/registers.h"

using int_handler = void (*)(cpu_regs& regs);

// Segment 0: one handler per interrupt number; null is an interrupt nobody serves, which
// returns at once with every register as it was.
inline int_handler int_vectors[256];

constexpr uint8_t int_xol = 0xEF;
constexpr uint8_t int_dos = 0x21;
constexpr uint8_t int_printer = 0x17;

// Interrupts off and on around a change or a read of the table. One thread runs everything,
// so these only mark the places where the real machine needs them.
inline void int_disable() {}
inline void int_enable() {}
