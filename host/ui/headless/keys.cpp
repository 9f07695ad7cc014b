// Key words as a PC keyboard makes them: the scan code in the high byte, the character in
// the low byte. The accessory reads the character; the scan code is there because a real
// keyboard sends one.
#include <cstring>

#include "host/ui/headless/script.h"

namespace {

// The keys of a US keyboard, unshifted and shifted, by scan code.
// clang-format off
struct key_row { uint8_t scan; const char* plain; const char* shifted; };
const key_row key_rows[] = {
  {0x02, "1234567890-=", "!@#$%^&*()_+"},
  {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
  {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
  {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

struct named_key { const char* name; uint16_t word; };
const named_key named_keys[] = {
  {"Return",    0x1C0D},
  {"Enter",     0x1C0D},
  {"Tab",       0x0F09},
  {"Escape",    0x011B},
  {"Esc",       0x011B},
  {"Backspace", 0x0E08},
  {"Space",     0x3920},
  {"Delete",    0x5300},
  {"Insert",    0x5200},
  {"Up",        0x4800},
  {"Down",      0x5000},
  {"Left",      0x4B00},
  {"Right",     0x4D00},
  {"Home",      0x4700},
  {"End",       0x4F00},
  {"PageUp",    0x4900},
  {"PageDown",  0x5100},
  {"F1",        0x3B00},
  {"F2",        0x3C00},
  {"F3",        0x3D00},
  {"F4",        0x3E00},
  {"F5",        0x3F00},
  {"F6",        0x4000},
  {"F7",        0x4100},
  {"F8",        0x4200},
  {"F9",        0x4300},
  {"F10",       0x4400},
};
// clang-format on

bool same_ignoring_case(std::string_view a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; i++)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  return true;
}

}  // namespace

uint16_t script_key_word(char c) {
  if (c == ' ') return 0x3920;
  for (const auto& row : key_rows) {
    for (const char* keys : {row.plain, row.shifted}) {
      const char* at = std::strchr(keys, c);
      if (c != 0 && at != nullptr) {
        auto scan = static_cast<uint8_t>(row.scan + (at - keys));
        return static_cast<uint16_t>((scan << 8) | static_cast<uint8_t>(c));
      }
    }
  }
  return 0;
}

uint16_t script_named_key(std::string_view name) {
  for (const auto& k : named_keys)
    if (same_ignoring_case(name, k.name)) return k.word;
  return 0;
}
