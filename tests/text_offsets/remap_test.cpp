/*
 * Checks how half-open byte ranges are rewritten, in place, when a stretch of text is cut out:
 * parts before it stay, parts after it move back by the removed length, and ranges left empty are
 * dropped.
 */
#include <gtest/gtest.h>

#include "text_offsets/text_offsets.h"

namespace tessary::text_offsets {
namespace {

using Ranges = std::vector<ByteRange>;

TEST(RemapRangesAfterEdit, EveryCaseOfOverlap) {
  // Remove [5, 10).
  struct Case {
    const char* name;
    Ranges before;
    Ranges after;
  } cases[] = {
      {"the example", {{0, 3}, {4, 6}, {6, 8}, {9, 12}, {12, 14}}, {{0, 3}, {4, 5}, {5, 7}, {7, 9}}},
      {"wholly before, touching", {{2, 5}}, {{2, 5}}},
      {"wholly after, touching", {{10, 12}}, {{5, 7}}},
      {"inside, exactly", {{5, 10}}, {}},
      {"overlaps the beginning up to the end", {{3, 10}}, {{3, 5}}},
      {"overlaps the end from the start", {{5, 12}}, {{5, 7}}},
      {"covers it", {{1, 20}}, {{1, 15}}},
      {"empty ranges are dropped", {{2, 2}, {12, 12}, {7, 7}}, {}},
      {"order is kept", {{12, 13}, {0, 1}, {8, 11}}, {{7, 8}, {0, 1}, {5, 6}}},
  };
  for (auto& c : cases) {
    // After the call `before` holds the result. In the first row {9, 12} becomes {5, 7}: its start
    // falls inside the cut and lands on 5, its end moves back by 5.
    remap_ranges_after_edit(c.before, 5, 10);
    EXPECT_EQ(c.before, c.after) << c.name;
  }
}

TEST(RemapRangesAfterEdit, NothingRemovedDropsOnlyEmptyRanges) {
  Ranges ranges{{1, 4}, {4, 4}, {6, 9}};
  remap_ranges_after_edit(ranges, 4, 4);
  EXPECT_EQ(ranges, (Ranges{{1, 4}, {6, 9}}));
}

}  // namespace
}  // namespace tessary::text_offsets
