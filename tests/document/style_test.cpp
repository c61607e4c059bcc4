/*
 * Checks inline styles, annotations, block changes and the styling of single lines. Most tests
 * build a plain document, set its parts directly through edit_parts, call one style function and
 * compare the resulting spans or runs. Span lists are written with make_spans, where a string of
 * letters stands for the style and "" for plain text. Functions that change a range also hand back
 * the spans it had, and one test feeds that list to set_spans to show that it undoes the change.
 */
#include <gtest/gtest.h>

#include <spdlog/sinks/ostream_sink.h>

#include <sstream>

#include "core/log.h"
#include "document/style.h"
#include "support/random_document.h"
#include "support/document_parts.h"

namespace tessary::document {
namespace {

using testing::make_spans;
using testing::plain_document;

TEST(StyleRanges, SetSplitsMergesAndReturnsThePreviousSpans) {
  Document doc = plain_document("0123456789");
  // The returned list is cut to the range: the plain span ran from 0 to 10, but only 2 to 5 comes
  // back.
  EXPECT_EQ(set_attr_in_range(doc, 2, 5, InlineAttr::Bold, true), make_spans({{2, 5, ""}}));
  EXPECT_EQ(doc.spans(), make_spans({{0, 2, ""}, {2, 5, "b"}, {5, 10, ""}}));

  Document joined = plain_document("0123456789");
  tessary::testing::edit_parts(joined, [&](auto& parts) { parts.spans = make_spans({{0, 5, "b"}, {5, 10, ""}}); });
  set_attr_in_range(joined, 5, 10, InlineAttr::Bold, true);
  EXPECT_EQ(joined.spans(), make_spans({{0, 10, "b"}}));

  EXPECT_TRUE(set_attr_in_range(joined, 4, 4, InlineAttr::Italic, true).empty());
  EXPECT_EQ(joined.spans(), make_spans({{0, 10, "b"}}));

  Document cleared = plain_document("0123456789");
  tessary::testing::edit_parts(cleared, [&](auto& parts) { parts.spans = make_spans({{0, 4, "bi"}, {4, 10, "h"}}); });
  EXPECT_EQ(clear_styles_in_range(cleared, 2, 6), make_spans({{2, 4, "bi"}, {4, 6, "h"}}));
  EXPECT_EQ(cleared.spans(), make_spans({{0, 2, "bi"}, {2, 6, ""}, {6, 10, "h"}}));
}

// Over 2 to 8 only the first two bytes are bold, so the first toggle sets the flag on the whole
// range. Now 0 to 8 is bold throughout, so the second toggle clears it, and the plain neighbours
// merge into one span.
TEST(StyleRanges, ToggleSetsUnlessEverySpanHasTheFlag) {
  Document doc = plain_document("0123456789");
  tessary::testing::edit_parts(doc, [&](auto& parts) { parts.spans = make_spans({{0, 4, "b"}, {4, 10, ""}}); });
  toggle_attr_in_range(doc, 2, 8, InlineAttr::Bold);
  EXPECT_EQ(doc.spans(), make_spans({{0, 8, "b"}, {8, 10, ""}}));
  EXPECT_TRUE(range_has_attr(doc, 0, 8, InlineAttr::Bold));
  toggle_attr_in_range(doc, 0, 8, InlineAttr::Bold);
  EXPECT_EQ(doc.spans(), make_spans({{0, 10, ""}}));
  EXPECT_FALSE(range_has_attr(doc, 0, 1, InlineAttr::Bold));
  // An empty range counts as having the flag, even in plain text, because no span in it lacks it.
  EXPECT_TRUE(range_has_attr(doc, 3, 3, InlineAttr::Bold));
}

TEST(StyleRanges, SetSpansWithTheReturnedListRestoresTheSpans) {
  std::mt19937_64 random(7);
  for (int round = 0; round < 300; ++round) {
    Document doc = testing::random_document(random, 40);
    if (doc.len() == 0) continue;
    std::uint64_t a = testing::random_offset(random, doc);
    std::uint64_t b = testing::random_offset(random, doc);
    if (a > b) std::swap(a, b);
    // An empty range returns an empty list and changes nothing, so there would be nothing to
    // restore.
    if (a == b) continue;
    std::vector<InlineSpan> before = doc.spans().to_vector();
    std::vector<InlineSpan> previous =
        set_attr_in_range(doc, a, b, static_cast<InlineAttr>(random() % 5), random() % 2);
    doc.set_spans(a, b, previous);
    EXPECT_EQ(doc.spans(), before) << round;
    EXPECT_EQ(doc.check_invariants(), std::nullopt);
  }
}

TEST(StyleAnnotations, InsertGoesBeforeEqualStartsAndSetReplacesOverlaps) {
  Document doc = plain_document(std::string(40, 'a'));
  insert_annotations(doc, {{LinkData{"first", ""}, 5, 10}, {LinkData{"later", ""}, 20, 30}});
  insert_annotations(doc, {{ImageData{"same-start", ""}, 5, 8}});
  ASSERT_EQ(doc.annotations().size(), 3u);
  EXPECT_EQ(std::get<ImageData>(doc.annotations()[0].kind).url, "same-start");
  // The range 9 to 21 touches 5 to 10 and 20 to 30, so both go, although each lies partly outside
  // it. The image from 5 to 8 ends before 9 and stays.
  set_annotations(doc, 9, 21, {{LinkData{"new", ""}, 12, 14}});
  ASSERT_EQ(doc.annotations().size(), 2u);
  EXPECT_EQ(std::get<ImageData>(doc.annotations()[0].kind).url, "same-start");
  EXPECT_EQ(std::get<LinkData>(doc.annotations()[1].kind).url, "new");
  // An empty range removes only annotations that strictly contain the offset.
  set_annotations(doc, 5, 5, {});
  EXPECT_EQ(doc.annotations().size(), 2u);
  set_annotations(doc, 13, 13, {});
  EXPECT_EQ(doc.annotations().size(), 1u);
}

// Collects what the style logger writes during one test. SetUp adds a sink that writes to stream_
// and lowers the threshold to trace; TearDown puts both back, since the logger outlives the
// fixture.
class SetBlockLog : public ::testing::Test {
 protected:
  void SetUp() override {
    logger_ = log::get("tessary::document::style");
    sink_ = std::make_shared<spdlog::sinks::ostream_sink_st>(stream_);
    logger_->sinks().push_back(sink_);
    saved_level_ = logger_->level();
    logger_->set_level(spdlog::level::trace);
  }
  void TearDown() override {
    // The sink refers to stream_, which dies with the fixture, so it has to leave the logger
    // first. pop_back relies on no other sink having been added since SetUp.
    logger_->sinks().pop_back();
    logger_->set_level(saved_level_);
  }
  // Empties the stream as it reads, so each check sees only what was logged since the last call.
  std::string take() {
    std::string out = stream_.str();
    stream_.str("");
    return out;
  }
  std::shared_ptr<spdlog::logger> logger_;
  std::shared_ptr<spdlog::sinks::ostream_sink_st> sink_;
  std::ostringstream stream_;
  spdlog::level::level_enum saved_level_{};
};

TEST_F(SetBlockLog, LogsKindAndSpaceAfterChangesOnly) {
  Document doc = plain_document("a\nb");
  Block old = set_block(doc, 1, Block{BlockKind::paragraph(), 3});
  EXPECT_EQ(old, Block{});
  EXPECT_EQ(take(), "");  // depth alone
  set_block(doc, 1, Block{BlockKind::heading(1)});
  set_block(doc, 1, Block{BlockKind::heading(2), 0, false, true});
  set_block(doc, 0, Block{BlockKind::code_block("rust")});
  std::string logged = take();
  // Each message gives the state before and after, so the second one must start from the
  // Heading(1) that the first one ended with.
  EXPECT_NE(logged.find("[set_block] para=1 Paragraph(sa=false) → Heading(1)(sa=false)"), std::string::npos) << logged;
  EXPECT_NE(logged.find("[set_block] para=1 Heading(1)(sa=false) → Heading(2)(sa=true)"), std::string::npos) << logged;
  EXPECT_NE(logged.find("para=0 Paragraph(sa=false) → CodeBlock { lang: Some(\"rust\") }(sa=false)"), std::string::npos) << logged;
}

TEST(StyleLine, RunsSizesFacesAndLineRange) {
  Document doc = plain_document("Title\nsome code\nplain `x`\n\n");
  tessary::testing::edit_parts(doc, [&](auto& parts) { parts.blocks[0].kind = BlockKind::heading(1); });
  tessary::testing::edit_parts(doc, [&](auto& parts) { parts.blocks[1].kind = BlockKind::code_block(); });
  tessary::testing::edit_parts(doc, [&](auto& parts) {
    parts.spans = make_spans({{0, 6, ""}, {6, 10, "b"}, {10, 22, ""}, {22, 23, "c"}, {23, 26, ""}});
  });
  const std::array<float, 4> color{0.1f, 0.2f, 0.3f, 1.0f};
  const LinePalette palette{.highlight_text = {0.9f, 0.8f, 0.7f, 1.0f}};

  StyledLine heading = wysiwyg_style_line(doc.text(), doc.blocks(), doc.spans(), 0, 20, color, palette);
  EXPECT_EQ(heading.text, "Title");
  ASSERT_EQ(heading.runs.size(), 1u);
  EXPECT_EQ(heading.runs[0].size, 40u);
  EXPECT_TRUE(heading.has_newline);

  StyledLine code = wysiwyg_style_line(doc.text(), doc.blocks(), doc.spans(), 1, 20, color, palette);
  ASSERT_EQ(code.runs.size(), 2u);
  // Monospace alone is face 4 and bold adds 1. Text in a code block gets the monospace face
  // without being marked as inline code.
  EXPECT_EQ(code.runs[0].face, 5);  // bold, monospace
  EXPECT_FALSE(code.runs[0].inline_code);
  EXPECT_EQ(code.runs[1].face, 4);

  StyledLine inline_code = wysiwyg_style_line(doc.text(), doc.blocks(), doc.spans(), 2, 20, color, palette);
  ASSERT_EQ(inline_code.runs.size(), 3u);
  EXPECT_EQ(inline_code.runs[1].face, 4);
  EXPECT_TRUE(inline_code.runs[1].inline_code);
  EXPECT_EQ(inline_code.runs[1].start, 6u);

  StyledLine empty = wysiwyg_style_line(doc.text(), doc.blocks(), doc.spans(), 3, 20, color, palette);
  EXPECT_TRUE(empty.runs.empty());
  StyledLine last = wysiwyg_style_line(doc.text(), doc.blocks(), doc.spans(), 4, 20, color, palette);
  EXPECT_FALSE(last.has_newline);
  EXPECT_EQ(last.end, doc.len());

  EXPECT_EQ(heading_size(BlockKind::heading(2), 20), 30u);
  EXPECT_EQ(heading_size(BlockKind::heading(3), 20), 25u);
  EXPECT_EQ(heading_size(BlockKind::heading(4), 20), 20u);
  // Level one doubles the base size. Twice 4000000000 does not fit in 32 bits, so the size stops
  // at the largest value that does.
  EXPECT_EQ(heading_size(BlockKind::heading(1), 4000000000u), 4294967295u);
}

TEST(StyleLine, HighlightAndStrikethroughColours) {
  Document doc = plain_document("ab");
  tessary::testing::edit_parts(doc, [&](auto& parts) { parts.spans = make_spans({{0, 1, "h"}, {1, 2, "hs"}}); });
  const std::array<float, 4> highlight{0.9f, 0.1f, 0.2f, 0.8f};
  // Highlighted text takes its colour from the palette and not from the base colour passed in.
  // Strikethrough then scales only the alpha, here 0.8 times 0.35, or 0.28.
  StyledLine line = wysiwyg_style_line(doc.text(), doc.blocks(), doc.spans(), 0, 16, {0.5f, 0.5f, 0.5f, 1.0f},
                                       LinePalette{.highlight_text = highlight});
  ASSERT_EQ(line.runs.size(), 2u);
  EXPECT_EQ(line.runs[0].color, highlight);
  EXPECT_EQ(line.runs[1].color, (std::array<float, 4>{0.9f, 0.1f, 0.2f, 0.8f * 0.35f}));
  EXPECT_TRUE(line.runs[1].strikethrough);
}

}  // namespace
}  // namespace tessary::document
