// The raw editor's action dispatcher: per action, its outcome, whether it
// closes an open undo group first and whether it needs a layout; then the
// caret rules of the motions it runs itself, the page motions and the
// modified state.

#include <gtest/gtest.h>

#include "raw_fixture.h"
#include "support/fake_layout.h"

namespace tessary::editor {
namespace {

using actions::Action;
using actions::ActionKind;
using testing::RawFixture;

constexpr EditOutcome kUnchanged = EditOutcome::Unchanged;
constexpr EditOutcome kSelection = EditOutcome::SelectionChanged;
constexpr EditOutcome kText = EditOutcome::TextChanged;

struct Row {
  Action action;
  bool closes_first;
  bool needs_layout;
  EditOutcome outcome;  // with a layout
};

const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      {ActionKind::InsertNewline, false, false, kText},
      {ActionKind::InsertHardBreak, false, false, kText},
      // The fixture's line is a list line, so Tab and Outdent act.
      {ActionKind::InsertTab, true, false, kText},
      {ActionKind::Backspace, false, false, kText},
      {ActionKind::DeleteForward, false, false, kText},
      {ActionKind::DeleteWordBackward, false, false, kText},
      {ActionKind::DeleteWordForward, false, false, kText},
      {ActionKind::DeleteToLineStart, false, true, kText},
      {ActionKind::MoveLeft, true, false, kSelection},
      {ActionKind::MoveRight, true, false, kSelection},
      {ActionKind::MoveUp, true, true, kSelection},
      {ActionKind::MoveDown, true, true, kSelection},
      {ActionKind::MoveHome, true, true, kSelection},
      {ActionKind::MoveEnd, true, true, kSelection},
      {ActionKind::MoveWordLeft, true, false, kSelection},
      {ActionKind::MoveWordRight, true, false, kSelection},
      {ActionKind::MoveDocumentStart, true, false, kSelection},
      {ActionKind::MoveDocumentEnd, true, false, kSelection},
      {ActionKind::SelectLeft, true, false, kSelection},
      {ActionKind::SelectRight, true, false, kSelection},
      {ActionKind::SelectUp, true, true, kSelection},
      {ActionKind::SelectDown, true, true, kSelection},
      {ActionKind::SelectHome, true, true, kSelection},
      {ActionKind::SelectEnd, true, true, kSelection},
      {ActionKind::SelectWordLeft, true, false, kSelection},
      {ActionKind::SelectWordRight, true, false, kSelection},
      {ActionKind::SelectDocumentStart, true, false, kSelection},
      {ActionKind::SelectDocumentEnd, true, false, kSelection},
      {ActionKind::SelectAll, true, false, kSelection},
      // Undo and Redo open no group of their own; an open group (never left
      // by a raw edit) is closed before they step.
      {ActionKind::Undo, true, false, kText},
      {ActionKind::Redo, true, false, kText},
      {ActionKind::ToggleBold, true, false, kText},
      {ActionKind::ToggleItalic, true, false, kText},
      {ActionKind::ToggleStrikethrough, true, false, kText},
      {ActionKind::ToggleHighlight, true, false, kText},
      {Action::toggle_heading(1), true, false, kText},
      {Action::toggle_heading(2), true, false, kText},
      {Action::toggle_heading(3), true, false, kText},
      {ActionKind::ToggleUnorderedList, true, false, kText},
      {ActionKind::ToggleOrderedList, true, false, kText},
      {ActionKind::ToggleBlockquote, true, false, kText},
      {ActionKind::InsertHorizontalRule, true, false, kText},
      {ActionKind::InsertSceneBreak, true, false, kText},
      {ActionKind::Outdent, true, false, kText},
      // The shell's own: page motions (it calls them with the page height),
      // the clipboard (it lends the system clipboard), files, find, None.
      {ActionKind::MovePageUp, false, false, kUnchanged},
      {ActionKind::MovePageDown, false, false, kUnchanged},
      {ActionKind::SelectPageUp, false, false, kUnchanged},
      {ActionKind::SelectPageDown, false, false, kUnchanged},
      {ActionKind::Copy, false, false, kUnchanged},
      {ActionKind::Cut, false, false, kUnchanged},
      {ActionKind::Paste, false, false, kUnchanged},
      {ActionKind::Save, false, false, kUnchanged},
      {ActionKind::Quit, false, false, kUnchanged},
      {ActionKind::Find, false, false, kUnchanged},
      {ActionKind::FindNext, false, false, kUnchanged},
      {ActionKind::ToggleEditingMode, false, false, kUnchanged},
      {Action::open_file("notes.md"), false, false, kUnchanged},
      {ActionKind::None, false, false, kUnchanged},
  };
  return table;
}

const std::string kSource = "  - alpha beta gamma\nsecond line of text";

// A raw editor with a group left open that holds one insertion (no raw edit
// leaves one; the table shows which actions close it before they act).
struct Prepared : RawFixture {
  Prepared() : RawFixture("  - alpha beta gamma\nsecond line of text") {
    editor.set_selection({10, 10, 1});
    editor.begin_edit();
    editor.insert_recorded(10, "x");
    editor.set_selection({11, 11, 1});
    editor.edit_hint = EditHint::inserted(10, 1, 0, 0, 0, 0, true);
  }
  std::string prepared_text() const { return kSource.substr(0, 10) + "x" + kSource.substr(10); }
};

TEST(RawDispatch, PerActionOutcomeGroupAndLayout) {
  Prepared sample;
  const auto layout = tessary::testing::build_fake_layout(sample.prepared_text(), {.wrap_column = 40});
  for (const Row& row : rows()) {
    SCOPED_TRACE(std::string(actions::action_kind_name(row.action.kind)) + " " + std::to_string(row.action.level));
    // Without a layout.
    Prepared bare;
    bare.clock.advance(std::chrono::milliseconds(100));
    const EditOutcome outcome = bare.editor.apply_editor_action(row.action, nullptr);
    EXPECT_EQ(outcome, row.needs_layout ? kUnchanged : row.outcome);
    const UndoHistory& history = bare.editor.history;
    if (row.closes_first) {
      // The prepared insertion became a step of its own before the action
      // ran, also when the action then found no layout.
      ASSERT_FALSE(history.undo.empty() && history.redo.empty());
      const UndoGroup& first = history.undo.empty() ? history.redo.front() : history.undo.front();
      EXPECT_EQ(first.ops.size(), 1u);
    } else if (outcome == kUnchanged) {
      // Nothing ran: the group is still open with the insertion alone.
      EXPECT_TRUE(history.undo.empty());
      ASSERT_TRUE(history.has_open_group());
      EXPECT_EQ(history.pending->size(), 1u);
    } else {
      // An edit that does not close first joins the open group (it is less
      // than half a second old) and closes it.
      ASSERT_EQ(history.undo.size(), 1u);
      EXPECT_GE(history.undo.front().ops.size(), 2u);
    }
    if (outcome == kUnchanged) {
      EXPECT_EQ(bare.text(), bare.prepared_text());
      EXPECT_EQ(bare.editor.selection(), (Selection{11, 11, 1}));
    }
    if (outcome == kSelection || outcome == kUnchanged) {
      EXPECT_EQ(bare.text(), bare.prepared_text());
      EXPECT_EQ(bare.editor.edit_hint.kind, EditHintKind::Inserted);
    }
    // Whatever ran, no group stays open.
    if (outcome != kUnchanged) {
      EXPECT_FALSE(history.has_open_group());
    }

    // With a layout.
    Prepared laid_out;
    laid_out.clock.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(laid_out.editor.apply_editor_action(row.action, layout.get()), row.outcome);
  }
}

TEST(RawDispatch, NewlineIsABareLineFeed) {
  for (ActionKind action : {ActionKind::InsertNewline, ActionKind::InsertHardBreak}) {
    RawFixture fixture("- item|");
    fixture.editor.apply_editor_action(action, nullptr);
    EXPECT_EQ(fixture.shown(), "- item\n|");
    EXPECT_EQ(fixture.editor.edit_hint, EditHint::inserted(6, 1, 0, 0, 0, 1, true));
  }
}

TEST(RawDispatch, TabOnPlainTextDoesNothing) {
  RawFixture fixture("plain| text");
  EXPECT_EQ(fixture.editor.apply_editor_action(ActionKind::InsertTab, nullptr), kUnchanged);
  EXPECT_EQ(fixture.shown(), "plain| text");
  EXPECT_TRUE(fixture.editor.history.undo.empty());
}

TEST(RawDispatch, CaretMotionsWithoutLayout) {
  struct Case {
    ActionKind action;
    const char* before;
    const char* after;
    std::uint8_t affinity;
  };
  const Case cases[] = {
      {ActionKind::MoveLeft, "ab^cdefg|hi", "ab|cdefghi", 0},
      {ActionKind::MoveRight, "ab^cdefg|hi", "abcdefg|hi", 1},
      {ActionKind::SelectRight, "a|bc", "a^b|c", 1},
      {ActionKind::SelectLeft, "abe\xCC\x81|", "ab|e\xCC\x81^", 0},
      // Word motions start from the head.
      {ActionKind::MoveWordRight, "hel|lo wor^ld", "hello| world", 1},
      {ActionKind::MoveWordLeft, "hel^lo wor|ld", "hello |world", 1},
      {ActionKind::SelectWordRight, "h^e|llo world", "h^ello| world", 1},
      {ActionKind::SelectWordLeft, "hello w^orl|d", "hello |w^orld", 1},
      {ActionKind::MoveDocumentStart, "ab^c|d", "|abcd", 1},
      {ActionKind::SelectDocumentStart, "ab^c|d", "|ab^cd", 1},
      // The end of the text takes the affinity of its offset.
      {ActionKind::MoveDocumentEnd, "a^b|c", "abc|", 0},
      {ActionKind::MoveDocumentEnd, "a|bc\n", "abc\n|", 1},
      {ActionKind::SelectDocumentEnd, "a|bc\n", "a^bc\n|", 1},
      {ActionKind::SelectAll, "ab|c\n", "^abc\n|", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(actions::action_kind_name(c.action)) + " on " + c.before);
    RawFixture fixture(c.before);
    fixture.editor.preferred_x = 40.0f;
    EXPECT_EQ(fixture.editor.apply_editor_action(c.action, nullptr), kSelection);
    EXPECT_EQ(fixture.shown(), c.after);
    EXPECT_EQ(fixture.editor.affinity, c.affinity);
    EXPECT_FALSE(fixture.editor.preferred_x.has_value());
    EXPECT_TRUE(fixture.editor.history.undo.empty());
  }
}

TEST(RawDispatch, LayoutMotions) {
  // Without a layout nothing moves.
  RawFixture bare("ab\nc|d");
  EXPECT_EQ(bare.editor.apply_editor_action(ActionKind::MoveUp, nullptr), kUnchanged);
  EXPECT_EQ(bare.shown(), "ab\nc|d");

  // The end of an empty line lies right after a line feed: affinity 1 (the
  // rich editor gives 0 there).
  RawFixture empty_line("abc\n|\nx");
  const auto layout = tessary::testing::build_fake_layout(empty_line.text());
  EXPECT_EQ(empty_line.editor.apply_editor_action(ActionKind::MoveEnd, layout.get()), kSelection);
  EXPECT_EQ(empty_line.shown(), "abc\n|\nx");
  EXPECT_EQ(empty_line.editor.affinity, 1);

  // At a soft wrap it keeps the caret at the end of the first visual line.
  RawFixture wrapped("ab|cdefghijklmno");
  const auto wrapped_layout = tessary::testing::build_fake_layout(wrapped.text());
  wrapped.editor.apply_editor_action(ActionKind::SelectEnd, wrapped_layout.get());
  EXPECT_EQ(wrapped.shown(), "ab^cdefghij|klmno");
  EXPECT_EQ(wrapped.editor.affinity, 0);
  wrapped.editor.apply_editor_action(ActionKind::MoveHome, wrapped_layout.get());
  EXPECT_EQ(wrapped.shown(), "|abcdefghijklmno");
}

TEST(RawPageMotions, MoveByThePageHeight) {
  // Ten lines of ten characters, 20 units high each.
  std::string text;
  for (int i = 0; i < 10; ++i) text += std::string(9, static_cast<char>('a' + i)) + "\n";
  text += "end";
  RawFixture fixture;
  fixture.editor.text = Rope(text);
  fixture.editor.set_selection({24, 24, 0});
  const auto layout = tessary::testing::build_fake_layout(text);

  fixture.editor.page_down(*layout, 100);
  // Five lines down at the x of column 4.
  EXPECT_EQ(fixture.editor.selection(), (Selection{74, 74, 1}));
  ASSERT_TRUE(fixture.editor.preferred_x.has_value());
  fixture.editor.select_page_up(*layout, 100);
  EXPECT_EQ(fixture.editor.selection(), (Selection{74, 24, 1}));
  fixture.editor.page_up(*layout, 1000);
  EXPECT_EQ(fixture.editor.selection(), (Selection{4, 4, 1}));
  fixture.editor.select_page_down(*layout, 40);
  EXPECT_EQ(fixture.editor.selection(), (Selection{4, 24, 1}));
  EXPECT_EQ(fixture.text(), text);
  EXPECT_TRUE(fixture.editor.history.undo.empty());
}

TEST(RawModifiedState, FollowsTheHistory) {
  RawFixture fixture("ab|");
  EXPECT_FALSE(fixture.editor.is_modified());
  fixture.type(U"c");
  EXPECT_TRUE(fixture.editor.is_modified());
  fixture.editor.mark_saved();
  EXPECT_FALSE(fixture.editor.is_modified());
  fixture.editor.undo();
  EXPECT_TRUE(fixture.editor.is_modified());
  fixture.editor.redo();
  EXPECT_FALSE(fixture.editor.is_modified());

  // An editor built from a modified rich document stays modified, and has
  // nothing to undo.
  RawFixture switched("# Title\n\nText|");
  switched.editor.history.mark_unsaved();
  EXPECT_TRUE(switched.editor.is_modified());
  EXPECT_EQ(switched.editor.apply_editor_action(ActionKind::Undo, nullptr), kText);
  EXPECT_EQ(switched.shown(), "# Title\n\nText|");
  EXPECT_TRUE(switched.editor.is_modified());
}

TEST(RawEditorState, BuiltWithTheCaretInsideTheText) {
  FakeClock clock;
  const RawThemeColours colours{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  // Past the end: clamped; inside "é": moved to its start.
  RawEditor past(Rope("abc"), 99, colours, clock);
  EXPECT_EQ(past.selection(), (Selection{3, 3, 1}));
  RawEditor inside(Rope("aé"), 2, colours, clock);
  EXPECT_EQ(inside.selection(), (Selection{1, 1, 1}));
  EXPECT_EQ(inside.colours, colours);
  EXPECT_EQ(inside.edit_hint, EditHint::none());

  // Built without colours, it copies the current theme's.
  RawEditor themed(Rope("x"));
  const auto current = theme::current_theme();
  EXPECT_EQ(themed.colours.text, current->text);
  EXPECT_EQ(themed.colours.cursor, current->cursor);
  EXPECT_EQ(themed.colours.decoration, current->decoration);
}

}  // namespace
}  // namespace tessary::editor
