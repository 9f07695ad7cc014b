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

void* far_resolve(uint16_t segment, uint16_t offset, uint32_t* readable) {
  if (readable != nullptr) *readable = 0;
  if (segment == 0 || segment >= far_segment_count) return nullptr;
  const far_segment& s = far_segments[segment];
  if (s.base == nullptr || offset > s.size) return nullptr;
  if (readable != nullptr) *readable = s.size - offset;
  return static_cast<uint8_t*>(s.base) + offset;
}
