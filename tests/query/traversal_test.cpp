/*
 * Checks how build_slices cuts a window of right ascension, given as lo and hi in milliarcseconds,
 * into slices that each lie inside one chunk of 16777216 units. A window whose lo is above hi
 * wraps through RA zero and is split there as well. slices_of turns the array the function fills
 * into pairs, so that whole lists can be compared.
 */
#include <gtest/gtest.h>

#include <vector>

#include "query/traversal.h"

namespace vorn {

namespace {

using Slices = std::vector<std::pair<int32_t, int32_t>>;

// Only the first n entries, the count build_slices returns, are copied, so stale array entries
// never reach the comparison.
Slices slices_of(int32_t lo, int32_t hi) {
  MasRange slices[kMaxSlices];
  int n = build_slices({lo, hi}, slices);
  Slices out;
  for (int i = 0; i < n; ++i) out.emplace_back(slices[i].lo, slices[i].hi);
  return out;
}

TEST(BuildSlices, WindowsInOneChunkAcrossChunksAndThroughRaZero) {
  struct Case {
    const char* name;
    int32_t lo, hi;
    Slices want;
  } cases[] = {
      {"inside chunk 2", 33921530, 38078469, Slices{{33921530, 38078469}}},
      {"begins in chunk 77 and wraps", 1294873791, 406208, Slices{{1294873791, 1308622847}, {0, 406208}}},
      {"wraps from chunk 76", 1290598903, 9001097,
       Slices{{1290598903, 1291845631}, {1291845632, 1308622847}, {0, 9001097}}},
      {"ends on a chunk's last RA", 0, 16777215, Slices{{0, 16777215}}},
      {"starts on a chunk's first RA", 16777216, 16777300, Slices{{16777216, 16777300}}},
      {"two chunks", 16777000, 16777300, Slices{{16777000, 16777215}, {16777216, 16777300}}},
  };
  for (const Case& c : cases) EXPECT_EQ(slices_of(c.lo, c.hi), c.want) << c.name;
}

TEST(BuildSlices, WholeCircleGives78SlicesEndingAt360Degrees) {
  // The whole circle is 0 to 360 degrees less one unit, 1295999999.
  Slices s = slices_of(0, 1295999999);
  // That is 77 full chunks (0 to 76), then a 78th that stops at 360 degrees, not at its chunk's
  // end.
  ASSERT_EQ(s.size(), 78u);
  for (int i = 0; i < 77; ++i) {
    EXPECT_EQ(s[i].first, i * 16777216);
    EXPECT_EQ(s[i].second, i * 16777216 + 16777215);
  }
  EXPECT_EQ(s[77], std::make_pair(1291845632, 1295999999));
}

TEST(BuildSlices, WrappingWindowThatComesBackIntoItsFirstChunkNeeds79) {
  // From just above the start of chunk 5 round the circle to just below it.
  Slices s = slices_of(5 * 16777216 + 10, 5 * 16777216 + 5);
  // One partial slice in chunk 5, full chunks 6 to 77 (72), then 0 to 4 (5), then the start of
  // chunk 5 again: 1 + 72 + 5 + 1 = 79.
  ASSERT_EQ(s.size(), 79u);
  EXPECT_EQ(s.front(), std::make_pair(5 * 16777216 + 10, 5 * 16777216 + 16777215));
  EXPECT_EQ(s.back(), std::make_pair(5 * 16777216, 5 * 16777216 + 5));
}

}  // namespace

}  // namespace vorn
