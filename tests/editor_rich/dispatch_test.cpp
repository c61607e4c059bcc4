// The rich editor's action dispatcher: the caret rules of the motions it
// runs itself and the page motions. What each action does in either editor
// is one table, in tests/editor_target/dispatch_outcomes_test.cpp.

#include <gtest/gtest.h>

#include "line_cases.h"
#include "support/fake_layout.h"

namespace tessary::editor {
namespace {

using actions::Action;
using actions::ActionKind;
using testing::EditorFixture;
using testing::Line;
using testing::LineFixture;
using namespace std::chrono_literals;

constexpr EditOutcome kText = EditOutcome::TextChanged;

// The kind of the caret's line decides what Tab does. In a list it raises the depth and leaves the
// caret in the middle of "two"; in a paragraph it inserts a tab character.
TEST(Dispatch, TabNestsListLinesAndTypesElsewhere) {
  LineFixture list({{"one", "O0"}, {"tw|o", "O0"}});
  apply_editor_action(list.editor, ActionKind::InsertTab, nullptr);
  EXPECT_EQ(list.lines(), (std::vector<Line>{{"one", "O0"}, {"tw|o", "O1"}}));

  LineFixture paragraph(std::vector<Line>{{"ab|"}});
  paragraph.type(U"c");
  paragraph.clock.advance(100ms);
  apply_editor_action(paragraph.editor, ActionKind::InsertTab, nullptr);
  EXPECT_EQ(paragraph.text(), "abc\t");
  // The tab joins the typing around it.
  ASSERT_TRUE(paragraph.editor.history().has_open_group());
  // One entry for "c" and one for the tab, both still in the open group, so a single undo step
  // will cover them.
  EXPECT_EQ(paragraph.editor.history().pending->size(), 2u);
}

TEST(Dispatch, TypingStyleSurvivesOnlyInlineToggles) {
  LineFixture fixture(std::vector<Line>{{"ab|"}});
  apply_editor_action(fixture.editor, ActionKind::ToggleBold, nullptr);
  apply_editor_action(fixture.editor, ActionKind::ToggleItalic, nullptr);
  ASSERT_TRUE(fixture.editor.typing_style.has_value());
  EXPECT_TRUE(fixture.editor.typing_style->bold);
  EXPECT_TRUE(fixture.editor.typing_style->italic);
  // None is enough to drop the style, so the clearing does not depend on the action editing text
  // or moving the caret.
  apply_editor_action(fixture.editor, ActionKind::None, nullptr);
  EXPECT_FALSE(fixture.editor.typing_style.has_value());
}

// Selections are written anchor, head, affinity. The select actions keep the anchor and move only
// the head; the move actions collapse onto the new position. MoveWordRight on {8, 2} starts at
// head 2 and lands on 5, the end of "hello", not at the far edge of the selection. Going to the
// document end leaves affinity 0, going to the start leaves 1.
TEST(Dispatch, DocumentMotionsAndSelectAll) {
  struct Case {
    ActionKind action;
    Selection before;
    Selection after;
  };
  // "hello world" / "x": length 13.
  const Case cases[] = {
      {ActionKind::MoveDocumentEnd, {2, 4, 1}, {13, 13, 0}},
      {ActionKind::SelectDocumentEnd, {2, 4, 1}, {2, 13, 0}},
      {ActionKind::MoveDocumentStart, {2, 4, 0}, {0, 0, 1}},
      {ActionKind::SelectDocumentStart, {2, 4, 0}, {2, 0, 1}},
      {ActionKind::SelectAll, {5, 5, 0}, {0, 13, 1}},
      // Word motions start from the head, whatever the other end is.
      {ActionKind::MoveWordRight, {8, 2, 1}, {5, 5, 1}},
      {ActionKind::MoveWordLeft, {2, 8, 0}, {6, 6, 1}},
      {ActionKind::SelectWordRight, {1, 2, 1}, {1, 5, 1}},
      {ActionKind::SelectWordLeft, {8, 13, 1}, {8, 12, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(actions::action_kind_name(c.action));
    EditorFixture fixture("hello world\nx");
    fixture.editor.set_selection(c.before);
    // A sticky x is set first, since otherwise the check that each action drops it would prove
    // nothing.
    fixture.set_preferred_x(40.0f);
    apply_editor_action(fixture.editor, c.action, nullptr);
    EXPECT_EQ(fixture.editor.selection(), c.after);
    EXPECT_FALSE(fixture.editor.caret().preferred_x.has_value());
  }
  EditorFixture empty("");
  apply_editor_action(empty.editor, ActionKind::SelectAll, nullptr);
  EXPECT_EQ(empty.editor.selection(), (Selection{0, 0, 1}));
}

// TextChanged from Undo or Redo is no proof that the text differs: with both stacks empty the
// outcome is the same and "abc" stays.
TEST(Dispatch, UndoWithNothingToUndoStillReportsAChange) {
  EditorFixture fixture("abc");
  EXPECT_EQ(apply_editor_action(fixture.editor, ActionKind::Undo, nullptr), kText);
  EXPECT_EQ(apply_editor_action(fixture.editor, ActionKind::Redo, nullptr), kText);
  EXPECT_EQ(fixture.text(), "abc");
}

TEST(PageMotions, MoveByThePageHeightAndCloseTheGroup) {
  // Ten lines of ten characters, 20 units high each.
  std::string text;
  for (int i = 0; i < 10; ++i) text += std::string(9, static_cast<char>('a' + i)) + "\n";
  text += "end";
  EditorFixture fixture(text);
  fixture.caret(23);  // line 2 (from 20), column 3
  // The typed character opens an undo group, and the next line sets a typing style, so page_down
  // has both to close and clear.
  fixture.type(U"x");
  fixture.editor.typing_style = document::InlineStyle{};
  const std::string typed = fixture.text();
  const auto relaid = tessary::testing::build_fake_layout(typed);

  fixture.editor.page_down(*relaid, 100);
  EXPECT_FALSE(fixture.editor.history().has_open_group());
  EXPECT_EQ(fixture.editor.history().undo.size(), 1u);
  EXPECT_FALSE(fixture.editor.typing_style.has_value());
  // Five lines down at the sticky x of column 4.
  EXPECT_EQ(fixture.editor.caret().head, 7u * 10 + 1 + 4);
  EXPECT_EQ(fixture.editor.caret().anchor, fixture.editor.caret().head);
  EXPECT_EQ(fixture.editor.caret().affinity, 1);
  ASSERT_TRUE(fixture.editor.caret().preferred_x.has_value());

  fixture.editor.select_page_up(*relaid, 100);
  EXPECT_EQ(fixture.editor.caret().anchor, 75u);
  EXPECT_EQ(fixture.editor.caret().head, 24u);
  // The motion starts from the head at 24, not the anchor at 75. 1000 units reach far above the
  // text, so it stops on the first line and still keeps column 4.
  fixture.editor.page_up(*relaid, 1000);
  EXPECT_EQ(fixture.editor.selection(), (Selection{4, 4, 1}));
  // 40 units are two lines, from offset 4 to 24, with the anchor left at 4.
  fixture.editor.select_page_down(*relaid, 40);
  EXPECT_EQ(fixture.editor.selection(), (Selection{4, 24, 1}));
}

}  // namespace
}  // namespace tessary::editor
