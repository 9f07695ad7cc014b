// Rectangles and regions (lists of rectangles that do not overlap) in screen pixels.
//
// A rectangle covers x <= px < x + w and y <= py < y + h, so two rectangles whose edges only
// touch do not meet.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

struct env_rect {
  int x = 0, y = 0, w = 0, h = 0;

  bool empty() const { return w <= 0 || h <= 0; }
  int right() const { return x + w; }
  int bottom() const { return y + h; }
  bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
  bool operator==(const env_rect&) const = default;
};

struct env_point {
  int x = 0, y = 0;
  bool operator==(const env_point&) const = default;
};

// The common part of a and b; empty (w or h 0) when they do not meet.
inline env_rect env_intersect(const env_rect& a, const env_rect& b) {
  int l = std::max(a.x, b.x), t = std::max(a.y, b.y);
  int r = std::min(a.right(), b.right()), btm = std::min(a.bottom(), b.bottom());
  if (l >= r || t >= btm) return {l, t, 0, 0};
  return {l, t, r - l, btm - t};
}

// A rectangle given as four words: x, y, w, h.
inline env_rect env_rect_from(const int16_t* words) {
  return {words[0], words[1], words[2], words[3]};
}

inline bool env_meets(const env_rect& a, const env_rect& b) { return !env_intersect(a, b).empty(); }

// The smallest rectangle holding both; an empty one counts for nothing.
inline env_rect env_union(const env_rect& a, const env_rect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  int l = std::min(a.x, b.x), t = std::min(a.y, b.y);
  return {l, t, std::max(a.right(), b.right()) - l, std::max(a.bottom(), b.bottom()) - t};
}

using env_region = std::vector<env_rect>;

// Appends a minus b to out: at most four rectangles (a band above, one below, then the parts
// left and right of b within b's rows).
void env_subtract(const env_rect& a, const env_rect& b, env_region& out);
// The region minus one rectangle, in place.
void env_region_subtract(env_region& region, const env_rect& b);
// The region minus another region.
env_region env_region_minus(const env_region& a, const env_region& b);
// The region clipped to one rectangle.
env_region env_region_clip(const env_region& a, const env_rect& clip);
long env_region_area(const env_region& a);
