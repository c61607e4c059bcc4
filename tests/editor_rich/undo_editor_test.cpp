/*
 * Makes recorded changes to small documents, then undoes and redoes them and compares the result
 * with a copy taken beforehand. Deletions and block changes go through the editor's own sequence:
 * commit what is pending, begin an edit, change, place the caret, commit again. Replacements and
 * scene moves are single calls that must each leave one step. Besides the contents, the tests
 * follow the selection and the edit hint, which has to be taken before a step if that step's own
 * hint is to be seen.
 */
#include <gtest/gtest.h>

#include "document/style.h"
#include "editor_fixture.h"
#include "support/random_document.h"
#include "support/document_parts.h"

namespace tessary::editor {
namespace {

using document::Annotation;
using document::Block;
using document::BlockKind;
using document::ColumnAlign;
using document::LinkData;
using document::TableData;
using tessary::testing::make_spans;
using tessary::testing::plain_document;
using testing::EditorFixture;
using namespace std::chrono_literals;

Annotation link(const char* url, std::uint64_t start, std::uint64_t end) { return {LinkData{url, ""}, start, end}; }

// Deletes a range as one recorded step, the way the deletion commands do.
void delete_as_step(WysiwygEditor& editor, std::uint64_t start, std::uint64_t end) {
  // Closes any open typing group first, so that earlier typing cannot end up in the same step as
  // the deletion. The commit at the end does the same for whatever comes next.
  editor.commit_pending_edits();
  editor.begin_edit();
  editor.delete_range(start, end, true);
  editor.place_caret_after_edit(start);
  editor.commit_pending_edits();
}

// The deletion takes 13 bytes across two line ends, so three blocks become one. Undo has to bring
// back the kind, the depth and the flags of the lines that vanished, as well as the span borders
// inside the range.
TEST(UndoDeletion, RestoresJoinedLinesTheirBlocksAndSpans) {
  document::Document doc = plain_document("Title\nsecond\nthird line");
  tessary::testing::edit_parts(doc, [](auto& parts) {
    parts.blocks = {Block{BlockKind::heading(1), 0, false, false},
                    Block{BlockKind::unordered_list_item(), 1, false, false},
                    Block{BlockKind::blockquote(), 2, true, true}};
    parts.spans = make_spans({{0, 3, ""}, {3, 9, "b"}, {9, 15, "i"}, {15, 24, ""}});
  });
  const document::ParsedDocument before = doc.to_parsed();
  EditorFixture f(std::move(doc));
  f.caret(4);
  delete_as_step(f.editor, 3, 16);  // "le\nsecond\nth"
  EXPECT_EQ(f.text(), "Titrd line");
  ASSERT_EQ(f.editor.document().blocks().size(), 1u);
  // The joined line keeps its kind and takes the blank-line flag of the last merged line.
  EXPECT_EQ(f.editor.document().blocks()[0], (Block{BlockKind::heading(1), 0, false, true}));
  f.editor.undo();
  EXPECT_EQ(f.editor.document().to_parsed(), before);
  // The caret stood at 4, inside the deleted text, so it cannot be worked out from the shortened
  // document; the step has to carry the selection itself.
  EXPECT_EQ(f.editor.selection(), (Selection{4, 4, 1}));
  f.editor.redo();
  EXPECT_EQ(f.text(), "Titrd line");
  EXPECT_EQ(f.editor.document().blocks()[0], (Block{BlockKind::heading(1), 0, false, true}));
}

// Cutting bytes 1 to 5 affects each annotation differently: "one" shrinks to 0 to 1, "two"
// disappears, "three" only shifts down by 4, and the table now ends at 10. List order is compared
// too, so undo must put "two" back in second place.
TEST(UndoDeletion, RestoresExactlyTheAnnotationsItChanged) {
  // A table of two rows; links in three of its cells. The list is in the
  // order Markdown reading gives: each link, then the table that holds them.
  document::Document doc = plain_document("ab cd\nef gh\nij");
  tessary::testing::edit_parts(doc, [](auto& parts) {
    parts.blocks.assign(3, Block{BlockKind::table_row(), 0, false, false});
    parts.annotations = {link("one", 0, 2), link("two", 3, 5), link("three", 12, 14),
                         Annotation{TableData{{ColumnAlign::Left, ColumnAlign::Right}}, 0, 14}};
  });
  const std::vector<Annotation> original = doc.annotations().to_vector();
  EditorFixture f(std::move(doc));
  delete_as_step(f.editor, 1, 5);  // shortens "one" and the table, drops "two"
  EXPECT_EQ(f.editor.document().annotations(),
            (std::vector<Annotation>{link("one", 0, 1), link("three", 8, 10),
                                     Annotation{TableData{{ColumnAlign::Left, ColumnAlign::Right}}, 0, 10}}));
  f.editor.undo();
  EXPECT_EQ(f.editor.document().annotations(), original);
  // A second round shows that the step can still restore the dropped link after it has been undone
  // and redone once.
  f.editor.redo();
  f.editor.undo();
  EXPECT_EQ(f.editor.document().annotations(), original);
}

TEST(UndoHints, UndoAndRedoDescribeTheStep) {
  EditorFixture f("Hello world");
  f.caret(5);
  f.type(U"abc");
  f.editor.commit_pending_edits();
  f.editor.take_edit_hint();
  f.editor.undo();
  // Undo turns the 5 bytes "abc w" at offset 5 into the 2 bytes " w". The range is wider than the
  // removed text, but the difference is still the 3 typed bytes; redo then reports 0 bytes
  // becoming 3.
  EXPECT_EQ(f.editor.edit_hint(), EditHint::replaced(0, 1, 0, 5, 5, 2));
  f.editor.take_edit_hint();
  f.editor.redo();
  EXPECT_EQ(f.editor.edit_hint(), EditHint::replaced(0, 1, 0, 5, 0, 3));
  // Over a stored hint the step leaves None.
  f.editor.undo();
  EXPECT_EQ(f.editor.edit_hint(), EditHint::none());
}

TEST(UndoHints, AGroupOfBlockChangesOnlyRestoresTheSelection) {
  EditorFixture f("a\nb");
  f.caret(3);
  f.editor.commit_pending_edits();
  f.editor.begin_edit();
  f.editor.set_block_recorded(1, Block{BlockKind::heading(2), 0, false, false});
  // Moves the caret away from 3, so that finding it there after the undo proves the selection was
  // restored, although the step holds no text change.
  f.editor.place_caret_after_edit(2);
  f.editor.commit_pending_edits();
  f.editor.undo();
  EXPECT_EQ(f.text(), "a\nb");
  EXPECT_EQ(f.editor.document().blocks()[1], Block{});
  EXPECT_EQ(f.editor.selection(), (Selection{3, 3, 1}));
}

// Nothing can be undone at first, nor redone later, but both calls still have their side effects.
// The redo after "x" closes the typing group, which leaves that character as one finished step.
TEST(UndoEmpty, StillClearsTheTypingStyleAndClosesTheGroup) {
  EditorFixture f("");
  f.editor.typing_style = document::InlineStyle{true};
  f.editor.undo();
  f.editor.redo();
  EXPECT_FALSE(f.editor.typing_style.has_value());
  f.type(U"x");
  f.editor.redo();
  EXPECT_FALSE(f.editor.history().has_open_group());
  EXPECT_EQ(f.editor.history().undo.size(), 1u);
  EXPECT_EQ(f.text(), "x");
}

TEST(ReplaceRange, IsOneStepWithAReplacedHint) {
  EditorFixture f("one\ntwo three\nfour");
  f.caret(7);
  f.type(U"X");  // an open typing group is closed first
  f.editor.take_edit_hint();
  f.editor.replace_range(4, 13, "2\n3");  // "twoX thre" → "2\n3"
  EXPECT_EQ(f.text(), "one\n2\n3e\nfour");
  EXPECT_EQ(f.editor.caret().head, 7u);
  EXPECT_FALSE(f.editor.history().has_open_group());
  EXPECT_EQ(f.editor.edit_hint(), EditHint::replaced(1, 3, 1, 4, 9, 3));
  f.editor.undo();
  EXPECT_EQ(f.text(), "one\ntwoX three\nfour");
  f.editor.undo();
  EXPECT_EQ(f.text(), "one\ntwo three\nfour");
}

// The replacement brings text, blocks and spans, but the document keeps its own front matter. The
// requested caret 99 is cut to the new length, 3. The link is absent from the replacement, so only
// undo can bring it back.
TEST(ReplaceAll, IsOneStepAndClampsTheCaret) {
  document::Document doc = plain_document("old text\nline");
  tessary::testing::edit_parts(doc, [&](auto& parts) { parts.front_matter = "title: x\n"; });
  tessary::testing::edit_parts(doc, [&](auto& parts) { parts.annotations = {link("u", 0, 3)}; });
  const document::ParsedDocument before = doc.to_parsed();
  EditorFixture f(std::move(doc));
  f.caret(2);
  document::ParsedDocument replacement;
  replacement.text = "new";
  replacement.blocks = {Block{BlockKind::heading(1), 0, false, false}};
  replacement.spans = make_spans({{0, 3, "b"}});
  replacement.front_matter = "ignored";
  f.editor.replace_all(replacement, 99);
  EXPECT_EQ(f.text(), "new");
  EXPECT_EQ(f.editor.caret().head, 3u);
  EXPECT_EQ(f.editor.document().front_matter(), "title: x\n");
  EXPECT_EQ(f.editor.document().spans(), make_spans({{0, 3, "b"}}));
  // The 13 old bytes on two lines became 3 bytes on one, hence the line change of -1.
  EXPECT_EQ(f.editor.edit_hint(), EditHint::replaced(0, 1, -1, 0, 13, 3));
  f.editor.undo();
  EXPECT_EQ(f.editor.document().to_parsed(), before);
  EXPECT_EQ(f.editor.caret().head, 2u);
  f.editor.redo();
  EXPECT_EQ(f.text(), "new");
  EXPECT_EQ(f.editor.document().blocks(), replacement.blocks);
}

}  // namespace
}  // namespace tessary::editor

namespace tessary::editor {
namespace {

// The break line splits the text into scene 0 (A1, A2) and scene 1 (B1). After the move it still
// stands between them, so only the scenes change places.
TEST(EditorSceneMove, OneUndoStepRestoringContentsAndCaret) {
  FakeClock clock;
  document::Document doc = tessary::testing::plain_document("A1\nA2\n\nB1");
  tessary::testing::edit_parts(doc, [&](auto& parts) { parts.blocks[2].kind = document::BlockKind::scene_break(); });
  WysiwygEditor editor(std::move(doc), clock);
  editor.place_caret_after_edit(1);
  const document::ParsedDocument before = editor.document().to_parsed();
  const document::SceneDetection settings;

  // The target counts the gaps between scenes: gap 1 lies right behind scene 0, so nothing would
  // move. Scene 7 does not exist. Both calls are refused and must leave no undo step behind.
  EXPECT_FALSE(editor.move_scene(0, 1, settings));  // to its own place
  EXPECT_FALSE(editor.move_scene(7, 0, settings));
  EXPECT_TRUE(editor.history().undo.empty());

  ASSERT_TRUE(editor.move_scene(1, 0, settings));
  EXPECT_EQ(editor.document().text().to_string(), "B1\n\nA1\nA2");
  EXPECT_EQ(editor.caret().head, 0u);
  EXPECT_EQ(editor.edit_hint().kind, EditHintKind::Replaced);
  EXPECT_TRUE(editor.is_modified());

  editor.undo();
  EXPECT_EQ(editor.document().to_parsed(), before);
  EXPECT_EQ(editor.caret().head, 1u);
  editor.redo();
  EXPECT_EQ(editor.document().text().to_string(), "B1\n\nA1\nA2");
}

}  // namespace
}  // namespace tessary::editor
