#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/fake_layout.h"
#include "support/refusal_scope.h"
#include "text_layout/query.h"

namespace tessary::text_layout {
namespace {

using testing::build_fake_layout;

// The hit test table stores pointers, so its layout without lines needs a lasting address; a
// temporary would be gone before the loop reads it.
const TextLayout& empty_layout() {
  static const TextLayout layout;
  return layout;
}

TEST(CaretPosition, WithoutLinesIsTheDefaultCaret) {
  EXPECT_EQ(caret_position(TextLayout{}, 5, 1), (CaretPosition{0, 0, 24}));
}

TEST(CaretPosition, EmptyDocumentSitsAtTheStartOfItsOneLine) {
  auto layout = build_fake_layout("", {.line_height = 30, .leading = 6, .top = 72});
  ASSERT_EQ(layout->lines.size(), 1u);
  // Half the leading goes above the caret and the caret height leaves all of it out: y is 72 + 6 /
  // 2 = 75 and the height 30 - 6 = 24.
  EXPECT_EQ(caret_position(*layout, 0, 1), (CaretPosition{0, 75, 24}));
}

TEST(CaretPosition, Cases) {
  // "abcdefghij" wraps after ten characters; then a text line "xy".
  auto layout = build_fake_layout("abcdefghijKL\nxy", {.wrap_column = 10});
  auto band = build_fake_layout("abcdefghijKL\nxy", {.wrap_column = 10, .band_first = 1});
  struct Case {
    const char* name;
    const TextLayout& layout;
    std::uint64_t offset;
    // At an offset where one line ends and another starts, 0 picks the end of the earlier line and
    // 1 the start of the later one. Offset 10 is therefore x 100 on the first line or x 0 on the
    // second. Offset 13 with 0 goes back over the line feed to x 20, while offset 0 has no earlier
    // line to go to.
    std::uint8_t affinity;
    CaretPosition expected;
  } cases[] = {
      {"inside a line", *layout, 3, 1, {30, 2, 16}},
      {"wrap point, upstream", *layout, 10, 0, {100, 2, 16}},
      {"wrap point, downstream", *layout, 10, 1, {0, 22, 16}},
      {"end of a text line", *layout, 12, 1, {20, 22, 16}},
      {"start of the next text line", *layout, 13, 0, {20, 22, 16}},
      {"start of the first line, upstream", *layout, 0, 0, {0, 2, 16}},
      {"end of the document", *layout, 15, 1, {20, 42, 16}},
      {"past the end", *layout, 99, 1, {20, 42, 16}},
      {"line outside the band", *band, 3, 1, {0, 2, 16}},
      {"line inside the band", *band, 14, 1, {10, 42, 16}},
  };
  for (const auto& c : cases) EXPECT_EQ(caret_position(c.layout, c.offset, c.affinity), c.expected) << c.name;
}

// A glyph range that runs past the glyph list reads as cut to it, after the
// malformed layout was reported (which stops a debug build outside this scope).
TEST(CaretPosition, GlyphRangePastTheListIsCut) {
  testing::RefusalScope refusals;
  // A copy, so that the line's glyph range can be spoilt in place.
  TextLayout layout = *build_fake_layout("abc");
  layout.lines[0].end_glyph = 50;
  layout.lines[0].first_glyph = 60;
  EXPECT_TRUE(glyph_range(layout, layout.lines[0]).empty());
  EXPECT_EQ(caret_position(layout, 1, 1).x, 0.0f);
  EXPECT_GT(refusals.take(), 0u);

  layout.lines[0].first_glyph = 1;  // the range 1..50 is cut to 1..3
  GlyphRange range = glyph_range(layout, layout.lines[0]);
  EXPECT_EQ(range.first, 1u);
  EXPECT_EQ(range.end, 3u);
  // Offset 9 lies past the text, so the caret stands after the last glyph that is left: pen x 20
  // plus 10 px.
  EXPECT_EQ(caret_position(layout, 9, 1).x, 30.0f);
  EXPECT_GT(refusals.take(), 0u);
}

// "abcdefghij" wraps after ten characters, then "KL" ends its text line; an
// empty text line; then "xy". Glyphs are 10 px wide, lines 20 px high.
constexpr std::string_view kWrapped = "abcdefghijKL\n\nxy";

TEST(SelectionRects, Cases) {
  // The lines cover the offsets 0 to 10, 10 to 12, 13 to 13 and 14 to 16, with tops at 0, 20, 40
  // and 60. The line feeds are at 12 and 13.
  auto layout = build_fake_layout(kWrapped, {.wrap_column = 10});
  auto band = build_fake_layout(kWrapped, {.wrap_column = 10, .band_first = 2});
  struct Case {
    const char* name;
    // Brace initialisation of the aggregate extends the life of a TextLayout{} bound here to that
    // of the array. A constructor taking the reference would not do so.
    const TextLayout& layout;
    std::uint64_t start;
    std::uint64_t end;
    // Each rectangle is x, y, width, height. A selected line feed adds 10 px, half the line
    // height: offsets 11 to 14 give 10 px for "L" plus 10 for its line feed, then 10 px for the
    // empty line.
    std::vector<SelectionRect> expected;
  } cases[] = {
      {"empty range", *layout, 4, 4, {}},
      {"reversed range", *layout, 6, 4, {}},
      {"inside one line", *layout, 2, 5, {{20, 0, 30, 20}}},
      {"to a soft wrap: no stub, no rect on the next line", *layout, 5, 10, {{50, 0, 50, 20}}},
      {"a text line with its line feed: half a line height more", *layout, 10, 13, {{0, 20, 30, 20}}},
      {"a text line without its line feed", *layout, 10, 12, {{0, 20, 20, 20}}},
      {"ending at a line start leaves that line alone", *layout, 11, 14, {{10, 20, 20, 20}, {0, 40, 10, 20}}},
      {"an empty line shows its line feed", *layout, 13, 14, {{0, 40, 10, 20}}},
      {"the whole document",
       *layout,
       0,
       16,
       {{0, 0, 100, 20}, {0, 20, 30, 20}, {0, 40, 10, 20}, {0, 60, 20, 20}}},
      {"past the end of the text", *layout, 15, 99, {{10, 60, 10, 20}}},
      {"lines outside the band have x 0: only line feeds show",
       *band,
       0,
       16,
       {{0, 20, 10, 20}, {0, 40, 10, 20}, {0, 60, 20, 20}}},
      {"without lines", TextLayout{}, 0, 5, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(selection_rects(c.layout, c.start, c.end), c.expected) << c.name;
}

TEST(ScrollOffsetForAnchor, Cases) {
  // With the top at 100 the four lines start at 100, 120, 140 and 160.
  auto layout = build_fake_layout(kWrapped, {.wrap_column = 10, .top = 100});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    const TextLayout& layout;
    std::uint64_t offset;
    // Subtracted from the line's top after scaling: 160 - 10 * 2 = 140, while 100 - 60 * 2 = -20
    // is cut to 0.
    float delta;
    float scale;
    float expected;
  } cases[] = {
      {"the anchor's line at the top", *layout, 14, 0, 1, 160},
      {"delta in logical px times the scale", *layout, 14, 10, 2, 140},
      {"inside a wrapped line: that visual line", *layout, 11, 0, 1, 120},
      {"a delta above the document is cut at 0", *layout, 0, 60, 2, 0},
      {"a negative delta scrolls further down", *layout, 0, -5, 2, 110},
      {"past the end: the last line", *layout, 999, 0, 1, 160},
      {"without lines the top is 0", TextLayout{}, 5, 10, 1, 0},
      {"a delta that is not a number", *layout, 14, nan, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scroll_offset_for_anchor(c.layout, c.offset, c.delta, c.scale), c.expected) << c.name;
  }
}

TEST(HitTest, Cases) {
  // A copy, since the column's left edge is changed below. Its lines start at 10, 30, 50 and 70.
  TextLayout layout = *build_fake_layout(kWrapped, {.wrap_column = 10, .top = 10});
  layout.column_left_x = 200;
  auto band = build_fake_layout(kWrapped, {.wrap_column = 10, .band_first = 2});
  struct Case {
    const char* name;
    const TextLayout* layout;
    // Window coordinates: x 231 is 31 in the column, in the left half of the glyph from 30 to 40,
    // so the hit is offset 3; x 236 is past its middle at 35 and gives 4.
    float x;
    float y;
    // Added to y before the line is looked up: 15 + 40 = 55 falls in the empty line from 50 to 70.
    float scroll;
    std::optional<std::uint64_t> expected;
  } cases[] = {
      {"left half of a glyph", &layout, 231, 15, 0, 3},
      {"right half of a glyph goes after it", &layout, 236, 15, 0, 4},
      {"left of the column", &layout, 0, 15, 0, 0},
      {"right of a wrapped line's last glyph", &layout, 900, 15, 0, 10},
      {"right of a text line's last glyph: before its line feed", &layout, 900, 35, 0, 12},
      {"an empty line gives its start", &layout, 250, 55, 0, 13},
      {"below the last line: the last line", &layout, 203, 5000, 0, 14},
      {"above the first line: the first line", &layout, 203, -50, 0, 0},
      {"the scroll offset moves the document under the pointer", &layout, 203, 15, 40, 13},
      {"a line's bottom belongs to the next line", &layout, 203, 30, 0, 10},
      {"a line outside the band gives its start", band.get(), 55, 25, 0, 10},
      {"without a layout", nullptr, 10, 10, 0, std::nullopt},
      {"without lines", &empty_layout(), 10, 10, 0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(hit_test(c.layout, c.x, c.y, c.scroll), c.expected) << c.name;
}

}  // namespace
}  // namespace tessary::text_layout
