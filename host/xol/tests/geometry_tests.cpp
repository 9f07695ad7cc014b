// Rectangles and regions.
#include <gtest/gtest.h>

#include "host/xol/env_geometry.h"

namespace {

// One subtraction a minus b. In "corner", b covers 5 by 5 of a's 100, so 75 remain as an L, which
// takes 2 rectangles.
struct subtract_case {
  const char* what;
  env_rect a, b;
  long area;
  // Pins how a is cut up as well as the area: a hole leaves 4 pieces, an untouched a stays whole
  // as 1, an empty a gives none.
  size_t pieces;
};

TEST(Geometry, SubtractLeavesWhatIsNotCovered) {
  // clang-format off
  const subtract_case cases[] = {
    {"apart",            {0, 0, 10, 10}, {20, 20, 5, 5},   100, 1},
    {"touching right",   {0, 0, 10, 10}, {10, 0, 5, 10},   100, 1},
    {"touching below",   {0, 0, 10, 10}, {0, 10, 10, 5},   100, 1},
    {"covering",         {0, 0, 10, 10}, {-1, -1, 20, 20},   0, 0},
    {"hole",             {0, 0, 10, 10}, {3, 3, 4, 4},      84, 4},
    {"right half",       {0, 0, 10, 10}, {5, -5, 20, 20},   50, 1},
    {"corner",           {0, 0, 10, 10}, {5, 5, 10, 10},    75, 2},
    {"empty a",          {0, 0, 0, 10},  {0, 0, 5, 5},       0, 0},
  };
  // clang-format on
  for (const subtract_case& c : cases) {
    SCOPED_TRACE(c.what);
    env_region out;
    env_subtract(c.a, c.b, out);
    EXPECT_EQ(env_region_area(out), c.area);
    EXPECT_EQ(out.size(), c.pieces);
    // Area and count would also pass for pieces in the wrong place, so each must miss b and lie
    // wholly inside a.
    for (const env_rect& r : out) {
      EXPECT_FALSE(env_meets(r, c.b));
      EXPECT_EQ(env_intersect(r, c.a), r);
    }
  }
}

// Right and bottom edges are exclusive: x 0 with width 10 covers 0 to 9, so a neighbour at 10
// shares nothing, while one at 9, 9 shares a single pixel.
TEST(Geometry, TouchingEdgesDoNotMeet) {
  EXPECT_FALSE(env_meets({0, 0, 10, 10}, {10, 0, 10, 10}));
  EXPECT_FALSE(env_meets({0, 0, 10, 10}, {0, 10, 10, 10}));
  EXPECT_TRUE(env_meets({0, 0, 10, 10}, {9, 9, 10, 10}));
  EXPECT_TRUE(env_intersect({0, 0, 10, 10}, {10, 0, 1, 1}).empty());
}

TEST(Geometry, RegionMinusRegion) {
  env_region a{{0, 0, 100, 100}};
  env_region b{{10, 10, 20, 20}, {50, 50, 100, 100}, {0, 0, 5, 5}};
  env_region d = env_region_minus(a, b);
  // The second rectangle of b runs past a, so just its 50 by 50 part counts. The three do not
  // overlap, so their areas simply subtract, leaving 7075.
  EXPECT_EQ(env_region_area(d), 10000 - 400 - 2500 - 25);
  for (const env_rect& r : d)
    for (const env_rect& x : b) EXPECT_FALSE(env_meets(r, x));
}

}  // namespace
