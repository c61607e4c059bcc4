// The rich editor's action dispatcher: per action, its outcome, whether it
// closes the open undo group first, whether it needs a layout, and whether
// it clears the typing style; then the caret rules of the motions it runs
// itself and the page motions.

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

constexpr EditOutcome kUnchanged = EditOutcome::Unchanged;
constexpr EditOutcome kSelection = EditOutcome::SelectionChanged;
constexpr EditOutcome kText = EditOutcome::TextChanged;

// What one action is expected to do. closes_first means that the open undo group becomes a step of
// its own before the action runs. needs_layout means that without a layout the outcome is
// Unchanged, whatever the outcome field says. The typing style is cleared by default; only the
// inline toggles in the table turn that off.
struct Row {
  Action action;
  bool closes_first;
  bool needs_layout;
  EditOutcome outcome;  // with a layout
  bool clears_typing_style = true;
};

// Built once, on the first call. The test loops over these rows and nothing else, so an action
// that has no row here is not checked.
const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      {ActionKind::InsertNewline, false, false, kText},
      {ActionKind::InsertHardBreak, false, false, kText},
      {ActionKind::InsertTab, false, false, kText},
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
      {ActionKind::Undo, false, false, kText},
      {ActionKind::Redo, false, false, kText},
      {ActionKind::ToggleBold, true, false, kText, false},
      {ActionKind::ToggleItalic, true, false, kText, false},
      {ActionKind::ToggleStrikethrough, true, false, kText, false},
      {ActionKind::ToggleHighlight, true, false, kText, false},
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
      // the clipboard (it lends the system clipboard), files, panels, None.
      {ActionKind::MovePageUp, false, false, kUnchanged},
      {ActionKind::MovePageDown, false, false, kUnchanged},
      {ActionKind::SelectPageUp, false, false, kUnchanged},
      {ActionKind::SelectPageDown, false, false, kUnchanged},
      {ActionKind::Copy, false, false, kUnchanged},
      {ActionKind::Cut, false, false, kUnchanged},
      {ActionKind::Paste, false, false, kUnchanged},
      {ActionKind::Save, false, false, kUnchanged},
      {ActionKind::Find, false, false, kUnchanged},
      {ActionKind::ToggleEditingMode, false, false, kUnchanged},
      {Action::open_file("notes.md"), false, false, kUnchanged},
      {ActionKind::None, false, false, kUnchanged},
  };
  return table;
}

// Offset 10 falls right after "beta". There is text on both sides of it and a second line below,
// so deletions and motions in either direction have something to work on.
const std::string kText2 = "alpha beta gamma delta\nsecond line of text";

// A fixture with a typed character in the open group and a typing style
// chosen, the caret in the middle of the first line.
struct Prepared : EditorFixture {
  Prepared() : EditorFixture(kText2) {
    caret(10);
    type(U"x");
    document::InlineStyle bold;
    bold.bold = true;
    // Set by hand, because ToggleBold would close the open group first, and the tests need that
    // group still open.
    editor.typing_style = bold;
  }
};

TEST(Dispatch, PerActionOutcomeGroupLayoutAndTypingStyle) {
  // The layout has to describe the text after Prepared has typed its character, so the x is put in
  // at offset 10 here too.
  const auto layout = tessary::testing::build_fake_layout(kText2.substr(0, 10) + "x" + kText2.substr(10));
  for (const Row& row : rows()) {
    SCOPED_TRACE(std::string(actions::action_kind_name(row.action.kind)) + " " + std::to_string(row.action.level));
    // Without a layout.
    Prepared bare;
    // A pause this short does not end the typing group by itself, so a closed group can be put
    // down to the action.
    bare.clock.advance(100ms);
    const EditOutcome outcome = apply_editor_action(bare.editor, row.action, nullptr);
    EXPECT_EQ(outcome, row.needs_layout ? kUnchanged : row.outcome);
    // This holds without a layout as well: MoveUp finds none and reports Unchanged, yet the typing
    // style is gone.
    EXPECT_EQ(bare.editor.typing_style.has_value(), !row.clears_typing_style);
    const UndoHistory& history = bare.editor.history;
    if (row.closes_first) {
      // The typed character was closed into a step of its own before the
      // action ran, also when the action then found no layout.
      ASSERT_FALSE(history.undo.empty());
      EXPECT_EQ(history.undo.front().ops.size(), 1u);
      // The action may have opened a group of its own by now. It must not begin with an insertion,
      // which would mean that the typed character was still waiting there.
      EXPECT_TRUE(!history.has_open_group() || history.pending->empty() ||
                  !std::holds_alternative<EditOp::Insert>(history.pending->front().change));
    } else if (outcome == kUnchanged) {
      // Nothing ran: the typing goes on in the same group.
      EXPECT_TRUE(history.undo.empty());
      ASSERT_TRUE(history.has_open_group());
      EXPECT_EQ(history.pending->size(), 1u);
    }
    if (outcome == kUnchanged) {
      EXPECT_EQ(bare.text(), kText2.substr(0, 10) + "x" + kText2.substr(10));
    }
    if (outcome == kSelection || outcome == kUnchanged) {
      // The hint is still the one left by the typed character: an action that changes no text
      // leaves it alone.
      EXPECT_EQ(bare.editor.edit_hint.kind, EditHintKind::Inserted);
    }

    // With a layout.
    Prepared laid_out;
    laid_out.clock.advance(100ms);
    EXPECT_EQ(apply_editor_action(laid_out.editor, row.action, layout.get()), row.outcome);
  }
}

TEST(Dispatch, TabNestsListLinesAndTypesElsewhere) {
  // The bar marks the caret. Only the line that holds it goes one level deeper, from O0 to O1, and
  // no tab character enters its text.
  LineFixture list({{"one", "O0"}, {"tw|o", "O0"}});
  apply_editor_action(list.editor, ActionKind::InsertTab, nullptr);
  EXPECT_EQ(list.lines(), (std::vector<Line>{{"one", "O0"}, {"tw|o", "O1"}}));

  LineFixture paragraph(std::vector<Line>{{"ab|"}});
  paragraph.type(U"c");
  paragraph.clock.advance(100ms);
  apply_editor_action(paragraph.editor, ActionKind::InsertTab, nullptr);
  EXPECT_EQ(paragraph.text(), "abc\t");
  // The tab joins the typing around it.
  ASSERT_TRUE(paragraph.editor.history.has_open_group());
  EXPECT_EQ(paragraph.editor.history.pending->size(), 2u);
}

// With a caret and no selection, the inline toggles change the typing style and add up, so bold
// and italic are both set. None does nothing else, but still clears the style.
TEST(Dispatch, TypingStyleSurvivesOnlyInlineToggles) {
  LineFixture fixture(std::vector<Line>{{"ab|"}});
  apply_editor_action(fixture.editor, ActionKind::ToggleBold, nullptr);
  apply_editor_action(fixture.editor, ActionKind::ToggleItalic, nullptr);
  ASSERT_TRUE(fixture.editor.typing_style.has_value());
  EXPECT_TRUE(fixture.editor.typing_style->bold);
  EXPECT_TRUE(fixture.editor.typing_style->italic);
  apply_editor_action(fixture.editor, ActionKind::None, nullptr);
  EXPECT_FALSE(fixture.editor.typing_style.has_value());
}

TEST(Dispatch, DocumentMotionsAndSelectAll) {
  // A selection is written as anchor, head, affinity. The Select actions keep the anchor and move
  // the head, while the Move actions bring both to one offset. For example, a word motion to the
  // right from head 2 stops at 5, the end of "hello".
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
    // Given a value beforehand, so the check below shows that these motions drop the sticky x that
    // vertical motions use.
    fixture.editor.preferred_x = 40.0f;
    apply_editor_action(fixture.editor, c.action, nullptr);
    EXPECT_EQ(fixture.editor.selection(), c.after);
    EXPECT_FALSE(fixture.editor.preferred_x.has_value());
  }
  EditorFixture empty("");
  apply_editor_action(empty.editor, ActionKind::SelectAll, nullptr);
  EXPECT_EQ(empty.editor.selection(), (Selection{0, 0, 1}));
}

// TextChanged does not prove that the text differs: with an empty history both actions report it
// and "abc" stays as it was.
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
  fixture.type(U"x");
  fixture.editor.typing_style = document::InlineStyle{};
  const std::string typed = fixture.text();
  // Built after the typing. The page motions below change no text, so this one layout serves for
  // them.
  const auto relaid = tessary::testing::build_fake_layout(typed);

  fixture.editor.page_down(*relaid, 100);
  EXPECT_FALSE(fixture.editor.history.has_open_group());
  EXPECT_EQ(fixture.editor.history.undo.size(), 1u);
  EXPECT_FALSE(fixture.editor.typing_style.has_value());
  // Five lines down at the sticky x of column 4.
  EXPECT_EQ(fixture.editor.head, 7u * 10 + 1 + 4);
  EXPECT_EQ(fixture.editor.anchor, fixture.editor.head);
  EXPECT_EQ(fixture.editor.affinity, 1);
  ASSERT_TRUE(fixture.editor.preferred_x.has_value());

  fixture.editor.select_page_up(*relaid, 100);
  // The anchor stays where the page down ended, at 71 + 4 = 75, and the head goes back up five
  // lines to 24.
  EXPECT_EQ(fixture.editor.anchor, 75u);
  EXPECT_EQ(fixture.editor.head, 24u);
  fixture.editor.page_up(*relaid, 1000);
  EXPECT_EQ(fixture.editor.selection(), (Selection{4, 4, 1}));
  fixture.editor.select_page_down(*relaid, 40);
  EXPECT_EQ(fixture.editor.selection(), (Selection{4, 24, 1}));
}

}  // namespace
}  // namespace tessary::editor
