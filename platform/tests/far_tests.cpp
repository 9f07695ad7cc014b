/*
 * Checks what a mapped block resolves to, which segments and offsets are refused, and what a full
 * table answers. The table is shared by the whole process, so each test unmaps what it took.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/abi/far.h"

namespace {

TEST(Far, ResolvingGivesWhatMayBeRead) {
  char block[10] = "abcdefghi";
  uint16_t s = far_map(block, 10);
  ASSERT_NE(s, 0);
  uint32_t readable = 0;
  EXPECT_EQ(far_resolve(s, 0, &readable), block);
  EXPECT_EQ(readable, 10u);
  EXPECT_EQ(far_resolve(s, 4, &readable), block + 4);
  EXPECT_EQ(readable, 6u);
  // An offset equal to the size still resolves, with nothing left to read; 11 is the first one
  // refused.
  EXPECT_EQ(far_resolve(s, 10, &readable), block + 10);
  EXPECT_EQ(readable, 0u);
  EXPECT_EQ(far_resolve(s, 11, &readable), nullptr);
  EXPECT_EQ(readable, 0u);
  far_unmap(s);
  EXPECT_EQ(far_resolve(s, 0, &readable), nullptr);
}

TEST(Far, BadSegmentsResolveToNothing) {
  uint32_t readable = 99;
  EXPECT_EQ(far_resolve(0, 0, &readable), nullptr);
  EXPECT_EQ(readable, 0u);
  EXPECT_EQ(far_resolve(far_segment_count, 0, &readable), nullptr);
  EXPECT_EQ(far_resolve(0xFFFF, 0, &readable), nullptr);
  EXPECT_EQ(far_map(nullptr, 4), 0);
  far_unmap(0xFFFF);
}

TEST(Far, AFullTableGivesSegmentZero) {
  char byte;
  std::vector<uint16_t> taken;
  for (;;) {
    uint16_t s = far_map(&byte, 1);
    if (s == 0) break;
    taken.push_back(s);
  }
  // An empty table yields 63 segments, as entry 0 is reserved; the bound of 62 tolerates one
  // already taken.
  EXPECT_GE(taken.size(), static_cast<size_t>(far_segment_count - 2));
  for (uint16_t s : taken) far_unmap(s);
  uint16_t s = far_map(&byte, 1);
  EXPECT_NE(s, 0);
  far_unmap(s);
}

}  // namespace
