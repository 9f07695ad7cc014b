#include "host/ui/web/web_keys.h"

#include <string>

#include "host/ui/headless/script.h"

namespace {

// The keypad's keys by the browser's code: the scan code, and the character it always types.
struct pad_row {
  const char* code;
  uint8_t scan;
  uint8_t ch;
};
// clang-format off
const pad_row pad_rows[] = {
  {"Numpad7", 0x47, '7'}, {"Numpad8", 0x48, '8'}, {"Numpad9", 0x49, '9'},
  {"NumpadSubtract", 0x4A, '-'},
  {"Numpad4", 0x4B, '4'}, {"Numpad5", 0x4C, '5'}, {"Numpad6", 0x4D, '6'},
  {"NumpadAdd", 0x4E, '+'},
  {"Numpad1", 0x4F, '1'}, {"Numpad2", 0x50, '2'}, {"Numpad3", 0x51, '3'},
  {"Numpad0", 0x52, '0'}, {"NumpadDecimal", 0x53, '.'},
  {"NumpadMultiply", 0x37, '*'}, {"NumpadDivide", 0x35, '/'}, {"NumpadEnter", 0x1C, 0x0D},
};
// F11 and F12 came with the enhanced keyboard; the BIOS gives them 85h and 86h.
struct extra_row {
  const char* key;
  uint16_t word;
};
const extra_row extra_rows[] = {{"F11", 0x8500}, {"F12", 0x8600}};
// clang-format on

uint16_t word(uint8_t scan, uint8_t ch) { return static_cast<uint16_t>((scan << 8) | ch); }

}  // namespace

web_key web_key_of(std::string_view code, std::string_view key, unsigned mods) {
  web_key out;
  const bool ctrl = mods & web_mod_ctrl;
  const bool alt = mods & web_mod_alt;
  if (mods & web_mod_shift) out.shift |= 2;
  if (ctrl) out.shift |= 4;
  if (alt) out.shift |= 8;

  for (const pad_row& p : pad_rows) {
    if (code == p.code) {
      out.word = word(p.scan, alt ? 0 : p.ch);
      return out;
    }
  }
  // A key with a name: the browser's names are the script's, but for the arrows.
  if (key.size() > 1) {
    std::string_view name = key;
    if (name.substr(0, 5) == "Arrow") name.remove_prefix(5);
    uint16_t w = script_named_key(name);
    for (const extra_row& e : extra_rows)
      if (key == e.key) w = e.word;
    if (w != 0 && alt) w &= 0xFF00;
    out.word = w;
    return out;
  }
  if (key.size() != 1) return out;
  auto c = static_cast<unsigned char>(key[0]);
  if (c < 0x20 || c >= 0x7F) return out;
  uint16_t typed = script_key_word(static_cast<char>(c));
  auto scan = static_cast<uint8_t>(typed >> 8);
  if (scan == 0) return out;
  if (ctrl && !alt && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
    out.word = word(scan, static_cast<uint8_t>((c | 0x20) - 'a' + 1));
  } else if (alt && !ctrl) {
    out.word = word(scan, 0);
  } else {
    // Control with Alt is how some systems type AltGr: that is text.
    out.word = typed;
  }
  return out;
}
