#include <gtest/gtest.h>

#include "support/fake_layout.h"
#include "text_layout/query.h"

namespace tessary::text_layout {
namespace {

using testing::build_fake_layout;

TEST(CaretPosition, WithoutLinesIsTheDefaultCaret) {
  EXPECT_EQ(caret_position(TextLayout{}, 5, 1), (CaretPosition{0, 0, 24}));
}

TEST(CaretPosition, EmptyDocumentSitsAtTheStartOfItsOneLine) {
  auto layout = build_fake_layout("", {.line_height = 30, .leading = 6, .top = 72});
  ASSERT_EQ(layout->lines.size(), 1u);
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

// A glyph range that runs past the glyph list reads as cut to it.
TEST(CaretPosition, GlyphRangePastTheListIsCut) {
  TextLayout layout = *build_fake_layout("abc");
  layout.lines[0].end_glyph = 50;
  layout.lines[0].first_glyph = 60;
  EXPECT_TRUE(glyph_range(layout, layout.lines[0]).empty());
  EXPECT_EQ(caret_position(layout, 1, 1).x, 0.0f);
}

}  // namespace
}  // namespace tessary::text_layout
