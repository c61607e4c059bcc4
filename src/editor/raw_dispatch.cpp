// The raw editor's one entry for editing, caret and formatting actions, with
// the caret motions and page motions it runs. The page motions and the
// clipboard are called by the shell itself (it knows the page height and
// lends the clipboard), so here they are not the editor's actions.

#include <algorithm>
#include <string>

#include "cursor_nav/cursor_nav.h"
#include "editor/raw_editor.h"

namespace tessary::editor {

using actions::ActionKind;

namespace {

cursor_nav::CaretState caret_of(RawEditor& editor) {
  return cursor_nav::CaretState{editor.text, editor.anchor, editor.head, editor.affinity, editor.preferred_x};
}

// Moves the caret (and the anchor unless `extend`) to an offset a word or
// document motion found.
EditOutcome jump(RawEditor& editor, std::uint64_t target, std::uint8_t affinity, bool extend) {
  editor.commit_pending_edits();
  if (!extend) editor.anchor = target;
  editor.head = target;
  editor.affinity = affinity;
  editor.preferred_x.reset();
  return EditOutcome::SelectionChanged;
}

template <class Motion>
EditOutcome plain_motion(RawEditor& editor, Motion&& motion) {
  editor.commit_pending_edits();
  motion(caret_of(editor));
  return EditOutcome::SelectionChanged;
}

// A motion over visual lines; without a layout it does nothing (the open
// group is closed all the same).
template <class Motion>
EditOutcome layout_motion(RawEditor& editor, const text_layout::TextLayout* layout, Motion&& motion) {
  editor.commit_pending_edits();
  if (layout == nullptr) return EditOutcome::Unchanged;
  motion(caret_of(editor), *layout);
  return EditOutcome::SelectionChanged;
}

template <class Command>
EditOutcome formatting(RawEditor& editor, Command&& command) {
  editor.commit_pending_edits();
  command();
  return EditOutcome::TextChanged;
}

void page_motion(RawEditor& editor, const text_layout::TextLayout& layout, float page_height, bool up,
                 bool extend) {
  editor.commit_pending_edits();
  const std::uint64_t target = up ? cursor_nav::page_up_offset(caret_of(editor), layout, page_height)
                                  : cursor_nav::page_down_offset(caret_of(editor), layout, page_height);
  if (!extend) editor.anchor = target;
  editor.head = target;
  editor.affinity = 1;
}

}  // namespace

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
