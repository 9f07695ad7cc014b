/*
 * Hands out numbers for blocks of memory, taking the lowest free entry from 1 up; a null base
 * marks an entry as free, so unmapping just clears it.
 */
#include "platform/far.h"

far_segment far_segments[far_segment_count];

uint16_t far_map(void* base, uint32_t size) {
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

void far_unmap(uint16_t segment) {
  if (segment == 0 || segment >= far_segment_count) return;
  far_segments[segment].base = nullptr;
  far_segments[segment].size = 0;
}
