// The raw editor's marker commands and list indentation, as tables of
// sources before and after; each is one undo step.

#include <gtest/gtest.h>

#include "markdown/from_markdown.h"
#include "raw_fixture.h"

namespace tessary::editor {
namespace {

using actions::Action;
using actions::ActionKind;
using testing::RawFixture;

struct Case {
  Action action;
  const char* before;
  const char* after;
};

void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(actions::action_kind_name(c.action.kind)) + " on " + c.before);
    RawFixture fixture(c.before);
    fixture.set_affinity(0);
    fixture.set_preferred_x(10.0f);
    EXPECT_EQ(fixture.editor.apply_editor_action(c.action, nullptr), EditOutcome::TextChanged);
    EXPECT_EQ(fixture.shown(), c.after);
    // The commands keep the affinity and forget the sticky x.
    EXPECT_EQ(fixture.editor.caret().affinity, 0);
    EXPECT_FALSE(fixture.editor.caret().preferred_x.has_value());
    // One step, which Undo takes back with the selection as it was.
    EXPECT_FALSE(fixture.editor.history().has_open_group());
    ASSERT_EQ(fixture.editor.history().undo.size(), 1u);
    fixture.editor.undo();
    EXPECT_EQ(fixture.shown(), c.before);
  }
}

TEST(RawFormatting, WrapMarkers) {
  run_cases({
      {ActionKind::ToggleBold, "|", "**|**"},
      {ActionKind::ToggleBold, "**|**", "|"},
      {ActionKind::ToggleBold, "say ^word| now", "say **^word|** now"},
      {ActionKind::ToggleBold, "say **^word|** now", "say ^word| now"},
      // A right-to-left selection comes out left to right.
      {ActionKind::ToggleBold, "say |word^ now", "say **^word|** now"},
      {ActionKind::ToggleBold, "say **|word^** now", "say ^word| now"},
      // Italic finds one "*" on each side of a bold word.
      {ActionKind::ToggleItalic, "**^word|**", "*^word|*"},
      {ActionKind::ToggleItalic, "^word|", "*^word|*"},
      // A selection from offset 0 is never taken as wrapped.
      {ActionKind::ToggleBold, "^word|**", "**^word|****"},
      {ActionKind::ToggleStrikethrough, "a ^b|", "a ~~^b|~~"},
      {ActionKind::ToggleHighlight, "^a\nb| c", "==^a\nb|== c"},
      {ActionKind::ToggleHighlight, "é|", "é==|=="},
  });
}

TEST(RawFormatting, WrapHints) {
  RawFixture caret("x\nab|");
  caret.editor.toggle_wrap_marker("**");
  EXPECT_EQ(caret.editor.edit_hint(), EditHint::inserted(4, 4, 0, 0, 1, 0, false));
  caret.editor.toggle_wrap_marker("**");
  EXPECT_EQ(caret.editor.edit_hint(), EditHint::none());

  // The selected text counts as replaced by itself between the markers: the
  // sizes add up to the four bytes the text grew by, and no line is added.
  RawFixture selected("x ^a\nb| y");
  selected.editor.toggle_wrap_marker("**");
  EXPECT_EQ(selected.editor.edit_hint(), EditHint::inserted(2, 7, 3, 1, 0, 1, false));
  const EditHint& hint = selected.editor.edit_hint();
  EXPECT_EQ(hint.words[inserted_word::inserted] - hint.words[inserted_word::removed], 4u);

  // "~~" twice at the start of a line makes a fence line of four tildes.
  RawFixture fence("a\n|");
  fence.editor.toggle_wrap_marker("~~");
  EXPECT_EQ(fence.text(), "a\n~~~~");
  EXPECT_EQ(fence.editor.edit_hint(), EditHint::none());
}

TEST(RawFormatting, LinePrefixes) {
  run_cases({
      {ActionKind::ToggleUnorderedList, "it|em", "- it|em"},
      {ActionKind::ToggleUnorderedList, "- it|em", "it|em"},
      // The caret moves back by the prefix, but not before the line start.
      {ActionKind::ToggleUnorderedList, "a\n-| x", "a\n|x"},
      {ActionKind::ToggleUnorderedList, "  - item|", "-   - item|"},
      {Action::toggle_heading(2), "# Title|", "## # Title|"},
      {Action::toggle_heading(1), "# Title|", "Title|"},
      {Action::toggle_heading(3), "### |", "|"},
      {Action::toggle_heading(3), "###|", "### ###|"},
      {ActionKind::ToggleOrderedList, "2. x|", "1. 2. x|"},
      {ActionKind::ToggleBlockquote, "> q|", "q|"},
      {ActionKind::ToggleBlockquote, "|", "> |"},
      // Only the line of the caret changes, and the selection collapses.
      {ActionKind::ToggleUnorderedList, "^one\ntwo\nthr|ee", "one\ntwo\n- thr|ee"},
      {ActionKind::ToggleUnorderedList, "one\nt|wo\nthree^", "one\n- t|wo\nthree"},
  });
  RawFixture fixture("a|");
  fixture.editor.toggle_line_prefix("- ");
  EXPECT_EQ(fixture.editor.edit_hint(), EditHint::none());
}

TEST(RawFormatting, BlockMarkers) {
  run_cases({
      // A rule after text on its line is put after a blank line.
      {ActionKind::InsertHorizontalRule, "ab|cd", "ab\n\n---\n|cd"},
      {ActionKind::InsertHorizontalRule, "ab|", "ab\n\n---\n|"},
      {ActionKind::InsertHorizontalRule, "ab\n|cd", "ab\n\n---\n|cd"},
      {ActionKind::InsertHorizontalRule, "|", "\n---\n|"},
      {ActionKind::InsertHorizontalRule, "x\n \t|y", "x\n \t\n---\n|y"},
      {ActionKind::InsertSceneBreak, "ab|cd", "ab\n***\n|cd"},
      // The selection is kept as text; the marker goes in at the caret.
      {ActionKind::InsertSceneBreak, "a^bc|d", "abc\n***\n|d"},
      {ActionKind::InsertSceneBreak, "a|bc^d", "a\n***\n|bcd"},
  });
  RawFixture fixture("x\nab|cd");
  fixture.editor.insert_scene_break();
  EXPECT_EQ(fixture.editor.edit_hint(), EditHint::inserted(4, 5, 0, 0, 1, 2, false));
  fixture.editor.insert_horizontal_rule();
  EXPECT_EQ(fixture.editor.edit_hint(), EditHint::inserted(9, 5, 0, 0, 3, 2, false));
}

TEST(RawFormatting, HorizontalRuleReadsBackAsARule) {
  for (const char* before : {"A paragraph|", "A para|graph", "One\nTwo|"}) {
    SCOPED_TRACE(before);
    RawFixture fixture(before);
    fixture.editor.insert_horizontal_rule();
    const document::ParsedDocument parsed = markdown::from_markdown(fixture.text());
    bool has_rule = false;
    for (const document::Block& block : parsed.blocks) {
      EXPECT_FALSE(block.kind.is(document::BlockTag::Heading));
      has_rule = has_rule || block.kind.is(document::BlockTag::HorizontalRule);
    }
    EXPECT_TRUE(has_rule);
  }
}

TEST(RawIndentation, TabIndentsListAndQuoteLinesOnly) {
  struct IndentCase {
    const char* before;
    const char* after;  // equal to before: not a list line
  };
  const IndentCase cases[] = {
      {"- it|em", "  - it|em"},
      {"x\n* a|", "x\n  * a|"},
      {"+ |a", "  + |a"},
      {"> |quote", "  > |quote"},
      {"  12) wo|rd", "    12) wo|rd"},
      {"\t3. x|", "  \t3. x|"},
      {"x\n- o^ne|", "x\n  - one|"},
      {"^- one\ntwo|", "^- one\ntwo|"},
      {"plain te|xt", "plain te|xt"},
      {"-dash|", "-dash|"},
      {"12.|", "12.|"},
      {"12.|\nnext", "12.|\nnext"},
      {"1.x|", "1.x|"},
      {"|", "|"},
  };
  for (const IndentCase& c : cases) {
    SCOPED_TRACE(c.before);
    RawFixture fixture(c.before);
    const bool list = std::string(c.before) != c.after;
    EXPECT_EQ(fixture.editor.apply_editor_action(ActionKind::InsertTab, nullptr),
              list ? EditOutcome::TextChanged : EditOutcome::Unchanged);
    EXPECT_EQ(fixture.shown(), c.after);
    EXPECT_EQ(fixture.editor.history().undo.size(), list ? 1u : 0u);
    if (list) {
      EXPECT_EQ(fixture.editor.edit_hint(), EditHint::none());
    }
  }
}

TEST(RawIndentation, OutdentRemovesTwoLeadingSpaces) {
  struct OutdentCase {
    const char* before;
    const char* after;
  };
  const OutdentCase cases[] = {
      {"    - it|em", "  - it|em"},
      {"x\n |  - a", "x\n| - a"},
      {"x\n  |- a", "x\n|- a"},
      {" - one spac|e", " - one spac|e"},
      {"\t- ta|b", "\t- ta|b"},
      {" |", " |"},
      {"^  a\nb|", "^  a\nb|"},
  };
  for (const OutdentCase& c : cases) {
    SCOPED_TRACE(c.before);
    RawFixture fixture(c.before);
    // Outdent reports a change whether or not it found the spaces.
    EXPECT_EQ(fixture.editor.apply_editor_action(ActionKind::Outdent, nullptr), EditOutcome::TextChanged);
    EXPECT_EQ(fixture.shown(), c.after);
    const bool changed = std::string(c.before) != c.after;
    EXPECT_EQ(fixture.editor.history().undo.size(), changed ? 1u : 0u);
  }
}

}  // namespace
}  // namespace tessary::editor
