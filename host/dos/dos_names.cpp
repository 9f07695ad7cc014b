#include "host/dos/dos_names.h"

#include <cstdint>

#include "host/dos/dos_cp437.h"

namespace {

// The character at s[i] and its length in bytes; length 1 and -1 for a byte that does not
// begin a well-formed sequence (overlong forms and surrogates included).
char32_t decode(std::string_view s, size_t i, size_t* len) {
  auto b = [&](size_t k) { return static_cast<uint8_t>(s[i + k]); };
  *len = 1;
  uint8_t c = b(0);
  if (c < 0x80) return c;
  size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (n == 0 || i + n > s.size()) return static_cast<char32_t>(-1);
  char32_t v = c & (0x7F >> n);
  for (size_t k = 1; k < n; k++) {
    if ((b(k) & 0xC0) != 0x80) return static_cast<char32_t>(-1);
    v = (v << 6) | (b(k) & 0x3F);
  }
  const char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < least[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
    return static_cast<char32_t>(-1);
  *len = n;
  return v;
}

}  // namespace

std::string dos_cp437_name(std::string_view on_disk) {
  std::string out;
  for (size_t i = 0; i < on_disk.size();) {
    size_t len = 1;
    char32_t c = decode(on_disk, i, &len);
    i += len;
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    char shown = '?';
    for (int k = 0x80; k < 0x100; k++) {
      if (dos_cp437[k] == c) {
        shown = static_cast<char>(k);
        break;
      }
    }
    out += shown;
  }
  return out;
}
