// The layout engine on the real fonts: block kinds, breaking, tabs, list
// numbers, the column's geometry and the bands of build_text_layout.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine_fixture.h"

namespace tessary::text_layout {
namespace {

using document::BlockTag;
using testing::EngineTest;
using testing::LayoutRun;
using testing::raw_editor;
using testing::rich_editor;

constexpr float kLineHeightScale = 1.3f;

// The helpers are public because the checks in the case table call them through a LayoutEngineTest
// reference, from outside the class.
class LayoutEngineTest : public EngineTest {
 public:
  // The natural line height and ascent of the body face at 18 px.
  float natural() { return face_line_height(fonts_, 0, 18); }
  // About 34.75 px: 1.3 times the body face's natural 26.73 px.
  float line_height() { return kLineHeightScale * natural(); }
  // The advance of a space of a face at 18 px.
  float space_advance(std::uint8_t face_key) {
    hb_font_t* font = testing::shared_faces()->font(face_key, 18);
    hb_codepoint_t glyph = 0;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns a float.
    EXPECT_TRUE(hb_font_get_nominal_glyph(font, ' ', &glyph));
    int x_scale = 0, y_scale = 0;
    hb_font_get_scale(font, &x_scale, &y_scale);
    // HarfBuzz gives advances in units of the font's own scale, so dividing by x_scale and
    // multiplying by 18 turns them into pixels.
    return static_cast<float>(hb_font_get_glyph_h_advance(font, glyph)) * 18.0f / static_cast<float>(x_scale);
  }
};

// One document with its own assertions. The raw flag picks the editor that holds the text, and
// check receives both the layout by paragraphs and the flat one built from it without a band.
struct Case {
  const char* name;
  bool raw;
  std::string text;
  LayoutRun run;
  std::function<void(LayoutEngineTest&, const DocumentLayout&, const TextLayout&)> check;
};

TEST_F(LayoutEngineTest, EdgeCases) {
  // The checks capture this by reference, which is fine because they run inside this test body.
  const float L = line_height();
  const std::string long_word(120, 'm');
  std::string words;
  for (int index = 0; index < 60; ++index) words += "word ";
  const Case cases[] = {
      {"an empty document has one line of height L and no glyphs", false, "", {},
       [&](auto&, const DocumentLayout& layout, const TextLayout& flat) {
         ASSERT_EQ(layout.paragraphs.size(), 1u);
         ASSERT_EQ(flat.lines.size(), 1u);
         EXPECT_TRUE(flat.glyphs.empty());
         EXPECT_FLOAT_EQ(flat.lines[0].height, L);
         EXPECT_FLOAT_EQ(flat.lines[0].top, 72);
         // Padding above, one line, padding below: 72 + 34.75 + 72.
         EXPECT_FLOAT_EQ(flat.content_height, 72 + L + 72);
       }},
      {"a rule is centred in one line across the column, at least 1 px thick", false, "---\n", {},
       [&](auto&, const DocumentLayout& layout, const TextLayout& flat) {
         ASSERT_EQ(layout.paragraphs[0]->kind.tag, BlockTag::HorizontalRule);
         ASSERT_EQ(flat.decorations.size(), 1u);
         const LayoutRect& rule = flat.decorations[0];
         EXPECT_FLOAT_EQ(rule.x, 0);
         EXPECT_FLOAT_EQ(rule.width, 640);
         EXPECT_FLOAT_EQ(rule.height, 1);
         // The line's middle less half the rule's thickness of 1 px, so the rule straddles the
         // middle.
         EXPECT_FLOAT_EQ(rule.y, 72 + L / 2 - 0.5f);
       }},
      {"a heading of level 4 keeps the size, with space before and after", false, "#### Four\n", {},
       [&](auto&, const DocumentLayout& layout, const TextLayout& flat) {
         const ParagraphLayout& heading = *layout.paragraphs[0];
         EXPECT_FLOAT_EQ(heading.space_before, 9);
         EXPECT_FLOAT_EQ(heading.space_after, 0.3f * 18);
         // The space before a heading counts even for the first paragraph, which therefore starts
         // at 81 and not at the padding's 72.
         EXPECT_FLOAT_EQ(layout.tops[0], 72 + 9);
         ASSERT_FALSE(flat.glyphs.empty());
         EXPECT_EQ(flat.glyphs[0].pixel_size, 18u);
       }},
      {"adjacent code blocks of two languages: a gap, one background over both", false,
       "```rust\nfn a\n```\n```go\nfunc b\n```\n", {},
       [&](LayoutEngineTest& test, const DocumentLayout& layout, const TextLayout& flat) {
         ASSERT_EQ(layout.paragraphs.size(), 2u);
         // The gap between the blocks is one natural line height of the body face, without the 1.3
         // of ordinary lines.
         EXPECT_FLOAT_EQ(layout.tops[1], layout.tops[0] + layout.paragraphs[0]->height + test.natural());
         ASSERT_EQ(flat.code_backgrounds.size(), 1u);
         const CodeBackground& background = flat.code_backgrounds[0];
         EXPECT_FLOAT_EQ(background.rect.y, layout.tops[0] - 6);
         // The background reaches 6 px beyond the text above and below, hence the 12, and 12 px
         // beyond the column on each side, hence the x of -12 and the 24 more in width. The gap
         // between the blocks is covered too.
         EXPECT_FLOAT_EQ(background.rect.height, layout.tops[1] + layout.paragraphs[1]->height - layout.tops[0] + 12);
         EXPECT_FLOAT_EQ(background.rect.x, -12);
         EXPECT_FLOAT_EQ(background.rect.width, 640 + 24);
         // The end is where the last covered paragraph starts, not where its text ends.
         EXPECT_EQ(background.end, layout.starts[1]);
         // Bit 4 of the face key selects the code faces, keys 4 to 7.
         EXPECT_EQ(flat.glyphs[0].face_key & 4, 4);
       }},
      {"a word longer than the column breaks before the glyph that overflows", true, long_word, {240},
       [&](auto&, const DocumentLayout& layout, const TextLayout& flat) {
         ASSERT_GT(flat.lines.size(), 1u);
         // A 240 px window leaves a 200 px column after the margins of 20 px on either side.
         const float width = layout.column_width;
         // The last line is left out, as no glyph follows it to compare with.
         for (std::size_t index = 0; index + 1 < flat.lines.size(); ++index) {
           const LayoutLine& line = flat.lines[index];
           const LayoutGlyph& last = flat.glyphs[line.end_glyph - 1];
           // Glyphs of all lines lie one after another in the flat list, so the end index of this
           // line is the first glyph of the next.
           const LayoutGlyph& next = flat.glyphs[line.end_glyph];
           // The small tolerance allows for rounding in the summed advances.
           EXPECT_LE(last.pen_x + last.advance, width + 1e-3f);
           // The next glyph would not have fitted.
           EXPECT_GT(last.pen_x + last.advance + next.advance, width);
           EXPECT_EQ(flat.lines[index + 1].start, line.end);
         }
       }},
      {"spaces at a break stay at the end of the earlier line", true, words, {240},
       [&](auto&, const DocumentLayout&, const TextLayout& flat) {
         ASSERT_GT(flat.lines.size(), 2u);
         for (std::size_t index = 0; index + 1 < flat.lines.size(); ++index) {
           // The space belongs to the line it ends, so the next line begins with its word at pen x
           // 0 and no gap shows at the left edge.
           EXPECT_EQ(words[flat.lines[index].end - 1], ' ');
           EXPECT_EQ(words.substr(flat.lines[index + 1].start, 4), "word");
           EXPECT_FLOAT_EQ(flat.glyphs[flat.lines[index + 1].first_glyph].pen_x, 0);
         }
       }},
      {"a tab at pen x 0 advances by eight spaces, one past a stop to the next", true, "\tx\nabc\tx", {},
       [&](LayoutEngineTest& test, const DocumentLayout&, const TextLayout& flat) {
         ASSERT_GE(flat.glyphs.size(), 6u);
         // Stops are measured with spaces of the face the tab itself is set in, so the expected
         // value holds whichever face the editor picks.
         const float stop = 8 * test.space_advance(flat.glyphs[0].face_key);
         EXPECT_FLOAT_EQ(flat.glyphs[0].advance, stop);
         EXPECT_FLOAT_EQ(flat.glyphs[1].pen_x, stop);
         const LayoutLine& second = flat.lines[1];
         // Glyph 3 of the second line is the tab after "abc". It fills only what is left up to the
         // stop, so it is narrower than the tab that opens the first line.
         const LayoutGlyph& tab = flat.glyphs[second.first_glyph + 3];
         EXPECT_FLOAT_EQ(tab.pen_x + tab.advance, stop);
         EXPECT_FLOAT_EQ(flat.glyphs[second.first_glyph + 4].pen_x, stop);
       }},
      {"ordered numbers restart after other lines and skip deeper items", false,
       "1. one\n2. two\n   1. deep\n   2. deeper\n3. three\n\nText.\n\n1. again\n- bullet\n2. after\n", {},
       [&](auto&, const DocumentLayout& layout, const TextLayout& flat) {
         std::vector<std::uint64_t> numbers;
         for (const SharedParagraphLayout& paragraph : layout.paragraphs) {
           if (paragraph->kind.tag == BlockTag::OrderedListItem) {
             numbers.push_back(paragraph->list_number);
             // A marker has one glyph for each digit and one more: number 1 gives two glyphs, and
             // 10 would give three.
             EXPECT_EQ(paragraph->marker_glyphs.size(), std::to_string(paragraph->list_number).size() + 1);
           }
         }
         // The nested pair counts 1, 2 by itself and "three" carries on from "two". The paragraph
         // between the lists makes "again" start at 1, and "after" is 2 although a bullet item
         // stands before it.
         EXPECT_EQ(numbers, (std::vector<std::uint64_t>{1, 2, 1, 2, 3, 1, 2}));
         EXPECT_EQ(flat.bullets.size(), 1u);
       }},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    editor::Editor editor = test_case.raw ? raw_editor(test_case.text, clock_) : rich_editor(test_case.text, clock_);
    SharedDocumentLayout layout = full_layout(editor, test_case.run);
    test_case.check(*this, *layout, build_text_layout(*layout, std::nullopt));
  }
}

// The column is 640 px times the scale, or the window less both margins if that is narrower, and
// never below 0. It is centred and then moved right by half the inset, as far as the margin
// allows: at 700 px the room on each side is 30, so of the wanted 140 only 10 are used and the
// left edge is 40.
TEST_F(LayoutEngineTest, ColumnGeometry) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  struct Row {
    float width, scale, inset;
    float column_width, left_x, top_padding;
  } rows[] = {
      {1280, 1, 0, 640, 320, 72},
      {1280, 1, 280, 640, 460, 72},   // half the sidebar to the right
      {2560, 2, 0, 1280, 640, 144},
      {700, 1, 280, 640, 40, 72},     // only as far as the room beyond the margin
      {600, 1, 280, 560, 20, 72},     // a narrow window keeps the margin
      {30, 1, 0, 0, 20, 72},          // narrower than both margins
      {nan, 1, 0, 0, 20, 72},         // a width that is no number counts as 0
      {inf, 1, 0, 0, 20, 72},
      {1280, nan, 0, 640, 320, 72},   // a scale that is no positive number counts as 1
      {1280, 0, 0, 640, 320, 72},
      {1280, -2, 0, 640, 320, 72},
      {1280, inf, 0, 640, 320, 72},
  };
  editor::Editor editor = rich_editor("Some text.\n", clock_);
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.width << " px at " << row.scale << ", inset " << row.inset);
    SharedDocumentLayout layout = full_layout(editor, {row.width, row.scale, row.inset});
    EXPECT_FLOAT_EQ(layout->column_width, row.column_width);
    EXPECT_FLOAT_EQ(layout->column_left_x, row.left_x);
    EXPECT_FLOAT_EQ(layout->top_padding, row.top_padding);
    // A plain first paragraph has no space before it, so it starts right at the padding.
    EXPECT_FLOAT_EQ(layout->tops[0], row.top_padding);
  }
}

TEST_F(LayoutEngineTest, DeepNestingStillLeavesRoomForWords) {
  // Depth 40 would indent 1148 px in a 640 px column: the indent stops at
  // four base sizes short of the column's edge.
  std::string markdown;
  for (int depth = 0; depth < 40; ++depth) markdown += "> ";
  markdown += "A few words that wrap here and there in a very deep quote.\n";
  editor::Editor editor = rich_editor(markdown, clock_);
  SharedDocumentLayout layout = full_layout(editor);
  const TextLayout flat = build_text_layout(*layout, std::nullopt);
  // The limit is 640 - 72 = 568, which leaves 72 px for the words.
  EXPECT_FLOAT_EQ(layout->paragraphs[0]->indent, 640 - 4 * 18);
  for (const LayoutLine& line : flat.lines) EXPECT_TRUE(line.has_glyphs());
  for (const LayoutGlyph& glyph : flat.glyphs) EXPECT_GE(glyph.pen_x, 640 - 4 * 18);
}

TEST_F(LayoutEngineTest, BandsCopyGlyphsOfTheirParagraphsOnly) {
  std::string markdown;
  for (int index = 0; index < 200; ++index) markdown += "Paragraph number " + std::to_string(index) + ".\n\n";
  editor::Editor editor = rich_editor(markdown, clock_);
  SharedDocumentLayout layout = full_layout(editor);
  const std::size_t count = layout->paragraphs.size();
  // Enough paragraphs that the bands below leave some of them out; otherwise nothing would be
  // tested outside a band.
  ASSERT_GT(count, 100u);
  const TextLayout everything = build_text_layout(*layout, std::nullopt);

  struct Row {
    float offset, viewport;
  } rows[] = {{0, 600}, {2000, 500}, {1e9f, 500}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.offset);
    const TextLayout band = build_text_layout(*layout, LayoutBand{row.offset, row.viewport});
    // A band limits glyphs only. The line records of the whole document are there each time, so
    // offsets and tops can be looked up anywhere.
    ASSERT_EQ(band.lines.size(), everything.lines.size());
    const float top = std::max(row.offset - row.viewport, 0.0f);
    // The band runs from one viewport above the visible part to one below it: offset 2000 with a
    // viewport of 500 gives 1500 to 3000.
    const float bottom = row.offset + 2 * row.viewport;
    std::size_t line = 0;
    for (std::size_t index = 0; index < count; ++index) {
      const float paragraph_top = layout->tops[index];
      // The last paragraph that starts above the band may reach into it, so it counts as inside.
      // At offset 1e9 every paragraph lies above, and this keeps just the final one.
      const bool last_above = paragraph_top < top && (index + 1 == count || layout->tops[index + 1] >= top);
      const bool in_band = (paragraph_top >= top || last_above || (index == 0 && top == 0)) && paragraph_top < bottom;
      // The line index runs on across paragraphs, because the flat list has no paragraph
      // boundaries.
      for (std::size_t each = 0; each < layout->paragraphs[index]->lines.size(); ++each, ++line) {
        EXPECT_EQ(band.lines[line].start, everything.lines[line].start);
        EXPECT_EQ(band.lines[line].top, everything.lines[line].top);
        EXPECT_EQ(band.lines[line].has_glyphs(), in_band) << "paragraph " << index;
        if (!in_band) {
          // Lines outside the band have their glyph end at 0, so they never point at glyphs of
          // another paragraph.
          EXPECT_EQ(band.lines[line].end_glyph, 0u);
        }
      }
    }
    if (row.offset == 0) {
      // The band starts at the first paragraph's top here, not at 0.
      EXPECT_EQ(band.band_top, layout->tops[0]);
    }
    EXPECT_EQ(band.content_height, everything.content_height);
    EXPECT_EQ(band.first_top, layout->tops[0]);
  }
}

}  // namespace
}  // namespace tessary::text_layout
