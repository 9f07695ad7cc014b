/*
 * Cuts rectangles into pieces that do not overlap; region subtraction applies that cut to each
 * rectangle in turn, so a region without overlaps stays so.
 */
#include "host/xol/env_geometry.h"

void env_subtract(const env_rect& a, const env_rect& b, env_region& out) {
  if (a.empty()) return;
  env_rect cut = env_intersect(a, b);
  if (cut.empty()) {
    out.push_back(a);
    return;
  }
  // The bands take a's full width, the sides only the cut's rows, so no corner is counted twice:
  // {0,0,10,10} minus {2,3,4,5} gives {0,0,10,3}, {0,8,10,2}, {0,3,2,5} and {6,3,4,5}.
  if (cut.y > a.y) out.push_back({a.x, a.y, a.w, cut.y - a.y});
  if (cut.bottom() < a.bottom()) out.push_back({a.x, cut.bottom(), a.w, a.bottom() - cut.bottom()});
  if (cut.x > a.x) out.push_back({a.x, cut.y, cut.x - a.x, cut.h});
  if (cut.right() < a.right()) out.push_back({cut.right(), cut.y, a.right() - cut.right(), cut.h});
}

void env_region_subtract(env_region& region, const env_rect& b) {
  if (b.empty()) return;
  env_region out;
  // One rectangle split into four adds three.
  out.reserve(region.size() + 3);
  for (const env_rect& r : region) env_subtract(r, b, out);
  region.swap(out);
}

env_region env_region_minus(const env_region& a, const env_region& b) {
  env_region out = a;
  for (const env_rect& r : b) env_region_subtract(out, r);
  return out;
}

env_region env_region_clip(const env_region& a, const env_rect& clip) {
  env_region out;
  for (const env_rect& r : a) {
    env_rect c = env_intersect(r, clip);
    if (!c.empty()) out.push_back(c);
  }
  return out;
}

long env_region_area(const env_region& a) {
  long area = 0;
  for (const env_rect& r : a) area += static_cast<long>(r.w) * r.h;
  return area;
}
