// Small helpers the accessory shares: strings, blocks of bytes, 32-bit arithmetic for the
// clock's millisecond values.
#pragma once

#include <cstdint>

// Copies a zero-terminated string with its terminator.
void str_copy(char* to, const char* from);
// The length of a zero-terminated string, searching at most 32767 bytes.
int16_t str_len(const char* s);
// 1 when the two strings are equal, terminator included, else 0.
int16_t str_equal(const char* a, const char* b);
// Upper-cases "a" to "z" only.
char to_upper(char c);
// Copies a block of bytes in ascending order.
void mem_copy(void* to, const void* from, uint16_t count);
// 32-bit multiplication, the low 32 bits.
int32_t mul32(int32_t a, int32_t b);
