/*
 * Plain loops over bytes and characters. None of them checks the size of a destination, so callers
 * must provide the room.
 */
#include "shell/util.h"

void str_copy(char* to, const char* from) {
  do {
    *to++ = *from;
  } while (*from++ != 0);
}

int16_t str_len(const char* s) {
  int16_t n = 0;
  while (n < 32767 && s[n] != 0) n++;
  return n;
}

int16_t str_equal(const char* a, const char* b) {
  for (;; a++, b++) {
    if (*a != *b) return 0;
    if (*a == 0) return 1;
  }
}

char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

void mem_copy(void* to, const void* from, uint16_t count) {
  auto* t = static_cast<uint8_t*>(to);
  auto* f = static_cast<const uint8_t*>(from);
  for (uint16_t i = 0; i < count; i++) t[i] = f[i];
}

int32_t mul32(int32_t a, int32_t b) {
  // Unsigned multiplication wraps modulo 2^32, where signed overflow would be undefined.
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
