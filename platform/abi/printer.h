// Printer 0 of the PC BIOS (interrupt 17h): its status bits in AH.
#pragma once

#include <cstdint>

constexpr uint8_t prn_timeout = 0x01;
constexpr uint8_t prn_io_error = 0x08;
constexpr uint8_t prn_selected = 0x10;
constexpr uint8_t prn_no_paper = 0x20;
constexpr uint8_t prn_ack = 0x40;
constexpr uint8_t prn_not_busy = 0x80;

// Ready for a character: not busy and selected.
constexpr uint8_t prn_ready = prn_not_busy | prn_selected;
