// The pieces the clipboard commands are built from: the hash, the caret's
// visual line, and capturing and applying a fragment. Line-end normalisation
// is shared with the raw editor and tested with it in tests/editor_shared.

#include <gtest/gtest.h>

#include "clipboard_fixture.h"
#include "support/random_document.h"
#include "support/document_parts.h"

namespace tessary::editor {
namespace {

using document::Annotation;
using document::Block;
using document::BlockKind;
using document::LinkData;
using tessary::testing::build_fake_layout;
using tessary::testing::make_spans;
using tessary::testing::plain_document;
using testing::block_form;

TEST(ClipboardHash, IsFnv1a64) {
  EXPECT_EQ(fnv1a_64(""), 0xcbf29ce484222325ULL);
  EXPECT_EQ(fnv1a_64("a"), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(fnv1a_64("foobar"), 0x85944171f73967e8ULL);
  // Every byte counts, including the high bytes of UTF-8 sequences.
  EXPECT_NE(fnv1a_64("é"), fnv1a_64("è"));
}

TEST(ClipboardVisualLine, FollowsWrapsAffinityAndLineFeeds) {
  // Wrapped after 10 characters: [0,10) soft, [10,14) with its LF, [14,16).
  const std::string text = "0123456789abc\nxy";
  const Rope rope(text);
  const auto layout = build_fake_layout(text, {.wrap_column = 10});
  const struct {
    std::uint64_t caret;
    std::uint8_t affinity;
    ByteRange line;
  } cases[] = {
      {0, 0, {0, 10}},  {5, 1, {0, 10}},   {10, 1, {10, 14}}, {10, 0, {0, 10}},
      {13, 1, {10, 14}}, {14, 1, {14, 16}}, {14, 0, {10, 14}}, {16, 1, {14, 16}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(caret_visual_line(*layout, c.caret, c.affinity, rope), c.line)
        << "caret " << c.caret << " affinity " << int(c.affinity);
  }
  EXPECT_EQ(caret_visual_line(text_layout::TextLayout{}, 0, 1, rope), std::nullopt);
}

TEST(ClipboardVisualLine, StaleLayoutIsClampedToCharacterBoundaries) {
  // The layout is of a longer text; its line [0, 2) ends inside "é" now.
  const auto layout = build_fake_layout("abcdef", {.wrap_column = 2});
  EXPECT_EQ(caret_visual_line(*layout, 0, 1, Rope("aé")), (ByteRange{0, 1}));
  EXPECT_EQ(caret_visual_line(*layout, 5, 1, Rope("aé")), (ByteRange{3, 3}));
}

class CaptureTest : public ::testing::Test {
 protected:
  // "Title\n" [0,6), "Body bold link\n" [6,21) with "bold" [11,15) bold and a
  // link on "link" [16,20), "end" [21,24).
  CaptureTest() : doc(plain_document("Title\nBody bold link\nend")) {
    tessary::testing::edit_parts(doc, [](auto& parts) {
      parts.blocks = {Block{BlockKind::heading(1), 0, false, false}, Block{BlockKind::paragraph(), 0, false, true},
                      Block{BlockKind::unordered_list_item(), 2, false, false}};
      parts.spans = make_spans({{0, 11, ""}, {11, 15, "b"}, {15, 24, ""}});
      parts.annotations = {Annotation{LinkData{"https://example.org", "t"}, 16, 20}};
    });
  }
  document::Document doc;
};

TEST_F(CaptureTest, TakesOneBlockPerLineRelativeSpansAndClippedAnnotations) {
  const ClipboardFragment inside = capture_fragment(doc, 2, 13);  // "tle\nBody bo"
  EXPECT_EQ(block_form(inside.blocks), "Heading(1) | Paragraph s");
  EXPECT_EQ(inside.spans, make_spans({{0, 9, ""}, {9, 11, "b"}}));
  EXPECT_TRUE(inside.annotations.empty());

  // Ending just after an LF: a default block for the empty line after it.
  const ClipboardFragment line = capture_fragment(doc, 6, 21);  // "Body bold link\n"
  EXPECT_EQ(block_form(line.blocks), "Paragraph s | Paragraph");
  EXPECT_EQ(line.spans, make_spans({{0, 5, ""}, {5, 9, "b"}, {9, 15, ""}}));
  ASSERT_EQ(line.annotations.size(), 1u);
  EXPECT_EQ(line.annotations[0], (Annotation{LinkData{"https://example.org", "t"}, 10, 14}));

  const ClipboardFragment tail = capture_fragment(doc, 17, 24);  // "ink\nend"
  EXPECT_EQ(block_form(tail.blocks), "Paragraph s | UnorderedListItem/2");
  ASSERT_EQ(tail.annotations.size(), 1u);
  EXPECT_EQ(tail.annotations[0].start, 0u);
  EXPECT_EQ(tail.annotations[0].end, 3u);
}

TEST(ApplyFragment, IgnoresAFragmentWhoseLineCountDoesNotMatch) {
  testing::EditorFixture f("ab");
  f.editor.begin_edit();
  const document::EditCounts inserted = f.editor.insert_recorded(1, "x\ny");
  ClipboardFragment one_line;
  one_line.blocks = {Block{BlockKind::heading(2), 0, false, true}};
  one_line.spans = make_spans({{0, 3, "b"}});
  f.editor.apply_fragment(1, inserted, one_line);
  EXPECT_EQ(block_form(f.editor.document().blocks().to_vector()), "Paragraph | Paragraph");
  EXPECT_EQ(f.editor.document().spans(), make_spans({{0, 5, ""}}));
  // Only the insertion itself was recorded.
  ASSERT_TRUE(f.editor.history().pending.has_value());
  EXPECT_EQ(f.editor.history().pending->size(), 1u);
}

}  // namespace
}  // namespace tessary::editor
