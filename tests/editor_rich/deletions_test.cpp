// Backspace, Delete and the word and line deletions of the rich editor, as
// tables of documents before and after; every case that changes something
// is one undo step that Undo takes back exactly and Redo makes again.

#include <gtest/gtest.h>

#include "document/style.h"
#include "line_cases.h"
#include "support/fake_layout.h"
#include "support/document_parts.h"

namespace tessary::editor {
namespace {

using actions::Action;
using actions::ActionKind;
using testing::expect_action_case;
using testing::run_action_cases;
using testing::Line;
using testing::LineFixture;
using namespace std::chrono_literals;

// At a line start Backspace first gives up the line's kind and joins lines only when there is none
// to give up. A nested item or quote loses one level, so U2 becomes U1, and at depth 0 it becomes
// a paragraph. Leaving a list or quote also sets blank lines where the kinds now differ: "two"
// taken out from between "one" and "three" puts one after "one" and one after itself, while the
// last item puts one only after the item above. A code line turns into a paragraph when it is the
// first of its block or an empty last one; otherwise it joins the code line above.
TEST(Backspace, AtALineStartTakesBackTheLineKindFirst) {
  const ActionKind bs = ActionKind::Backspace;
  run_action_cases({
      {"heading becomes a paragraph", bs, {{"a"}, {"|Title", "H1s"}}, {{"a"}, {"|Title", "P"}}},
      {"heading at offset 0", bs, {{"|Title", "H2"}}, {{"|Title", "P"}}},
      {"rule line", bs, {{"a"}, {"|", "R"}, {"b"}}, {{"a"}, {"|", "P"}, {"b"}}},
      {"scene-break line", bs, {{"a"}, {"|", "S"}, {"b"}}, {{"a"}, {"|", "P"}, {"b"}}},
      {"nested item goes out one level", bs, {{"a", "U0"}, {"|item", "U2s"}}, {{"a", "U0"}, {"|item", "U1s"}}},
      {"nested quote goes out one level", bs, {{"|q", "Q1"}}, {{"|q", "Q0"}}},
      {"top-level item leaves the list",
       bs,
       {{"one", "U0"}, {"|two", "U0"}, {"three", "U0"}},
       {{"one", "U0s"}, {"|two", "Ps"}, {"three", "U0"}}},
      {"last item leaves the list", bs, {{"one", "O0"}, {"|two", "O0"}}, {{"one", "O0s"}, {"|two", "P"}}},
      {"first quote line", bs, {{"|q", "Q0"}, {"r", "Q0"}}, {{"|q", "Ps"}, {"r", "Q0"}}},
      {"first code line",
       bs,
       {{"p"}, {"|code", "C:rust"}, {"more", "C:rust"}},
       {{"p"}, {"|code", "P"}, {"more", "C:rust"}}},
      {"empty last code line", bs, {{"x", "C"}, {"|", "C"}}, {{"x", "C"}, {"|", "P"}}},
      {"middle code lines join", bs, {{"x", "C"}, {"|y", "C"}}, {{"x|y", "C"}}},
  });
}

// Here the caret's line is a paragraph or a continuation, so the line feed before it goes. The
// joined line takes its kind from the upper line and its blank line from the lower: H1 above Ps
// gives H1s. An empty item or a break line above is removed whole instead, which lets "b" keep its
// own kind, and a blank line after the removed item moves up to the line before it. Rows ending in
// false have the same document before and after.
TEST(Backspace, AtALineStartJoinsLines) {
  const ActionKind bs = ActionKind::Backspace;
  run_action_cases({
      {"the joined line keeps the upper block and the lower blank line",
       bs,
       {{"a", "H1"}, {"|b", "Ps"}, {"c"}},
       {{"a|b", "H1s"}, {"c"}}},
      {"a continuation line joins the line above", bs, {{"item", "U0"}, {"|more", "U0c"}}, {{"item|more", "U0"}}},
      {"a continuation heading line joins too", bs, {{"T", "H1"}, {"|x", "Pc"}}, {{"T|x", "H1"}}},
      {"the break line above goes", bs, {{"a"}, {"", "S"}, {"|b", "P"}}, {{"a"}, {"|b", "P"}}},
      {"the rule line above goes", bs, {{"", "R"}, {"|b", "P"}}, {{"|b", "P"}}},
      {"an empty item above goes and passes on its blank line",
       bs,
       {{"a", "U0"}, {"", "U0s"}, {"|b", "P"}},
       {{"a", "U0s"}, {"|b", "P"}}},
      {"an empty item above without blank line", bs, {{"a", "U0"}, {"", "U1"}, {"|b"}}, {{"a", "U0"}, {"|b"}}},
      {"no text is joined into a code block", bs, {{"x", "C"}, {"|b", "P"}}, {{"x", "C"}, {"|b", "P"}}, false},
      {"nothing before the first line", bs, {{"|a"}, {"b"}}, {{"|a"}, {"b"}}, false},
      {"empty document", bs, {{"|"}}, {{"|"}}, false},
  });
}

// One press removes a whole grapheme, however many code points it has: the e with its combining
// accent is two, the flag is two regional indicators. A selection is looked at before the
// line-start rules, so deleting "Ti" from the start of a heading leaves "tle" a heading. Across
// lines the result is built from both ends: H1 from the first line, the blank line from the last.
TEST(Backspace, DeletesGraphemesAndSelections) {
  const ActionKind bs = ActionKind::Backspace;
  run_action_cases({
      {"one character", bs, {{"abc|"}}, {{"ab|"}}},
      {"an em dash made of two hyphens", bs, {{"a—|"}}, {{"a|"}}},
      {"a letter with a combining mark", bs, {{"xe\u0301|"}}, {{"x|"}}},
      {"a flag", bs, {{"x\U0001F1EB\U0001F1F7|"}}, {{"x|"}}},
      {"a selection across lines keeps the first block and the last blank line",
       bs,
       {{"a{b", "H1"}, {"mid", "Q0"}, {"c}d", "Ps"}},
       {{"a|d", "H1s"}}},
      {"a backward selection", bs, {{"a}bc{d"}}, {{"a|d"}}},
      {"a selection is deleted even at a heading start", bs, {{"{Ti}tle", "H1"}}, {{"|tle", "H1"}}},
  });
}

// Delete mirrors the joins of Backspace: the line in front keeps its kind and takes the blank line
// of the line pulled up, so Ps followed by P ends as P. Text never crosses the edge of a code
// block in either direction, though two code lines do join. A break line with a line after it
// turns into a paragraph rather than joining, but at the end of the document it stays as it is.
TEST(DeleteForward, Table) {
  const ActionKind del = ActionKind::DeleteForward;
  run_action_cases({
      {"one character", del, {{"a|bc"}}, {{"a|c"}}},
      {"joins the next line and takes its blank line", del, {{"a|", "Ps"}, {"b", "P"}}, {{"a|b", "P"}}},
      {"a rule line becomes a paragraph", del, {{"|", "R"}, {"p"}}, {{"|", "P"}, {"p"}}},
      {"a scene break line becomes a paragraph", del, {{"|", "S"}, {"x"}}, {{"|", "P"}, {"x"}}},
      {"nothing at the end, even on a break line", del, {{"x"}, {"|", "S"}}, {{"x"}, {"|", "S"}}, false},
      {"code does not join the paragraph after it", del, {{"x|", "C"}, {"p"}}, {{"x|", "C"}, {"p"}}, false},
      {"a paragraph does not join the code after it", del, {{"p|"}, {"x", "C"}}, {{"p|"}, {"x", "C"}}, false},
      {"code lines join", del, {{"x|", "C"}, {"y", "C"}}, {{"x|y", "C"}}},
      {"nothing at the end", del, {{"ab|"}}, {{"ab|"}}, false},
      {"a whole grapheme", del, {{"|e\u0301x"}}, {{"|x"}}},
      {"a selection", del, {{"a{bc}d"}}, {{"a|d"}}},
  });
}

// The deleted range runs from the caret to where a word motion would land. From offset 9 in "hello
// world" the backward one reaches 6 and removes "wor"; from offset 1 in "a  bc d" the forward one
// reaches 5 and removes both spaces and "bc". At a line edge only the line feed goes, and the
// neighbouring word stays.
TEST(WordDeletions, StopWhereWordMotionStops) {
  run_action_cases({
      {"backward inside a word", ActionKind::DeleteWordBackward, {{"hello wor|ld"}}, {{"hello |ld"}}},
      {"backward after a word", ActionKind::DeleteWordBackward, {{"hello world|"}}, {{"hello |"}}},
      {"backward at a line start joins", ActionKind::DeleteWordBackward, {{"ab"}, {"|cd"}}, {{"ab|cd"}}},
      {"backward at 0", ActionKind::DeleteWordBackward, {{"|ab"}}, {{"|ab"}}, false},
      {"forward inside a word", ActionKind::DeleteWordForward, {{"hel|lo world"}}, {{"hel| world"}}},
      {"forward over spaces to the next word end", ActionKind::DeleteWordForward, {{"a|  bc d"}}, {{"a| d"}}},
      {"forward at a line end joins", ActionKind::DeleteWordForward, {{"ab|"}, {"cd"}}, {{"ab|cd"}}},
      {"forward at the end", ActionKind::DeleteWordForward, {{"ab|"}}, {{"ab|"}}, false},
      {"a selection goes first", ActionKind::DeleteWordForward, {{"a{b}c d"}}, {{"a|c d"}}},
  });
}

// The range starts at the visual line's start, taken from the layout, and ends at the caret. Caret
// 14 lies on the line starting at 10, so [10, 14) goes and two spaces are left side by side; caret
// 7 lies on the first line and loses [0, 7).
TEST(DeleteToLineStart, DeletesBackToTheVisualLineStart) {
  // Ten characters per visual line: "aaaa bbbb " and "cccc dddd".
  const std::string text = "aaaa bbbb cccc dddd";
  const auto layout = tessary::testing::build_fake_layout(text);
  struct Row {
    std::uint64_t caret;
    std::uint8_t affinity;
    std::string expected;
    std::uint64_t caret_after;
  };
  const Row rows[] = {
      {14, 1, "aaaa bbbb  dddd", 10},
      {7, 1, "bb cccc dddd", 0},
      // At a soft wrap the affinity decides which visual line the caret is on.
      {10, 0, "cccc dddd", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caret);
    // Each row needs a fresh editor, because the shared layout describes the unedited text only.
    testing::EditorFixture fixture(text);
    // The selection is set directly since the fixture's caret() fixes the affinity at 1, and the
    // last row needs 0.
    fixture.editor.set_selection({row.caret, row.caret, row.affinity});
    EXPECT_EQ(apply_editor_action(fixture.editor, ActionKind::DeleteToLineStart, layout.get()),
              EditOutcome::TextChanged);
    EXPECT_EQ(fixture.text(), row.expected);
    EXPECT_EQ(fixture.editor.caret().head, row.caret_after);
    EXPECT_EQ(fixture.editor.edit_hint().kind, EditHintKind::Deleted);
    EXPECT_TRUE(fixture.editor.edit_hint().mergeable);
  }
  // At the start of a visual line nothing happens.
  testing::EditorFixture fixture(text);
  // caret() sets affinity 1, which puts offset 10 at the start of the second visual line. The last
  // row above uses the same offset with affinity 0 and deletes ten characters.
  fixture.caret(10);
  apply_editor_action(fixture.editor, ActionKind::DeleteToLineStart, layout.get());
  EXPECT_EQ(fixture.text(), text);
  EXPECT_TRUE(fixture.editor.history().undo.empty());
}

TEST(DeleteToLineStart, AnOlderLayoutIsClampedToTheText) {
  // A layout made before text was deleted: its lines lie past the caret.
  const auto layout = tessary::testing::build_fake_layout("0123456789abcdefghij");
  testing::EditorFixture fixture("0123456789ab");
  // The caret is at the end of the text, on the layout's second line, [10, 20). That line's start
  // still exists in the shorter text, so [10, 12) is deleted.
  fixture.caret(12);
  apply_editor_action(fixture.editor, ActionKind::DeleteToLineStart, layout.get());
  EXPECT_EQ(fixture.text(), "0123456789");
  // An empty layout leaves the text alone.
  text_layout::TextLayout empty;
  apply_editor_action(fixture.editor, ActionKind::DeleteToLineStart, &empty);
  EXPECT_EQ(fixture.text(), "0123456789");
}

TEST(Deletions, HintsSayWhatWasRemovedAndWhichWay) {
  struct Row {
    const char* name;
    ActionKind action;
    std::vector<Line> before;
    EditHint hint;
  };
  const Row rows[] = {
      {"backspace", ActionKind::Backspace, {{"ab"}, {"cd|"}}, EditHint::deleted(4, 5, 1, 0, true)},
      {"backspace joining lines", ActionKind::Backspace, {{"ab"}, {"|cd"}}, EditHint::deleted(2, 3, 0, 1, true)},
      {"delete", ActionKind::DeleteForward, {{"ab|"}, {"cd"}}, EditHint::deleted(2, 3, 0, 1, false)},
      {"backward word", ActionKind::DeleteWordBackward, {{"ab cd|"}}, EditHint::deleted(3, 5, 0, 0, true)},
      {"forward word", ActionKind::DeleteWordForward, {{"|ab cd"}}, EditHint::deleted(0, 2, 0, 0, false)},
      {"forward selection", ActionKind::DeleteForward, {{"{ab}"}}, EditHint::deleted(0, 2, 0, 0, false)},
      {"backward selection", ActionKind::Backspace, {{"a{b"}, {"c}"}}, EditHint::deleted(1, 4, 0, 1, true)},
      {"break line removed", ActionKind::Backspace, {{"a"}, {"", "S"}, {"|b"}}, EditHint::deleted(2, 3, 1, 1, true)},
      {"line kind only", ActionKind::Backspace, {{"|a", "H1"}}, EditHint::restyled()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LineFixture fixture(row.before);
    // These deletions are worked out from the text alone, so no layout is passed.
    apply_editor_action(fixture.editor, row.action, nullptr);
    EXPECT_EQ(fixture.editor.edit_hint(), row.hint);
  }
}

// Quick repeats are not grouped: three presses 50 ms apart give three steps and leave "abc".
TEST(Deletions, EveryKeypressIsAnUndoStep) {
  LineFixture fixture({{"abcdef|"}});
  for (int i = 0; i < 3; ++i) {
    fixture.clock.advance(50ms);
    fixture.editor.backspace();
  }
  EXPECT_EQ(fixture.editor.history().undo.size(), 3u);
  // Typing before a Backspace is a step of its own too.
  fixture.type(U"xy");
  // This press ends the open typing group, which becomes step four, and is itself step five. The
  // first undo therefore brings back only "y", and the second removes "x" and "y" together.
  fixture.editor.backspace();
  EXPECT_EQ(fixture.editor.history().undo.size(), 5u);
  fixture.editor.undo();
  EXPECT_EQ(fixture.text(), "abcxy");
  fixture.editor.undo();
  EXPECT_EQ(fixture.text(), "abc");
}

TEST(Deletions, CuttingThroughALinkKeepsItsRemainsAndUndoRestoresIt) {
  testing::EditorFixture fixture("see the link here");
  // This has to come before the selection is set, because edit_parts replaces the editor and its
  // caret with it.
  fixture.edit_parts([&](auto& parts) {
    parts.annotations.push_back({document::LinkData{"https://example.org", ""}, 8, 12});
  });
  // The selection [10, 14) covers "nk h", so it overlaps the link [8, 12) only in part. The link
  // is cut to [8, 10) over "li", and Undo has to restore its end as well as the text.
  fixture.select(10, 14);
  fixture.editor.backspace();
  EXPECT_EQ(fixture.text(), "see the liere");
  ASSERT_EQ(fixture.editor.document().annotations().size(), 1u);
  EXPECT_EQ(fixture.editor.document().annotations()[0].start, 8u);
  EXPECT_EQ(fixture.editor.document().annotations()[0].end, 10u);
  fixture.editor.undo();
  EXPECT_EQ(fixture.text(), "see the link here");
  ASSERT_EQ(fixture.editor.document().annotations().size(), 1u);
  EXPECT_EQ(fixture.editor.document().annotations()[0].end, 12u);
}

TEST(Deletions, RemovedStylesComeBackOnUndo) {
  document::Document document = tessary::testing::plain_document("plain bold plain");
  document::set_attr_in_range(document, 6, 10, document::InlineAttr::Bold, true);
  testing::EditorFixture fixture(std::move(document));
  // Taken after the bold is applied, so the comparison at the end covers the spans as well as the
  // text.
  const document::ParsedDocument before = fixture.editor.document().to_parsed();
  fixture.select(4, 12);
  fixture.editor.delete_forward();
  EXPECT_EQ(fixture.text(), "plailain");
  // The selection [4, 12) contains all of the bold [6, 10). With it gone the two plain remainders
  // meet and become one span, so Undo has to rebuild three spans from one.
  EXPECT_EQ(fixture.editor.document().spans().size(), 1u);
  fixture.editor.undo();
  EXPECT_EQ(fixture.editor.document().to_parsed(), before);
}

}  // namespace
}  // namespace tessary::editor
