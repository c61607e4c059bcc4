// The raw editor's action dispatcher: the caret rules of the motions it runs
// itself, the page motions and the modified state. What each action does in
// either editor is one table, in tests/editor_target/dispatch_outcomes_test.cpp.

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

TEST(RawDispatch, NewlineIsABareLineFeed) {
  for (ActionKind action : {ActionKind::InsertNewline, ActionKind::InsertHardBreak}) {
    RawFixture fixture("- item|");
    fixture.editor.apply_editor_action(action, nullptr);
    EXPECT_EQ(fixture.shown(), "- item\n|");
    EXPECT_EQ(fixture.editor.edit_hint(), EditHint::inserted(6, 1, 0, 0, 0, 1, true));
  }
}

TEST(RawDispatch, TabOnPlainTextDoesNothing) {
  RawFixture fixture("plain| text");
  EXPECT_EQ(fixture.editor.apply_editor_action(ActionKind::InsertTab, nullptr), kUnchanged);
  EXPECT_EQ(fixture.shown(), "plain| text");
  EXPECT_TRUE(fixture.editor.history().undo.empty());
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
    fixture.set_preferred_x(40.0f);
    EXPECT_EQ(fixture.editor.apply_editor_action(c.action, nullptr), kSelection);
    EXPECT_EQ(fixture.shown(), c.after);
    EXPECT_EQ(fixture.editor.caret().affinity, c.affinity);
    EXPECT_FALSE(fixture.editor.caret().preferred_x.has_value());
    EXPECT_TRUE(fixture.editor.history().undo.empty());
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
  EXPECT_EQ(empty_line.editor.caret().affinity, 1);

  // At a soft wrap it keeps the caret at the end of the first visual line.
  RawFixture wrapped("ab|cdefghijklmno");
  const auto wrapped_layout = tessary::testing::build_fake_layout(wrapped.text());
  wrapped.editor.apply_editor_action(ActionKind::SelectEnd, wrapped_layout.get());
  EXPECT_EQ(wrapped.shown(), "ab^cdefghij|klmno");
  EXPECT_EQ(wrapped.editor.caret().affinity, 0);
  wrapped.editor.apply_editor_action(ActionKind::MoveHome, wrapped_layout.get());
  EXPECT_EQ(wrapped.shown(), "|abcdefghijklmno");
}

TEST(RawPageMotions, MoveByThePageHeight) {
  // Ten lines of ten characters, 20 units high each.
  std::string text;
  for (int i = 0; i < 10; ++i) text += std::string(9, static_cast<char>('a' + i)) + "\n";
  text += "end";
  RawFixture fixture;
  fixture.editor = RawEditor(Rope(text), 0, RawThemeColours{}, fixture.clock);
  fixture.editor.set_selection({24, 24, 0});
  const auto layout = tessary::testing::build_fake_layout(text);

  fixture.editor.page_down(*layout, 100);
  // Five lines down at the x of column 4.
  EXPECT_EQ(fixture.editor.selection(), (Selection{74, 74, 1}));
  ASSERT_TRUE(fixture.editor.caret().preferred_x.has_value());
  fixture.editor.select_page_up(*layout, 100);
  EXPECT_EQ(fixture.editor.selection(), (Selection{74, 24, 1}));
  fixture.editor.page_up(*layout, 1000);
  EXPECT_EQ(fixture.editor.selection(), (Selection{4, 4, 1}));
  fixture.editor.select_page_down(*layout, 40);
  EXPECT_EQ(fixture.editor.selection(), (Selection{4, 24, 1}));
  EXPECT_EQ(fixture.text(), text);
  EXPECT_TRUE(fixture.editor.history().undo.empty());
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
  switched.editor.mark_unsaved();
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
  EXPECT_EQ(inside.colours(), colours);
  EXPECT_EQ(inside.edit_hint(), EditHint::none());

  // Built without colours, it copies the current theme's.
  RawEditor themed(Rope("x"));
  const auto current = theme::current_theme();
  EXPECT_EQ(themed.colours().text, current->text);
  EXPECT_EQ(themed.colours().cursor, current->cursor);
  EXPECT_EQ(themed.colours().decoration, current->decoration);
}

}  // namespace
}  // namespace tessary::editor
