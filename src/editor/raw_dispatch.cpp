// The raw editor's one entry for editing, caret and formatting actions, with
// the caret motions and page motions it runs. The page motions and the
// clipboard are called by the shell itself (it knows the page height and
// lends the clipboard), so here they are not the editor's actions.

#include <algorithm>
#include <string>

#include "cursor_nav/cursor_nav.h"
#include "editor/dispatch_steps.h"
#include "editor/raw_editor.h"

namespace tessary::editor {

using actions::ActionKind;
using dispatch_steps::formatting;
using dispatch_steps::jump;
using dispatch_steps::layout_motion;
using dispatch_steps::page_motion;
using dispatch_steps::plain_motion;

void RawEditor::page_up(const text_layout::TextLayout& layout, float page_height) {
  page_motion(*this, layout, page_height, true, false);
}
void RawEditor::page_down(const text_layout::TextLayout& layout, float page_height) {
  page_motion(*this, layout, page_height, false, false);
}
void RawEditor::select_page_up(const text_layout::TextLayout& layout, float page_height) {
  page_motion(*this, layout, page_height, true, true);
}
void RawEditor::select_page_down(const text_layout::TextLayout& layout, float page_height) {
  page_motion(*this, layout, page_height, false, true);
}

EditOutcome RawEditor::apply_editor_action(const actions::Action& action, const text_layout::TextLayout* layout) {
  const std::uint64_t length = text.len_bytes();
  switch (action.kind) {
    // Enter and Shift+Enter both insert a bare line feed: no list marker is
    // continued in the source.
    case ActionKind::InsertNewline:
    case ActionKind::InsertHardBreak:
      insert_char(U'\n');
      return EditOutcome::TextChanged;
    // Tab indents list and quote lines only; elsewhere no tab is inserted.
    case ActionKind::InsertTab:
      return indent_list_line() ? EditOutcome::TextChanged : EditOutcome::Unchanged;
    case ActionKind::Backspace:
      backspace();
      return EditOutcome::TextChanged;
    case ActionKind::DeleteForward:
      delete_forward();
      return EditOutcome::TextChanged;
    case ActionKind::DeleteWordBackward:
      delete_word_backward();
      return EditOutcome::TextChanged;
    case ActionKind::DeleteWordForward:
      delete_word_forward();
      return EditOutcome::TextChanged;
    case ActionKind::DeleteToLineStart:
      if (layout == nullptr) return EditOutcome::Unchanged;
      delete_to_line_start(layout->lines);
      return EditOutcome::TextChanged;

    case ActionKind::MoveLeft:
      return plain_motion(*this, cursor_nav::move_left);
    case ActionKind::MoveRight:
      return plain_motion(*this, cursor_nav::move_right);
    case ActionKind::SelectLeft:
      return plain_motion(*this, cursor_nav::select_left);
    case ActionKind::SelectRight:
      return plain_motion(*this, cursor_nav::select_right);
    case ActionKind::MoveUp:
      return layout_motion(*this, layout, cursor_nav::move_up);
    case ActionKind::MoveDown:
      return layout_motion(*this, layout, cursor_nav::move_down);
    case ActionKind::SelectUp:
      return layout_motion(*this, layout, cursor_nav::select_up);
    case ActionKind::SelectDown:
      return layout_motion(*this, layout, cursor_nav::select_down);
    case ActionKind::MoveHome:
      return layout_motion(*this, layout, cursor_nav::move_home);
    case ActionKind::SelectHome:
      return layout_motion(*this, layout, cursor_nav::select_home);
    // In the source the end of a wrapped line takes the affinity of the
    // offset it lands on.
    case ActionKind::MoveEnd:
      return layout_motion(*this, layout, [](cursor_nav::CaretState caret, const text_layout::TextLayout& lines) {
        cursor_nav::move_end(caret, lines, true);
      });
    case ActionKind::SelectEnd:
      return layout_motion(*this, layout, [](cursor_nav::CaretState caret, const text_layout::TextLayout& lines) {
        cursor_nav::select_end(caret, lines, true);
      });
    // Word motions start from the head, so a selection collapses at the word
    // boundary next to the head.
    case ActionKind::MoveWordLeft:
      return jump(*this, cursor_nav::prev_word_boundary(text, head), 1, false);
    case ActionKind::MoveWordRight:
      return jump(*this, cursor_nav::next_word_boundary(text, head), 1, false);
    case ActionKind::SelectWordLeft:
      return jump(*this, cursor_nav::prev_word_boundary(text, head), 1, true);
    case ActionKind::SelectWordRight:
      return jump(*this, cursor_nav::next_word_boundary(text, head), 1, true);
    case ActionKind::MoveDocumentStart:
      return jump(*this, 0, 1, false);
    case ActionKind::MoveDocumentEnd:
      return jump(*this, length, cursor_nav::affinity_at(text, length), false);
    case ActionKind::SelectDocumentStart:
      return jump(*this, 0, 1, true);
    case ActionKind::SelectDocumentEnd:
      return jump(*this, length, cursor_nav::affinity_at(text, length), true);
    case ActionKind::SelectAll:
      commit_pending_edits();
      anchor = 0;
      return jump(*this, length, 1, true);

    case ActionKind::Undo:
      undo();
      return EditOutcome::TextChanged;
    case ActionKind::Redo:
      redo();
      return EditOutcome::TextChanged;

    case ActionKind::ToggleBold:
      return formatting(*this, [this] { toggle_wrap_marker("**"); });
    case ActionKind::ToggleItalic:
      return formatting(*this, [this] { toggle_wrap_marker("*"); });
    case ActionKind::ToggleStrikethrough:
      return formatting(*this, [this] { toggle_wrap_marker("~~"); });
    case ActionKind::ToggleHighlight:
      return formatting(*this, [this] { toggle_wrap_marker("=="); });
    case ActionKind::ToggleHeading: {
      // Levels outside 1 to 3 are taken as the nearest one.
      const std::size_t level = std::clamp<std::size_t>(action.level, 1, 3);
      return formatting(*this, [this, level] { toggle_line_prefix(std::string(level, '#') + " "); });
    }
    case ActionKind::ToggleUnorderedList:
      return formatting(*this, [this] { toggle_line_prefix("- "); });
    case ActionKind::ToggleOrderedList:
      return formatting(*this, [this] { toggle_line_prefix("1. "); });
    case ActionKind::ToggleBlockquote:
      return formatting(*this, [this] { toggle_line_prefix("> "); });
    case ActionKind::InsertHorizontalRule:
      return formatting(*this, [this] { insert_horizontal_rule(); });
    case ActionKind::InsertSceneBreak:
      return formatting(*this, [this] { insert_scene_break(); });
    // Reports a change also when the line had no two leading spaces.
    case ActionKind::Outdent:
      outdent();
      return EditOutcome::TextChanged;

    default:
      return EditOutcome::Unchanged;
  }
}

}  // namespace tessary::editor
