// The bytes a text file should reach the printer as: the reference that the printing tests
// (and the printing benchmark) compare printer 0's output with. Header only, so that a test
// in any folder can include it without another library.
#pragma once

#include <string>

// Tabs as spaces to the next multiple of 8, the column counted from the last carriage return
// over the bytes of 32 and up; every other byte as it is.
inline std::string expand_tabs(const std::string& text) {
  std::string out;
  int column = 0;
  for (unsigned char c : text) {
    if (c == '\t') {
      do out += ' ';
      while (++column % 8 != 0);
      continue;
    }
    out += static_cast<char>(c);
    if (c == '\r') column = 0;
    if (c >= 32) column++;
  }
  return out;
}
