/*
 * Checks single edits on small documents against literal expected results: which span takes
 * inserted text, which line keeps its block, how annotation ranges move or split, and when the
 * edit version changes. The tests build a document from plain text and, where the case needs them,
 * overwrite its blocks, spans or annotations through edit_parts before making the edit. Offsets
 * and the first EditCounts number are in UTF-8 bytes, and the third number counts line feeds.
 * Ranges are half-open, so a span ending at 5 and one starting at 5 touch without overlapping.
 */
#include <gtest/gtest.h>

#include "document/document.h"
#include "document/style.h"
#include "support/random_document.h"
#include "support/document_parts.h"

namespace tessary::document {
namespace {

using testing::make_spans;
using testing::plain_document;

// The given list replaces all the spans of the plain document, so callers pass spans that together
// cover the whole text, such as [0,5) and [5,9) for nine bytes.
Document with_spans(const std::string& text, std::vector<InlineSpan> spans) {
  Document doc = plain_document(text);
  tessary::testing::edit_parts(doc, [&](auto& parts) { parts.spans = std::move(spans); });
  return doc;
}

TEST(DocumentInsert, JoinsTheSpanOnTheLeftOfABoundary) {
  Document doc = with_spans("abcdefghi", make_spans({{0, 5, "b"}, {5, 9, ""}}));
  // Offset 5 is both the end of the bold span and the start of the plain one. The left one grows
  // to [0,6), and the right one only shifts to [6,10).
  EXPECT_EQ(doc.insert_text(5, "x"), (EditCounts{1, 0, 0}));
  EXPECT_EQ(doc.spans(), make_spans({{0, 6, "b"}, {6, 10, ""}}));

  Document front = with_spans("abcdefghi", make_spans({{0, 5, "b"}, {5, 9, ""}}));
  // Nothing lies to the left of offset 0, so the first span takes the text and grows from [0,5) to
  // [0,7).
  front.insert_text(0, "xy");
  EXPECT_EQ(front.spans(), make_spans({{0, 7, "b"}, {7, 11, ""}}));

  Document end = with_spans("abcdefghi", make_spans({{0, 5, "b"}, {5, 9, "i"}}));
  end.insert_text(9, "z");
  EXPECT_EQ(end.spans(), make_spans({{0, 5, "b"}, {5, 10, "i"}}));
  EXPECT_EQ(end.check_invariants(), std::nullopt);
}

TEST(DocumentInsert, LineFeedsAddParagraphBlocksAfterTheLine) {
  Document doc = plain_document("Title\nbody");
  tessary::testing::edit_parts(doc, [&](auto& parts) { parts.blocks[0].kind = BlockKind::heading(1); });
  tessary::testing::edit_parts(doc, [&](auto& parts) { parts.blocks[1].kind = BlockKind::blockquote(); });
  // The text becomes "Tia\nbtle\nbody". The heading stays with the part before the line feed,
  // "btle" gets a new paragraph block, and the quote moves from index 1 to 2.
  EXPECT_EQ(doc.insert_text(2, "a\nb"), (EditCounts{3, 0, 1}));
  ASSERT_EQ(doc.blocks().size(), 3u);
  EXPECT_EQ(doc.blocks()[0].kind, BlockKind::heading(1));
  EXPECT_EQ(doc.blocks()[1].kind, BlockKind::paragraph());
  EXPECT_EQ(doc.blocks()[2].kind, BlockKind::blockquote());
  EXPECT_EQ(doc.insert_char(0, U'\n'), (EditCounts{1, 0, 1}));
  // One character, but three bytes in UTF-8, and the count is in bytes.
  EXPECT_EQ(doc.insert_char(0, U'€'), (EditCounts{3, 0, 0}));
  EXPECT_EQ(doc.insert_text(0, ""), (EditCounts{}));
  EXPECT_EQ(doc.check_invariants(), std::nullopt);
}

TEST(DocumentInsert, AnnotationsGrowOnlyWhenTheInsertionIsInside) {
  struct Case {
    std::uint64_t at, length, start, end;
  };
  // For a link on [10,20), text inserted at 20 stays outside and text at 10 pushes the whole link
  // to [13,23). Only 15, strictly inside, makes it longer. Spans differ here: at a boundary the
  // left span does grow.
  const Case cases[] = {{20, 3, 10, 20}, {10, 3, 13, 23}, {15, 3, 10, 23}, {5, 2, 12, 22}, {25, 2, 10, 20}};
  for (const Case& c : cases) {
    Document doc = plain_document(std::string(30, 'a'));
    tessary::testing::edit_parts(doc, [&](auto& parts) { parts.annotations.push_back({LinkData{"u", ""}, 10, 20}); });
    doc.insert_text(c.at, std::string(c.length, 'b'));
    EXPECT_EQ(doc.annotations()[0].start, c.start) << c.at;
    EXPECT_EQ(doc.annotations()[0].end, c.end) << c.at;
  }
}

TEST(DocumentRemove, SpansShrinkDropAndMerge) {
  Document covered = with_spans("0123456789", make_spans({{0, 10, "b"}}));
  EXPECT_EQ(covered.remove_range(3, 8), (EditCounts{5, 0, 0}));
  EXPECT_EQ(covered.spans(), make_spans({{0, 5, "b"}}));

  Document middle = with_spans("0123456789", make_spans({{0, 3, ""}, {3, 6, "b"}, {6, 10, ""}}));
  // With the bold middle gone, the plain pieces [0,3) and [3,7) touch and have equal style, so
  // they must become one span.
  middle.remove_range(3, 6);
  EXPECT_EQ(middle.spans(), make_spans({{0, 7, ""}}));

  Document partial = with_spans("0123456789", make_spans({{0, 4, "i"}, {4, 8, "b"}, {8, 10, ""}}));
  // Italic keeps [0,2). Bold loses its first two bytes, and the remaining [6,8) moves down by four
  // to [2,4).
  partial.remove_range(2, 6);
  EXPECT_EQ(partial.spans(), make_spans({{0, 2, "i"}, {2, 4, "b"}, {4, 6, ""}}));
}

TEST(DocumentRemove, WholeTextLeavesTheFirstBlockAndOneEmptySpan) {
  Document doc = with_spans("Head\nline\nmore", make_spans({{0, 4, "b"}, {4, 14, ""}}));
  tessary::testing::edit_parts(doc, [&](auto& parts) { parts.blocks[0].kind = BlockKind::heading(2); });
  // Three lines collapse into one, which keeps the first line's heading. The bold of "Head" goes
  // with its text, yet an empty document still holds one span, [0,0), in the default style.
  EXPECT_EQ(doc.remove_range(0, doc.len()), (EditCounts{14, 0, 2}));
  ASSERT_EQ(doc.blocks().size(), 1u);
  EXPECT_EQ(doc.blocks()[0].kind, BlockKind::heading(2));
  EXPECT_EQ(doc.spans(), make_spans({{0, 0, ""}}));
  EXPECT_EQ(doc.check_invariants(), std::nullopt);
}

TEST(DocumentRemove, AcrossLinesKeepsTheStartingLinesBlock) {
  Document doc = plain_document("Heading\nsecond\nthird\nfourth");
  tessary::testing::edit_parts(doc, [&](auto& parts) { parts.blocks[0].kind = BlockKind::heading(1); });
  tessary::testing::edit_parts(doc, [&](auto& parts) { parts.blocks[1].kind = BlockKind::blockquote(); });
  tessary::testing::edit_parts(doc, [&](auto& parts) { parts.blocks[2].kind = BlockKind::table_row(); });
  tessary::testing::edit_parts(doc, [&](auto& parts) { parts.blocks[3].kind = BlockKind::ordered_list_item(); });
  // Removes "ding\nsecond\nth" and leaves "Heaird\nfourth". The joined line keeps the heading of
  // the line where the range starts; the quote and table row blocks are dropped.
  EXPECT_EQ(doc.remove_range(3, 17), (EditCounts{14, 0, 2}));
  ASSERT_EQ(doc.blocks().size(), 2u);
  EXPECT_EQ(doc.blocks()[0].kind, BlockKind::heading(1));
  EXPECT_EQ(doc.blocks()[1].kind, BlockKind::ordered_list_item());
}

TEST(DocumentRemove, AnnotationsFollowTheSixCases) {
  struct Case {
    std::uint64_t start, end;  // the annotation before
    bool kept;
    std::uint64_t new_start, new_end;
  };
  // Removing [10, 20).
  const Case cases[] = {
      {0, 10, true, 0, 10},    // ends at the range
      {20, 30, true, 10, 20},  // after it
      {12, 18, false, 0, 0},   // inside
      {10, 20, false, 0, 0},   // exactly the range
      {15, 25, true, 10, 15},  // starts inside
      {5, 25, true, 5, 15},    // covers it
      {5, 15, true, 5, 10},    // ends inside
  };
  for (const Case& c : cases) {
    Document doc = plain_document(std::string(30, 'a'));
    tessary::testing::edit_parts(doc, [&](auto& parts) {
      parts.annotations.push_back({LinkData{"u", ""}, c.start, c.end});
    });
    // Ends past the range move down by ten and ends inside it land on 10, so [15,25) becomes
    // [10,15). An annotation left empty, like [12,18), is dropped.
    doc.remove_range(10, 20);
    ASSERT_EQ(doc.annotations().size(), c.kept ? 1u : 0u) << c.start << "-" << c.end;
    if (c.kept) {
      EXPECT_EQ(doc.annotations()[0].start, c.new_start) << c.start << "-" << c.end;
      EXPECT_EQ(doc.annotations()[0].end, c.new_end) << c.start << "-" << c.end;
    }
  }
}

TEST(DocumentSlice, FragmentsInsideTheTextHaveNoBlockForTheirLastLine) {
  Document doc = plain_document("one\ntwo\nthree");
  // The range stops before the document's end, so the fragment's last line gets no block: put
  // back, that line joins the text after it, which has its own.
  ParsedDocument inside = doc.slice(4, 6);
  EXPECT_EQ(inside.text, "tw");
  EXPECT_TRUE(inside.blocks.empty());
  ParsedDocument two_lines = doc.slice(0, 6);
  EXPECT_EQ(two_lines.blocks.size(), 1u);
  // Reaching the end of the document adds the last line's block, giving one block per line.
  ParsedDocument whole = doc.slice(0, doc.len());
  EXPECT_EQ(whole.blocks.size(), 3u);
  EXPECT_EQ(whole.spans, make_spans({{0, 13, ""}}));
  EXPECT_FALSE(whole.front_matter.has_value());
  // Past the end is clamped.
  EXPECT_EQ(doc.slice(8, 100).text, "three");
}

TEST(DocumentReplace, WholeDocumentFragmentIsTakenOverAndFrontMatterKept) {
  Document doc = plain_document("old text\nhere");
  tessary::testing::edit_parts(doc, [&](auto& parts) { parts.front_matter = "title: x"; });
  ParsedDocument fragment;
  fragment.text = "new\nlines\nthree";
  fragment.blocks = {Block{BlockKind::heading(1)}, Block{}, Block{BlockKind::blockquote(), 1}};
  // The two touching bold spans are not normalized on purpose: the document must store them as
  // one, [0,5).
  fragment.spans = make_spans({{0, 3, "b"}, {3, 5, "b"}, {5, 15, ""}});
  fragment.annotations = {{LinkData{"https://a", "t"}, 4, 9}};
  fragment.front_matter = "ignored";
  doc.replace_range(0, doc.len(), fragment);
  EXPECT_EQ(doc.text().to_string(), fragment.text);
  EXPECT_EQ(doc.blocks(), fragment.blocks);
  EXPECT_EQ(doc.spans(), make_spans({{0, 5, "b"}, {5, 15, ""}}));
  EXPECT_EQ(doc.annotations(), fragment.annotations);
  EXPECT_EQ(doc.front_matter(), "title: x");
}

TEST(DocumentReplace, InsideALinkSplitsItAroundTheFragment) {
  Document doc = plain_document("click this link now");
  tessary::testing::edit_parts(doc, [&](auto& parts) {
    parts.annotations.push_back({LinkData{"https://x", ""}, 6, 15});
  });
  // Cut before the edit, so it still carries its own part of the link for the second replacement.
  ParsedDocument piece = doc.slice(8, 12);
  ParsedDocument fragment;
  fragment.text = "XY";
  fragment.spans = make_spans({{0, 2, "i"}});
  // The link on [6,15) keeps [6,8) on the left. Its right part [12,15) shifts by two, because two
  // bytes replace four, and ends up at [10,13).
  doc.replace_range(8, 12, fragment);
  ASSERT_EQ(doc.annotations().size(), 2u);
  EXPECT_EQ(doc.annotations()[0].start, 6u);
  EXPECT_EQ(doc.annotations()[0].end, 8u);
  EXPECT_EQ(doc.annotations()[1].start, 10u);
  EXPECT_EQ(doc.annotations()[1].end, 13u);
  // Putting the slice back leaves three pieces of the same link.
  doc.replace_range(8, 10, piece);
  EXPECT_EQ(doc.text().to_string(), "click this link now");
  // The pieces touch and share the same link data but stay separate, unlike touching spans of
  // equal style.
  EXPECT_EQ(doc.annotations().size(), 3u);
  EXPECT_EQ(doc.check_invariants(), std::nullopt);
}

TEST(DocumentSpans, NormalizeAndOverlapLookups) {
  // The empty italic span is dropped first; only then do the two bold spans touch and merge.
  EXPECT_EQ(normalize_spans(make_spans({{0, 3, "b"}, {3, 3, "i"}, {3, 7, "b"}}), 7), make_spans({{0, 7, "b"}}));
  EXPECT_EQ(normalize_spans({}, 12), make_spans({{0, 12, ""}}));
  // Spans of equal style that do not touch are not merged.
  EXPECT_EQ(normalize_spans(make_spans({{0, 3, "b"}, {4, 7, "b"}}), 7), make_spans({{0, 3, "b"}, {4, 7, "b"}}));

  Document doc = with_spans("0123456789", make_spans({{0, 4, ""}, {4, 7, "b"}, {7, 10, ""}}));
  // An empty range on a boundary finds the span that starts there, not the one that ends there. At
  // the end of the text, where no span starts, the last span is returned instead.
  auto holding = spans_overlapping(doc, 7, 7);
  ASSERT_EQ(holding.size(), 1u);
  EXPECT_EQ(holding[0].start, 7u);
  auto at_end = spans_overlapping(doc, 10, 10);
  ASSERT_EQ(at_end.size(), 1u);
  EXPECT_EQ(at_end[0].start, 7u);
  EXPECT_EQ(spans_overlapping(doc, 3, 5).size(), 2u);
  EXPECT_EQ(spans_overlapping(doc, 4, 7).size(), 1u);
}

TEST(DocumentPreconditions, OffsetsInsideACharacterOrPastTheEndAreRefused) {
  Document doc = plain_document("a€b");
  std::uint64_t version = doc.edit_version();
  // The euro sign fills bytes 1 to 3, so 2 and 3 are not character boundaries. In debug builds the
  // statement must die in a child process; in release builds it runs right here and must leave the
  // document as it was.
  EXPECT_DEBUG_DEATH(doc.insert_text(2, "x"), "precondition");
  EXPECT_DEBUG_DEATH(doc.insert_text(99, "x"), "precondition");
  EXPECT_DEBUG_DEATH(doc.remove_range(0, 3), "precondition");
  EXPECT_DEBUG_DEATH(doc.slice(2, 5), "precondition");
  // In this process (release, or the parent of the death tests) nothing changed.
  EXPECT_EQ(doc.text().to_string(), "a€b");
  EXPECT_EQ(doc.edit_version(), version);
}

TEST(DocumentVersion, EveryChangeIncreasesIt) {
  Document doc = plain_document("hello world");
  std::uint64_t last = doc.edit_version();
  // Moves the baseline after each check, so every step must raise the version above the previous
  // step's, not just above the initial one.
  auto expect_increase = [&](const char* what) {
    EXPECT_GT(doc.edit_version(), last) << what;
    last = doc.edit_version();
  };
  doc.insert_text(0, "x");
  expect_increase("insert");
  doc.remove_range(0, 1);
  expect_increase("remove");
  set_attr_in_range(doc, 0, 5, InlineAttr::Bold, true);
  expect_increase("style");
  set_block(doc, 0, Block{BlockKind::heading(1)});
  expect_increase("block");
  // Putting back the same text still counts as a change.
  doc.replace_range(0, 5, doc.slice(0, 5));
  expect_increase("replace");
  insert_annotations(doc, {{LinkData{"u", ""}, 0, 2}});
  expect_increase("annotations");
}

}  // namespace
}  // namespace tessary::document
