#include <gtest/gtest.h>

#include "spellcheck/ranges.h"

namespace tessary::spellcheck {
namespace {

using Ranges = std::vector<ByteRange>;

TEST(SpellRangesTest, RemovalRuleCarriesEachRangeAcrossADeletion) {
  // Bytes [10, 20) removed.
  struct Case {
    ByteRange range;
    std::optional<ByteRange> after;
  };
  const Case cases[] = {
      {{2, 10}, ByteRange{2, 10}},   // ends where the cut starts: unchanged
      {{20, 25}, ByteRange{10, 15}}, // starts where it ends: moves back
      {{12, 18}, std::nullopt},      // wholly removed
      {{10, 20}, std::nullopt},      // exactly the cut
      {{15, 30}, ByteRange{10, 20}}, // across the cut's end: the part after
      {{5, 15}, ByteRange{5, 10}},   // across its start: the part before
      {{5, 25}, ByteRange{5, 15}},   // around it: shrinks
  };
  for (const Case& c : cases) {
    Ranges ranges{c.range};
    apply_removal(ranges, 10, 10);
    EXPECT_EQ(ranges, c.after ? Ranges{*c.after} : Ranges{}) << c.range.first << ".." << c.range.second;
    // The sorted list's version agrees, between neighbours that stay put
    // and neighbours that move.
    Ranges sorted{{0, 1}, c.range, {40, 42}};
    apply_removal_sorted(sorted, 10, 10);
    Ranges expected{{0, 1}};
    if (c.after) expected.push_back(*c.after);
    expected.emplace_back(30, 32);
    EXPECT_EQ(sorted, expected) << c.range.first << ".." << c.range.second;
  }
}

TEST(SpellRangesTest, InsertionRuleMovesRangesAtOrAfterThePointAndGrowsRangesAroundIt) {
  // Three bytes inserted at 10.
  const std::pair<ByteRange, ByteRange> cases[] = {
      {{10, 14}, {13, 17}},  // starts at the point: moves
      {{6, 10}, {6, 10}},    // ends there: stays
      {{8, 12}, {8, 15}},    // holds it: lengthens
      {{20, 22}, {23, 25}},
      {{0, 4}, {0, 4}},
  };
  for (const auto& [before, after] : cases) {
    Ranges ranges{before};
    apply_insertion(ranges, 10, 3);
    EXPECT_EQ(ranges, Ranges{after}) << before.first << ".." << before.second;
    Ranges sorted{before, {30, 31}};
    apply_insertion_sorted(sorted, 10, 3);
    EXPECT_EQ(sorted, (Ranges{after, {33, 34}})) << before.first << ".." << before.second;
  }
}

TEST(SpellRangesTest, AddingADirtyRangeMergesWhatItOverlapsOrTouchesAndKeepsTheOrder) {
  struct Case {
    Ranges before;
    ByteRange added;
    Ranges after;
  };
  const Case cases[] = {
      {{}, {3, 5}, {{3, 5}}},
      {{{10, 12}}, {3, 5}, {{3, 5}, {10, 12}}},
      {{{1, 2}, {10, 12}}, {3, 5}, {{1, 2}, {3, 5}, {10, 12}}},
      {{{3, 5}}, {5, 8}, {{3, 8}}},                      // touching after
      {{{5, 8}}, {3, 5}, {{3, 8}}},                      // touching before
      {{{1, 3}, {5, 6}, {8, 9}, {20, 30}}, {2, 8}, {{1, 9}, {20, 30}}},
      {{{1, 3}}, {4, 4}, {{1, 3}}},                      // empty: nothing
      {{{0, 100}}, {10, 20}, {{0, 100}}},
  };
  for (const Case& c : cases) {
    DirtyRanges dirty{c.before, false};
    add_dirty_range(dirty, c.added.first, c.added.second);
    EXPECT_EQ(dirty.ranges, c.after);
  }
  DirtyRanges all{{}, true};
  add_dirty_range(all, 1, 5);
  EXPECT_TRUE(all.ranges.empty());
}

TEST(SpellRangesTest, CuttingARangeOutOfTheDirtyListKeepsWhatLiesBeforeAndAfter) {
  DirtyRanges dirty{{{0, 5}, {8, 12}, {20, 30}}, false};
  cut_dirty_range(dirty, 3, 22);
  EXPECT_EQ(dirty.ranges, (Ranges{{0, 3}, {22, 30}}));
}

TEST(SpellRangesTest, CaretWordIsTheSegmentHoldingTheCaretWithinItsLine) {
  const Rope text("Hello, wrold here\nsecond line\n");
  struct Case {
    std::uint64_t caret;
    ByteRange word;
  };
  const Case cases[] = {
      {0, {0, 5}},     // at the start of the first segment
      {2, {0, 5}},
      {5, {0, 5}},     // between "Hello" and ",": the one before
      {6, {5, 6}},     // between "," and " "
      {9, {7, 12}},
      {17, {13, 17}},  // at the line's end: its last word
      {18, {18, 24}},  // the start of the next line
      {30, {30, 30}},  // on the empty last line: nothing
      {31, {31, 31}},  // past the end
  };
  for (const Case& c : cases) EXPECT_EQ(dirty_word_bounds(text, c.caret), c.word) << c.caret;
  EXPECT_EQ(dirty_word_bounds(Rope(""), 0), (ByteRange{0, 0}));
}

TEST(SpellRangesTest, CaretWordFarIntoALongLineIsFoundFromTheSpaceBeforeIt) {
  std::string line;
  for (int i = 0; i < 200; ++i) line += "word  ";
  line += "caf\xC3\xA9s   end";
  const Rope text(line);
  const std::uint64_t word_start = 1200;
  EXPECT_EQ(dirty_word_bounds(text, word_start + 2), (ByteRange{word_start, word_start + 6}));
  // Inside the run of three spaces after it.
  EXPECT_EQ(dirty_word_bounds(text, word_start + 7), (ByteRange{word_start + 6, word_start + 9}));
  // Right after it: the word, not the spaces.
  EXPECT_EQ(dirty_word_bounds(text, word_start + 6), (ByteRange{word_start, word_start + 6}));
}

TEST(SpellRangesTest, SnappingClampsToTheTextAndWidensToCharacterBoundaries) {
  const Rope text("a\xC3\xA9z");  // a é z: é is bytes 1..3
  Ranges ranges{{2, 3}, {0, 2}, {3, 9}, {7, 9}};
  snap_all_to_text(text, ranges);
  EXPECT_EQ(ranges, (Ranges{{1, 3}, {0, 3}, {3, 4}}));
}

}  // namespace
}  // namespace tessary::spellcheck
