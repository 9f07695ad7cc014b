// Far addresses that travel as two 16-bit words.
//
// In this flat build a far address is a native pointer wherever a record has room for one.
// Where it must travel as a segment and an offset (DS:DX of an OS call, ES:BX of the window
// environment's trap, the name in message 100), the segment is a number in this table: a
// block of memory and its length. Resolving a segment and offset gives the pointer and the
// number of bytes that may be read there, so nobody reads past what was handed over.
//
// Each half maps what it hands over (the accessory its parameter block and the buffers of OS
// calls, the window environment message 100's name) and resolves what it is handed. Only the
// one thread that runs the accessory uses the table.
#pragma once

#include <cstdint>

struct far_segment {
  void* base;
  uint32_t size;  // bytes from base that may be read (and written, for a buffer)
};

constexpr int far_segment_count = 64;

// Entry 0 is never used: segment 0 stands for "no address".
inline far_segment far_segments[far_segment_count];

// A free segment for [base, base + size), or 0 when the table is full.
inline uint16_t far_map(void* base, uint32_t size) {
  if (base == nullptr) return 0;
  for (int s = 1; s < far_segment_count; s++) {
    if (far_segments[s].base == nullptr) {
      far_segments[s].base = base;
      far_segments[s].size = size;
      return static_cast<uint16_t>(s);
    }
  }
  return 0;
}

inline void far_unmap(uint16_t segment) {
  if (segment == 0 || segment >= far_segment_count) return;
  far_segments[segment].base = nullptr;
  far_segments[segment].size = 0;
}

// The pointer for segment:offset and the bytes readable from there; null (and 0 bytes) for a
// segment that is not mapped or an offset past its end. Inline: the window environment's trap
// resolves its parameter block so on every call.
inline void* far_resolve(uint16_t segment, uint16_t offset, uint32_t* readable) {
  if (readable != nullptr) *readable = 0;
  if (segment == 0 || segment >= far_segment_count) return nullptr;
  const far_segment& s = far_segments[segment];
  if (s.base == nullptr || offset > s.size) return nullptr;
  if (readable != nullptr) *readable = s.size - offset;
  return static_cast<uint8_t*>(s.base) + offset;
}
