// Printer 0 on the page: a panel beside the desktop that shows what was printed, a form feed
// as a page break, with buttons to download the bytes as a file and to print the text through
// the browser's print dialog. The panel takes every byte at once and is always ready.
#pragma once

#include "host/printer/printer_device.h"

class web_printer_device final : public printer_device {
 public:
  printer_line line(uint64_t) override { return printer_line::ready; }
  bool line_steady() const override { return true; }
  printer_write_result write(const uint8_t* data, size_t size) override;
  std::string describe() const override { return "the page's printer panel"; }
  std::string label() const override { return "panel"; }
};
