// Both dispatchers, every action: per action and per editor, its outcome,
// whether it closes the open undo group first and whether it needs a layout;
// for the rich editor also whether it keeps the typing style. Every
// ActionKind has a row, so a kind added to the vocabulary fails here until
// someone says what each editor does with it.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "core/clock.h"
#include "editor/rich/dispatch.h"
#include "editor/raw/raw_editor.h"
#include "editor/rich/wysiwyg_editor.h"
#include "support/fake_layout.h"
#include "support/random_document.h"

namespace tessary::editor {
namespace {

using actions::Action;
using actions::ActionKind;
using namespace std::chrono_literals;

constexpr EditOutcome kUnchanged = EditOutcome::Unchanged;
constexpr EditOutcome kSelection = EditOutcome::SelectionChanged;
constexpr EditOutcome kText = EditOutcome::TextChanged;

// What one editor does with an action.
struct Expected {
  EditOutcome outcome;  // with a layout
  bool closes_first;
  bool needs_layout;
};

constexpr Expected kEdit{kText, false, false};
constexpr Expected kEditOnLines{kText, false, true};
constexpr Expected kMotion{kSelection, true, false};
constexpr Expected kVisualMotion{kSelection, true, true};
constexpr Expected kStep{kText, true, false};  // formatting, or raw undo and redo
constexpr Expected kShell{kUnchanged, false, false};

struct Row {
  Action action;
  Expected rich;
  Expected raw;
  // The rich editor's chosen typing style (the raw editor has none).
  bool keeps_typing_style = false;
};

const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      {ActionKind::InsertNewline, kEdit, kEdit},
      {ActionKind::InsertHardBreak, kEdit, kEdit},
      // The rich fixture's caret is on a paragraph, where Tab is typed; the
      // raw one's on a list line, which Tab indents as a step of its own.
      {ActionKind::InsertTab, kEdit, kStep},
      {ActionKind::Backspace, kEdit, kEdit},
      {ActionKind::DeleteForward, kEdit, kEdit},
      {ActionKind::DeleteWordBackward, kEdit, kEdit},
      {ActionKind::DeleteWordForward, kEdit, kEdit},
      {ActionKind::DeleteToLineStart, kEditOnLines, kEditOnLines},
      {ActionKind::MoveLeft, kMotion, kMotion},
      {ActionKind::MoveRight, kMotion, kMotion},
      {ActionKind::MoveUp, kVisualMotion, kVisualMotion},
      {ActionKind::MoveDown, kVisualMotion, kVisualMotion},
      {ActionKind::MoveHome, kVisualMotion, kVisualMotion},
      {ActionKind::MoveEnd, kVisualMotion, kVisualMotion},
      {ActionKind::MoveWordLeft, kMotion, kMotion},
      {ActionKind::MoveWordRight, kMotion, kMotion},
      {ActionKind::MoveDocumentStart, kMotion, kMotion},
      {ActionKind::MoveDocumentEnd, kMotion, kMotion},
      // Page motions need the page height: the shell calls them itself.
      {ActionKind::MovePageUp, kShell, kShell},
      {ActionKind::MovePageDown, kShell, kShell},
      {ActionKind::SelectLeft, kMotion, kMotion},
      {ActionKind::SelectRight, kMotion, kMotion},
      {ActionKind::SelectUp, kVisualMotion, kVisualMotion},
      {ActionKind::SelectDown, kVisualMotion, kVisualMotion},
      {ActionKind::SelectHome, kVisualMotion, kVisualMotion},
      {ActionKind::SelectEnd, kVisualMotion, kVisualMotion},
      {ActionKind::SelectWordLeft, kMotion, kMotion},
      {ActionKind::SelectWordRight, kMotion, kMotion},
      {ActionKind::SelectDocumentStart, kMotion, kMotion},
      {ActionKind::SelectDocumentEnd, kMotion, kMotion},
      {ActionKind::SelectPageUp, kShell, kShell},
      {ActionKind::SelectPageDown, kShell, kShell},
      {ActionKind::SelectAll, kMotion, kMotion},
      // The rich editor's undo closes the group as its first step; the raw
      // editor opens none of its own, and an open one is closed before.
      {ActionKind::Undo, kEdit, kStep},
      {ActionKind::Redo, kEdit, kStep},
      // The clipboard needs the system clipboard, which the shell lends.
      {ActionKind::Copy, kShell, kShell},
      {ActionKind::Cut, kShell, kShell},
      {ActionKind::Paste, kShell, kShell},
      {ActionKind::Save, kShell, kShell},
      {ActionKind::SaveAs, kShell, kShell},
      {ActionKind::Open, kShell, kShell},
      {ActionKind::NewDocument, kShell, kShell},
      {ActionKind::NewManuscript, kShell, kShell},
      {ActionKind::OpenManuscript, kShell, kShell},
      {ActionKind::Import, kShell, kShell},
      {ActionKind::Quit, kShell, kShell},
      {ActionKind::ToggleBold, kStep, kStep, true},
      {ActionKind::ToggleItalic, kStep, kStep, true},
      {ActionKind::ToggleStrikethrough, kStep, kStep, true},
      {ActionKind::ToggleHighlight, kStep, kStep, true},
      {Action::toggle_heading(1), kStep, kStep},
      {Action::toggle_heading(2), kStep, kStep},
      {Action::toggle_heading(3), kStep, kStep},
      {ActionKind::ToggleUnorderedList, kStep, kStep},
      {ActionKind::ToggleOrderedList, kStep, kStep},
      {ActionKind::ToggleBlockquote, kStep, kStep},
      {ActionKind::InsertHorizontalRule, kStep, kStep},
      {ActionKind::InsertSceneBreak, kStep, kStep},
      {ActionKind::Outdent, kStep, kStep},
      {ActionKind::Find, kShell, kShell},
      {ActionKind::FindNext, kShell, kShell},
      {ActionKind::FindPrevious, kShell, kShell},
      {ActionKind::DismissFind, kShell, kShell},
      {ActionKind::ShowPreferences, kShell, kShell},
      {ActionKind::ShowGoals, kShell, kShell},
      {ActionKind::ShowStructure, kShell, kShell},
      {ActionKind::ToggleSidebar, kShell, kShell},
      {ActionKind::ShowAbout, kShell, kShell},
      {ActionKind::CheckForUpdates, kShell, kShell},
      {ActionKind::OpenSupport, kShell, kShell},
      {ActionKind::OpenHelp, kShell, kShell},
      {ActionKind::QuickOpen, kShell, kShell},
      {ActionKind::ShowRecover, kShell, kShell},
      {ActionKind::ShowReflection, kShell, kShell},
      {Action::open_file("notes.md"), kShell, kShell},
      {ActionKind::ClearRecentFiles, kShell, kShell},
      {ActionKind::ExportWord, kShell, kShell},
      {ActionKind::ExportHtml, kShell, kShell},
      {ActionKind::ExportPdf, kShell, kShell},
      {ActionKind::ShowExportManuscript, kShell, kShell},
      {ActionKind::ToggleFullscreen, kShell, kShell},
      {ActionKind::ToggleEditingMode, kShell, kShell},
      {ActionKind::None, kShell, kShell},
  };
  return table;
}

const std::string kRichText = "alpha beta gamma delta\nsecond line of text";
const std::string kRichTyped = kRichText.substr(0, 10) + "x" + kRichText.substr(10);

// A rich editor with a typed character in the open group and a typing style
// chosen, the caret in the middle of the first line (a paragraph).
struct RichPrepared {
  FakeClock clock;
  WysiwygEditor editor{tessary::testing::plain_document(kRichText), clock};
  RichPrepared() {
    editor.set_selection({10, 10, 1});
    clock.advance(100ms);
    editor.type_char(U'x');
    document::InlineStyle bold;
    bold.bold = true;
    editor.typing_style = bold;
    clock.advance(100ms);
  }
  std::string text() const { return editor.document().text().to_string(); }
};

const std::string kRawText = "  - alpha beta gamma\nsecond line of text";
const std::string kRawTyped = kRawText.substr(0, 10) + "x" + kRawText.substr(10);

// A raw editor with a group left open that holds one insertion (no raw edit
// leaves one; the table shows which actions close it before they act), the
// caret on a list line.
struct RawPrepared {
  FakeClock clock;
  RawEditor editor{Rope(kRawText), 0, RawThemeColours{}, clock};
  RawPrepared() {
    editor.set_selection({10, 10, 1});
    editor.begin_edit();
    editor.insert_recorded(10, "x");
    editor.set_selection({11, 11, 1});
    editor.merge_edit_hint(EditHint::inserted(10, 1, 0, 0, 0, 0, true));
    clock.advance(100ms);
  }
  std::string text() const { return editor.text().to_string(); }
};

void check_rich(const Row& row, const text_layout::TextLayout& layout) {
  SCOPED_TRACE("rich");
  const Expected& expected = row.rich;
  // Without a layout.
  RichPrepared bare;
  const EditOutcome outcome = apply_editor_action(bare.editor, row.action, nullptr);
  EXPECT_EQ(outcome, expected.needs_layout ? kUnchanged : expected.outcome);
  EXPECT_EQ(bare.editor.typing_style.has_value(), row.keeps_typing_style);
  const UndoHistory& history = bare.editor.history();
  if (expected.closes_first) {
    // The typed character was closed into a step of its own before the
    // action ran, also when the action then found no layout.
    ASSERT_FALSE(history.undo.empty());
    EXPECT_EQ(history.undo.front().ops.size(), 1u);
    EXPECT_TRUE(!history.has_open_group() || history.pending->empty() ||
                !std::holds_alternative<EditOp::Insert>(history.pending->front().change));
  } else if (outcome == kUnchanged) {
    // Nothing ran: the typing goes on in the same group.
    EXPECT_TRUE(history.undo.empty());
    ASSERT_TRUE(history.has_open_group());
    EXPECT_EQ(history.pending->size(), 1u);
  }
  if (outcome == kSelection || outcome == kUnchanged) {
    EXPECT_EQ(bare.text(), kRichTyped);
    EXPECT_EQ(bare.editor.edit_hint().kind, EditHintKind::Inserted);
  }

  // With a layout.
  RichPrepared laid_out;
  EXPECT_EQ(apply_editor_action(laid_out.editor, row.action, &layout), expected.outcome);
}

void check_raw(const Row& row, const text_layout::TextLayout& layout) {
  SCOPED_TRACE("raw");
  const Expected& expected = row.raw;
  // Without a layout.
  RawPrepared bare;
  const EditOutcome outcome = bare.editor.apply_editor_action(row.action, nullptr);
  EXPECT_EQ(outcome, expected.needs_layout ? kUnchanged : expected.outcome);
  const UndoHistory& history = bare.editor.history();
  if (expected.closes_first) {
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
    EXPECT_EQ(bare.editor.selection(), (Selection{11, 11, 1}));
  }
  if (outcome == kSelection || outcome == kUnchanged) {
    EXPECT_EQ(bare.text(), kRawTyped);
    EXPECT_EQ(bare.editor.edit_hint().kind, EditHintKind::Inserted);
  }
  // Whatever ran, no group stays open.
  if (outcome != kUnchanged) {
    EXPECT_FALSE(history.has_open_group());
  }

  // With a layout.
  RawPrepared laid_out;
  EXPECT_EQ(laid_out.editor.apply_editor_action(row.action, &layout), expected.outcome);
}

TEST(Dispatch, EveryActionInBothEditors) {
  const auto rich_layout = tessary::testing::build_fake_layout(kRichTyped);
  const auto raw_layout = tessary::testing::build_fake_layout(kRawTyped, {.wrap_column = 40});
  std::array<bool, actions::ACTION_KIND_COUNT> covered{};
  for (const Row& row : rows()) {
    SCOPED_TRACE(std::string(actions::action_kind_name(row.action.kind)) + " " + std::to_string(row.action.level));
    covered[static_cast<std::size_t>(row.action.kind)] = true;
    check_rich(row, *rich_layout);
    check_raw(row, *raw_layout);
  }
  for (std::size_t kind = 0; kind < covered.size(); ++kind) {
    EXPECT_TRUE(covered[kind]) << actions::action_kind_name(static_cast<ActionKind>(kind)) << " has no row";
  }
}

}  // namespace
}  // namespace tessary::editor
