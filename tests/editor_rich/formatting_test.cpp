// Formatting commands: line kinds over the selected lines, nesting depth,
// break lines and inline attributes, each one undo step.

#include <gtest/gtest.h>

#include "document/style.h"
#include "line_cases.h"
#include "support/document_parts.h"

namespace tessary::editor {
namespace {

using actions::Action;
using actions::ActionKind;
using document::InlineAttr;
using testing::expect_action_case;
using testing::run_action_cases;
using testing::Line;
using testing::LineFixture;
using tessary::testing::make_spans;

// If all the selected lines already have the kind, they become paragraphs; if even one does not,
// all of them get it at depth 0. U1 with a paragraph therefore gives two U0 lines, while U0 with
// U3c gives two paragraphs, depth and continuation dropped. For headings the level is part of the
// kind: heading 2 turns H1 into H2 and only H2 back into a paragraph.
TEST(LineKindToggles, Table) {
  const Action ul = ActionKind::ToggleUnorderedList;
  const Action ol = ActionKind::ToggleOrderedList;
  const Action quote = ActionKind::ToggleBlockquote;
  // A blank line is added after the last changed line when a line of another kind follows, not
  // before one of the same kind or at the end of the document. Toggling back does not take it
  // away, so two toggles need not restore the start: "b" goes from P to U0s to Ps. Unlike the
  // inline toggles, a selection that ends at a line start includes that line here.
  run_action_cases({
      {"two paragraphs become items; the last gets a blank line",
       ul,
       {{"{a"}, {"b}"}, {"c"}},
       {{"{a", "U0"}, {"b}", "U0s"}, {"c"}}},
      {"items become paragraphs again, keeping their blank lines",
       ul,
       {{"{a", "U0"}, {"b}", "U0s"}, {"c"}},
       {{"{a", "P"}, {"b}", "Ps"}, {"c"}}},
      {"nested items and paragraphs become top-level items",
       ul,
       {{"{a", "U1"}, {"b}"}},
       {{"{a", "U0"}, {"b}", "U0"}}},
      {"items at any depth all turn back", ul, {{"{a", "U0"}, {"b}", "U3c"}}, {{"{a", "P"}, {"b}", "P"}}},
      {"ordered items become unordered", ul, {{"{a", "O0"}, {"b}", "O1"}}, {{"{a", "U0"}, {"b}", "U0"}}},
      {"unordered items become ordered", ol, {{"|a", "U0"}, {"b", "U0"}}, {{"|a", "O0s"}, {"b", "U0"}}},
      {"no blank line before a line of the same kind", ol, {{"|a"}, {"b", "O0"}}, {{"|a", "O0"}, {"b", "O0"}}},
      {"a selection ending at a line start includes that line",
       ul,
       {{"{a"}, {"}b"}},
       {{"{a", "U0"}, {"}b", "U0"}}},
      {"heading 2 on a level-2 heading", Action::toggle_heading(2), {{"|T", "H2"}}, {{"|T", "P"}}},
      {"heading 2 on a level-1 heading", Action::toggle_heading(2), {{"|T", "H1"}}, {{"|T", "H2"}}},
      {"heading before a paragraph", Action::toggle_heading(1), {{"|T"}, {"x"}}, {{"|T", "H1s"}, {"x"}}},
      {"heading over a quote at depth", Action::toggle_heading(3), {{"|T", "Q2"}}, {{"|T", "H3"}}},
      {"quote over a nested quote and a paragraph",
       quote,
       {{"{a", "Q2"}, {"b}"}},
       {{"{a", "Q0"}, {"b}", "Q0"}}},
      {"quotes become paragraphs", quote, {{"{a", "Q0"}, {"b}", "Q1"}, {"c", "Q0"}}, {{"{a"}, {"b}", "Ps"}, {"c", "Q0"}}},
  });
}

// Each selected line is treated by itself: list and quote lines move one level, paragraphs between
// them stay, and a line already at its limit does not hold back the others. Depth stays within 0
// to 8. Outdent at depth 0 leaves the item in its list, whereas Backspace at the start of the same
// line would make it a paragraph.
TEST(DepthCommands, Table) {
  const Action tab = ActionKind::InsertTab;
  const Action outdent = ActionKind::Outdent;
  run_action_cases({
      {"tab nests the list and quote lines of the selection",
       tab,
       {{"{a", "U0"}, {"p"}, {"c}", "Q7"}},
       {{"{a", "U1"}, {"p"}, {"c}", "Q8"}}},
      {"never deeper than 8", tab, {{"|a", "O8"}}, {{"|a", "O8"}}, false},
      {"outdent", outdent, {{"{a", "U2"}, {"b"}, {"c}", "O0"}}, {{"{a", "U1"}, {"b"}, {"c}", "O0"}}},
      {"an outdented top-level item stays an item", outdent, {{"|a", "U0s"}}, {{"|a", "U0s"}}, false},
      {"outdent leaves paragraphs alone", outdent, {{"|a", "P2"}}, {{"|a", "P2"}}, false},
  });
}

// Depth 8 cannot grow and depth 0 cannot shrink, yet both calls leave a restyled hint, so that
// hint does not prove that a line changed.
TEST(DepthCommands, LeaveARestyledHintEvenWhenNothingChanged) {
  LineFixture fixture(std::vector<Line>{{"|a", "U8"}});
  fixture.editor.indent_list_item();
  EXPECT_EQ(fixture.editor.edit_hint(), EditHint::restyled());
  LineFixture outdented(std::vector<Line>{{"|a", "U0"}});
  outdented.editor.outdent();
  EXPECT_EQ(outdented.editor.edit_hint(), EditHint::restyled());
}

// A break takes a whole empty line, and the caret goes to the start of the line after it. Inside
// "abcdef" the text is split around the break; an empty line with a line after it becomes the
// break itself, with no line added. At the end of the document an empty paragraph is added to hold
// the caret. A heading split at its start loses its kind, so "Title" ends as a paragraph below the
// break, and selected text is deleted first.
TEST(InsertBreak, Table) {
  const Action rule = ActionKind::InsertHorizontalRule;
  const Action scene = ActionKind::InsertSceneBreak;
  run_action_cases({
      {"inside a line", rule, {{"abc|def"}}, {{"abc"}, {"", "R"}, {"|def"}}},
      {"on an empty line between paragraphs", scene, {{"a"}, {"|"}, {"b"}}, {{"a"}, {"", "S"}, {"|b"}}},
      {"at the end of a last line with text", rule, {{"abc|"}}, {{"abc"}, {"", "R"}, {"|"}}},
      {"on an empty last line", rule, {{"abc"}, {"|"}}, {{"abc"}, {"", "R"}, {"|"}}},
      {"in an empty document", scene, {{"|"}}, {{"", "S"}, {"|"}}},
      {"at the start of a heading", scene, {{"|Title", "H1"}}, {{"", "S"}, {"|Title"}}},
      {"over a selection", rule, {{"a{bc}d"}}, {{"a"}, {"", "R"}, {"|d"}}},
  });
}

TEST(InsertBreak, CuesTheSceneBreakAndHintsTheReplacement) {
  LineFixture fixture({{"ab"}, {"|"}, {"cd"}});
  fixture.editor.insert_break(document::BlockKind::scene_break());
  // Offset 3 is the start of the empty line that became the break.
  EXPECT_EQ(fixture.editor.scene_break_cue, (SceneBreakCue{3, false}));
  // The last three numbers of the hint are the offset of the change, the bytes removed and the
  // bytes inserted. Here the empty line is only given a new kind, so both counts are 0.
  EXPECT_EQ(fixture.editor.edit_hint(), EditHint::replaced(1, 3, 0, 3, 0, 0));

  LineFixture inside({{"abc|def"}});
  inside.editor.insert_break(document::BlockKind::horizontal_rule());
  // Only a scene break leaves a cue; a horizontal rule does not.
  EXPECT_FALSE(inside.editor.scene_break_cue.has_value());
  EXPECT_EQ(inside.editor.edit_hint(), EditHint::replaced(0, 3, 2, 3, 0, 2));

  LineFixture selected({{"a{bc}d"}});
  selected.editor.insert_break(document::BlockKind::scene_break());
  // At offset 1 the two bytes "bc" are replaced by two line feeds, one on each side of the break.
  EXPECT_EQ(selected.editor.edit_hint(), EditHint::replaced(0, 3, 2, 1, 2, 2));
}

// Bold is switched off only if the whole selected text has it, and otherwise switched on for all
// of it, so a half-bold [0, 6) becomes bold throughout. Other attributes stay, as the italic does
// in the second row. Line feeds are left out, which splits the selection [4, 9) into [4, 6) and
// [7, 9).
TEST(InlineToggles, OverASelection) {
  struct Row {
    const char* name;
    std::vector<tessary::testing::SpanRow> before;
    std::uint64_t anchor, head;
    std::vector<tessary::testing::SpanRow> after;
  };
  // Text "abcdef\nghij": line 0 [0, 6), line feed 6, line 1 [7, 11).
  const Row rows[] = {
      {"half bold becomes all bold", {{0, 3, "b"}, {3, 11, ""}}, 0, 6, {{0, 6, "b"}, {6, 11, ""}}},
      {"all bold becomes plain", {{0, 6, "bi"}, {6, 11, ""}}, 6, 1, {{0, 1, "bi"}, {1, 6, "i"}, {6, 11, ""}}},
      {"the line feed keeps its style", {{0, 11, ""}}, 4, 9, {{0, 4, ""}, {4, 6, "b"}, {6, 7, ""}, {7, 9, "b"}, {9, 11, ""}}},
      {"a selection ending at a line start leaves that line", {{0, 11, ""}}, 2, 7, {{0, 2, ""}, {2, 6, "b"}, {6, 11, ""}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    document::Document document = tessary::testing::plain_document("abcdef\nghij");
    // The document's own spans are cleared so that a row's list is the whole styling; each list
    // covers [0, 11) without a gap.
    tessary::testing::edit_parts(document, [&](auto& parts) { parts.spans.clear(); });
    for (const auto& span : row.before) {
      tessary::testing::edit_parts(document, [&](auto& parts) {
        parts.spans.push_back(tessary::testing::make_span(span));
      });
    }
    testing::EditorFixture fixture(std::move(document));
    const document::ParsedDocument before = fixture.editor.document().to_parsed();
    fixture.select(row.anchor, row.head);
    EXPECT_EQ(apply_editor_action(fixture.editor, ActionKind::ToggleBold, nullptr), EditOutcome::TextChanged);
    std::vector<document::InlineSpan> expected;
    for (const auto& span : row.after) expected.push_back(tessary::testing::make_span(span));
    EXPECT_EQ(fixture.editor.document().spans(), expected);
    EXPECT_EQ(fixture.editor.edit_hint(), EditHint::restyled());
    // The direction is kept too: the row selected backward from 6 to 1 still has its anchor at 6.
    EXPECT_EQ(fixture.editor.selection(), (Selection{row.anchor, row.head, 1}));
    // One step even where the toggle changed separate ranges on two lines.
    ASSERT_EQ(fixture.editor.history().undo.size(), 1u);
    fixture.editor.undo();
    EXPECT_EQ(fixture.editor.document().to_parsed(), before);
  }
}

TEST(InlineToggles, CodeLinesKeepTheirStyles) {
  LineFixture fixture({{"{ab"}, {"code", "C"}, {"cd}"}});
  fixture.editor.toggle_inline_attr(InlineAttr::Italic);
  // The code line is [3, 7). It and the line feeds on both sides stay plain, so the italic falls
  // into two spans.
  EXPECT_EQ(fixture.editor.document().spans(), make_spans({{0, 2, "i"}, {2, 8, ""}, {8, 10, "i"}}));

  // A selection inside code only: no step, no hint.
  LineFixture code(std::vector<Line>{{"a{b}c", "C"}});
  code.editor.toggle_inline_attr(InlineAttr::Bold);
  EXPECT_TRUE(code.editor.history().undo.empty());
  EXPECT_EQ(code.editor.edit_hint(), EditHint::none());
}

TEST(InlineToggles, AnEmptySelectionSetsTheTypingStyle) {
  document::Document document = tessary::testing::plain_document("a bold word");
  document::set_attr_in_range(document, 2, 6, InlineAttr::Bold, true);
  testing::EditorFixture fixture(std::move(document));
  fixture.caret(4);
  fixture.editor.toggle_inline_attr(InlineAttr::Bold);
  // The caret is inside the bold word, so toggling bold gives a typing style with everything off.
  // That is not the same as having no typing style: it is a stored choice to type plain text here.
  document::InlineStyle expected;
  EXPECT_EQ(fixture.editor.typing_style, expected);
  // The second toggle builds on the stored typing style, not on the text around the caret,
  // otherwise bold would be on again.
  fixture.editor.toggle_inline_attr(InlineAttr::Italic);
  expected.italic = true;
  EXPECT_EQ(fixture.editor.typing_style, expected);
  EXPECT_TRUE(fixture.editor.history().undo.empty());
  EXPECT_EQ(fixture.editor.edit_hint(), EditHint::none());

  // At a boundary the style is that of the span after the caret.
  document::Document bold_word = tessary::testing::plain_document("a bold word");
  document::set_attr_in_range(bold_word, 2, 6, InlineAttr::Bold, true);
  testing::EditorFixture boundary(std::move(bold_word));
  boundary.caret(2);
  boundary.editor.toggle_inline_attr(InlineAttr::Italic);
  expected = {};
  expected.bold = true;
  expected.italic = true;
  EXPECT_EQ(boundary.editor.typing_style, expected);

  // On a code line nothing happens.
  LineFixture code(std::vector<Line>{{"a|b", "C"}});
  code.editor.toggle_inline_attr(InlineAttr::Bold);
  EXPECT_FALSE(code.editor.typing_style.has_value());
}

// Typing goes straight to the editor and not through the dispatcher, so both toggles are still in
// force when "x" arrives. "x" gets the style, and "y" continues it, giving one span [2, 4).
TEST(InlineToggles, TheNextTypedCharacterTakesTheTypingStyle) {
  LineFixture fixture({{"ab|"}});
  apply_editor_action(fixture.editor, ActionKind::ToggleBold, nullptr);
  apply_editor_action(fixture.editor, ActionKind::ToggleHighlight, nullptr);
  fixture.type(U"xy");
  EXPECT_EQ(fixture.editor.document().spans(), make_spans({{0, 2, ""}, {2, 4, "bh"}}));
  // The "y" is still in an open group, so it must be committed before the steps are counted.
  fixture.editor.commit_pending_edits();
  // The styled character is a step of its own; the next one joins its span.
  EXPECT_EQ(fixture.editor.history().undo.size(), 2u);
}

}  // namespace
}  // namespace tessary::editor
