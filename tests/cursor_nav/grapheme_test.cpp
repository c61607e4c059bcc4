/*
 * Checks where grapheme cluster boundaries fall in a rope, in three ways: fixed texts with known
 * boundaries, the conjunct rule alone, and a long random text compared with ICU's own
 * segmentation. Positions are UTF-8 byte offsets throughout. The fixed and random texts are
 * stepped through in both directions, since the forward and backward functions must agree on the
 * same boundaries. A last test covers the affinity given for an offset next to a line feed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include "cursor_nav/boundaries.h"
#include "cursor_nav/unicode.h"
#include "rope/rope.h"

namespace tessary::cursor_nav {
namespace {

// Every boundary of the text, stepping forward from 0.
std::vector<std::uint64_t> forward_boundaries(const Rope& rope) {
  // Offset 0 is put in by hand because the stepping only reports boundaries after its start, so an
  // empty rope gives {0}.
  std::vector<std::uint64_t> result{0};
  std::uint64_t at = 0;
  while (auto next = next_grapheme_boundary(rope, at)) {
    EXPECT_GT(*next, at);
    result.push_back(at = *next);
  }
  return result;
}

struct ClusterCase {
  const char* name;
  std::string text;
  // Ascending byte offsets, both ends included: "e" with a combining acute takes 1 + 2 bytes, so
  // its first cluster ends at 3.
  std::vector<std::uint64_t> boundaries;
};

TEST(GraphemeBoundaries, ClustersStayWhole) {
  const std::vector<ClusterCase> cases = {
      {"ascii", "ab", {0, 1, 2}},
      {"combining acute", "e\u0301x", {0, 3, 4}},
      {"two combining marks", "a\u0308\u0301b", {0, 5, 6}},
      {"two flags", "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", {0, 8, 16}},
      {"three regional indicators", "\U0001F1EB\U0001F1F7\U0001F1E9", {0, 8, 12}},
      {"family emoji", "\U0001F468\u200D\U0001F469\u200D\U0001F467!", {0, 18, 19}},
      {"skin tone", "\U0001F44D\U0001F3FDa", {0, 8, 9}},
      {"devanagari conjunct", "\u0915\u094D\u0937a", {0, 9, 10}},
      {"devanagari conjunct with nukta", "\u0915\u093C\u094D\u0937", {0, 12}},
      {"devanagari conjunct with joiner", "\u0915\u094D\u200D\u0937", {0, 12}},
      {"three consonant conjunct", "\u0938\u094D\u0924\u094D\u0930", {0, 15}},
      {"bengali conjunct", "\u0995\u09CD\u09B7", {0, 9}},
      {"gujarati conjunct", "\u0A95\u0ACD\u0AB7", {0, 9}},
      {"oriya conjunct", "\u0B15\u0B4D\u0B37", {0, 9}},
      {"telugu conjunct", "\u0C15\u0C4D\u0C37", {0, 9}},
      {"malayalam conjunct", "\u0D15\u0D4D\u0D37", {0, 9}},
      // Tamil writes its virama visibly: no conjunct rule there.
      {"tamil virama", "\u0B95\u0BCD\u0BB7", {0, 6, 9}},
      {"line feeds", "a\n\nb", {0, 1, 2, 3, 4}},
      {"carriage return and line feed", "a\r\nb", {0, 1, 3, 4}},
      {"empty", "", {0}},
  };
  for (const auto& c : cases) {
    Rope rope(c.text);
    EXPECT_EQ(forward_boundaries(rope), c.boundaries) << c.name;
    // Backward from the end meets the same boundaries.
    std::vector<std::uint64_t> backward{rope.len_bytes()};
    // Each step is inserted at the front, so the list ends up ascending and can be compared with
    // the same expected offsets.
    std::uint64_t at = rope.len_bytes();
    while (auto prev = prev_grapheme_boundary(rope, at)) backward.insert(backward.begin(), at = *prev);
    EXPECT_EQ(backward, c.boundaries) << c.name;
  }
}

TEST(GraphemeBoundaries, AbsentAtTheEdges) {
  Rope rope("ab");
  EXPECT_FALSE(next_grapheme_boundary(rope, 2));
  EXPECT_FALSE(prev_grapheme_boundary(rope, 0));
  // In an empty rope 0 is already the end, so there is nothing to step to.
  EXPECT_FALSE(next_grapheme_boundary(Rope(), 0));
}

// The conjunct rule on its own, at given positions: a break is forbidden only
// between consonant + linker (with marks) and a following consonant.
TEST(GraphemeBoundaries, ConjunctRule) {
  // Each of these signs takes three bytes in UTF-8, so in ka + nukta + virama + ssa the second
  // consonant starts at 9.
  const std::string ka = "\u0915", ssa = "\u0937", virama = "\u094D", nukta = "\u093C", zwj = "\u200D";
  const std::string tamil_ka = "\u0B95", tamil_virama = "\u0BCD";
  struct Case {
    std::string text;
    std::size_t at;
    bool joins;
  } cases[] = {
      {ka + virama + ssa, 6, true},
      {ka + nukta + virama + ssa, 9, true},
      {ka + virama + zwj + ssa, 9, true},
      {ka + virama + virama + ssa, 9, true},
      {ka + ssa, 3, false},                       // no linker
      {"a" + virama + ssa, 4, false},             // no consonant before the linker
      {ka + virama + "a", 6, false},              // no consonant after
      {tamil_ka + tamil_virama + tamil_ka, 6, false},  // not a conjunct script
      {ka + virama + ssa, 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(detail::conjunct_joins_at(c.text, c.at), c.joins) << c.text << " at " << c.at;
  }
}

// A long line (far beyond the window the functions look at) and a rope of
// many chunks: stepping through it must meet exactly the boundaries that
// segmenting the whole text at once gives.
TEST(GraphemeBoundaries, LongLineMatchesWholeTextSegmentation) {
  const std::vector<std::string> pieces = {
      "word",  " ",  "e\u0301",         "\U0001F1EB\U0001F1F7", "\u0915\u094D\u0937", "\U0001F468\u200D\U0001F469",
      "\u00E9", "  ", "\u4E2D\u6587", "x\u0308\u0301",       "9",                  ", ",
  };
  // The fixed seed and the plain remainder, instead of a library distribution, give the same text
  // on every platform.
  std::mt19937_64 random(7);
  std::string text;
  while (text.size() < 40000) {
    text += pieces[random() % pieces.size()];
    // The first 20000 bytes hold no line feed, which makes the one long line; after that about one
    // piece in fifty is followed by one.
    if (text.size() > 20000 && random() % 50 == 0) text += '\n';
  }
  Rope rope(text);

  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> reference(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  ASSERT_TRUE(U_SUCCESS(status));
  UText utext = UTEXT_INITIALIZER;
  // ICU reads the bytes of text in place, so text must stay unchanged while the iterator runs.
  // Over UTF-8 its positions are byte offsets, which compare directly with the rope's.
  utext_openUTF8(&utext, text.data(), static_cast<std::int64_t>(text.size()), &status);
  reference->setText(&utext, status);
  // ICU calls do nothing once status holds a failure, so one check covers both opening and setting
  // the text.
  ASSERT_TRUE(U_SUCCESS(status));
  std::vector<std::uint64_t> expected;
  for (std::int32_t b = reference->first(); b != icu::BreakIterator::DONE; b = reference->next()) {
    expected.push_back(static_cast<std::uint64_t>(b));
  }
  utext_close(&utext);

  EXPECT_EQ(forward_boundaries(rope), expected);
  // Starts at 1 because each boundary is checked against the one before it.
  for (std::size_t i = 1; i < expected.size(); i += 3) {
    ASSERT_EQ(prev_grapheme_boundary(rope, expected[i]), expected[i - 1]) << "at " << expected[i];
  }
}

TEST(Affinity, OneOnlyAfterALineFeed) {
  Rope rope("ab\ncd");
  EXPECT_EQ(affinity_at(rope, 0), 0);
  EXPECT_EQ(affinity_at(rope, 2), 0);
  // Offset 3 is just past the line feed at byte 2, while offset 2 is still before it.
  EXPECT_EQ(affinity_at(rope, 3), 1);
  EXPECT_EQ(affinity_at(rope, 5), 0);
}

}  // namespace
}  // namespace tessary::cursor_nav
