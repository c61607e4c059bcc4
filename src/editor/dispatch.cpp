/*
 * Runs one action on the rich editor and reports whether text, selection or nothing changed. Text
 * edits go straight to the editor's own methods, while motions and formatting commands go through
 * the shared steps, which close the open undo group before they act. The typing style is dropped
 * ahead of everything but the four inline toggles. Motions over visual lines and the delete to the
 * line start need a layout and report Unchanged without one. Page motions have entries of their
 * own, since they take a page height that an action doesn't carry.
 */
#include "editor/dispatch.h"

#include "cursor_nav/cursor_nav.h"
#include "editor/dispatch_steps.h"
#include "editor/lines.h"

namespace tessary::editor {

using actions::ActionKind;
using document::BlockKind;
using document::InlineAttr;
using dispatch_steps::caret_of;
using dispatch_steps::formatting;
using dispatch_steps::jump;
using dispatch_steps::layout_motion;
using dispatch_steps::plain_motion;

namespace {

// These four kinds are the ones that leave `typing_style` standing in apply_editor_action, so a
// style chosen by one toggle is still there when the next runs, as with Bold followed by Italic. A
// new inline toggle has to be added here as well as to the switch, or the style is cleared just
// before it runs.
bool is_inline_toggle(ActionKind kind) {
  return kind == ActionKind::ToggleBold || kind == ActionKind::ToggleItalic ||
         kind == ActionKind::ToggleStrikethrough || kind == ActionKind::ToggleHighlight;
}

// Page motions also forget a chosen typing style.
void rich_page_motion(WysiwygEditor& editor, const text_layout::TextLayout& layout, float page_height, bool up,
                      bool extend) {
  editor.typing_style.reset();
  dispatch_steps::page_motion(editor, layout, page_height, up, extend);
}

}  // namespace

// The page entries take the layout by reference, so a caller must have one, and they return no
// EditOutcome. The two flags passed on are `up` and `extend`; with `extend` false the anchor
// follows the head and the selection collapses.
void WysiwygEditor::page_up(const text_layout::TextLayout& layout, float page_height) {
  rich_page_motion(*this, layout, page_height, true, false);
}
void WysiwygEditor::page_down(const text_layout::TextLayout& layout, float page_height) {
  rich_page_motion(*this, layout, page_height, false, false);
}
void WysiwygEditor::select_page_up(const text_layout::TextLayout& layout, float page_height) {
  rich_page_motion(*this, layout, page_height, true, true);
}
void WysiwygEditor::select_page_down(const text_layout::TextLayout& layout, float page_height) {
  rich_page_motion(*this, layout, page_height, false, true);
}

EditOutcome apply_editor_action(WysiwygEditor& editor, const actions::Action& action,
                                const text_layout::TextLayout* layout) {
  // This comes before the switch, so even an action that ends in Unchanged, such as a visual line
  // motion without a layout, drops the chosen style.
  if (!is_inline_toggle(action.kind)) editor.typing_style.reset();
  const std::uint64_t length = editor.document.len();

  switch (action.kind) {
    case ActionKind::InsertNewline:
      // The text edits up to the first motion, Tab on a list line aside, close no undo group here;
      // how they are grouped is left to the editor's methods.
      editor.insert_newline(false);
      return EditOutcome::TextChanged;
    case ActionKind::InsertHardBreak:
      editor.insert_newline(true);
      return EditOutcome::TextChanged;
    case ActionKind::InsertTab:
      // On list and quote lines Tab nests the selected lines; elsewhere it is
      // a typed character and joins the typing around it.
      if (is_list_line(editor.document.blocks[block_line_of(editor.document, editor.head)])) {
        // The line holding the head decides, wherever the anchor is. Nesting runs as a formatting
        // command and so is an undo step of its own, unlike the typed tab below.
        return formatting(editor, [&] { editor.indent_list_item(); });
      }
      editor.type_char(U'\t');
      return EditOutcome::TextChanged;
    case ActionKind::Backspace:
      editor.backspace();
      return EditOutcome::TextChanged;
    case ActionKind::DeleteForward:
      editor.delete_forward();
      return EditOutcome::TextChanged;
    case ActionKind::DeleteWordBackward:
      editor.delete_word_backward();
      return EditOutcome::TextChanged;
    case ActionKind::DeleteWordForward:
      editor.delete_word_forward();
      return EditOutcome::TextChanged;
    case ActionKind::DeleteToLineStart:
      // The line start is that of a visual line, which can't be told without a layout, so the text
      // is left alone.
      if (layout == nullptr) return EditOutcome::Unchanged;
      editor.delete_to_line_start(layout->lines);
      return EditOutcome::TextChanged;

    case ActionKind::MoveLeft:
      return plain_motion(editor, cursor_nav::move_left);
    case ActionKind::MoveRight:
      return plain_motion(editor, cursor_nav::move_right);
    case ActionKind::SelectLeft:
      return plain_motion(editor, cursor_nav::select_left);
    case ActionKind::SelectRight:
      return plain_motion(editor, cursor_nav::select_right);
    case ActionKind::MoveUp:
      return layout_motion(editor, layout, cursor_nav::move_up);
    case ActionKind::MoveDown:
      return layout_motion(editor, layout, cursor_nav::move_down);
    case ActionKind::SelectUp:
      return layout_motion(editor, layout, cursor_nav::select_up);
    case ActionKind::SelectDown:
      return layout_motion(editor, layout, cursor_nav::select_down);
    case ActionKind::MoveHome:
      return layout_motion(editor, layout, cursor_nav::move_home);
    case ActionKind::SelectHome:
      return layout_motion(editor, layout, cursor_nav::select_home);
    case ActionKind::MoveEnd:
      // layout_motion calls its motion with a caret and a layout only, so the lambda supplies the
      // third argument of move_end.
      return layout_motion(editor, layout, [](cursor_nav::CaretState caret, const text_layout::TextLayout& lines) {
        cursor_nav::move_end(caret, lines, false);
      });
    case ActionKind::SelectEnd:
      return layout_motion(editor, layout, [](cursor_nav::CaretState caret, const text_layout::TextLayout& lines) {
        cursor_nav::select_end(caret, lines, false);
      });
    // Word motions start from the head, so a selection collapses at the word
    // boundary next to the head.
    case ActionKind::MoveWordLeft:
      return jump(editor, cursor_nav::prev_word_boundary(editor.document.text, editor.head), 1, false);
    case ActionKind::MoveWordRight:
      return jump(editor, cursor_nav::next_word_boundary(editor.document.text, editor.head), 1, false);
    case ActionKind::SelectWordLeft:
      // Only the head moves when extending. With the anchor at 3, the head at 10 and a boundary
      // found at 6, this selects 3 to 6, while MoveWordLeft puts both ends at 6.
      return jump(editor, cursor_nav::prev_word_boundary(editor.document.text, editor.head), 1, true);
    case ActionKind::SelectWordRight:
      return jump(editor, cursor_nav::next_word_boundary(editor.document.text, editor.head), 1, true);
    case ActionKind::MoveDocumentStart:
      return jump(editor, 0, 1, false);
    case ActionKind::MoveDocumentEnd:
      return jump(editor, length, 0, false);
    case ActionKind::SelectDocumentStart:
      return jump(editor, 0, 1, true);
    case ActionKind::SelectDocumentEnd:
      return jump(editor, length, 0, true);
    case ActionKind::SelectAll:
      // jump closes the group too, but only after the anchor below has been overwritten; closing
      // it here lets that happen while the old selection is still in place.
      editor.commit_pending_edits();
      editor.anchor = 0;
      // `extend` is true to keep jump from moving the anchor off 0 to the end, which would leave
      // an empty selection.
      return jump(editor, length, 1, true);

    // Undo and Redo close the open group themselves.
    case ActionKind::Undo:
      // The outcome is TextChanged whether or not there was a step to take, as no result of undo
      // is looked at.
      editor.undo();
      return EditOutcome::TextChanged;
    case ActionKind::Redo:
      editor.redo();
      return EditOutcome::TextChanged;

    case ActionKind::ToggleBold:
      // Closing the group first keeps a toggle apart from the typing before it, so one Undo takes
      // back the formatting alone. The lambda runs before formatting returns, so capturing by
      // reference is enough.
      return formatting(editor, [&] { editor.toggle_inline_attr(InlineAttr::Bold); });
    case ActionKind::ToggleItalic:
      return formatting(editor, [&] { editor.toggle_inline_attr(InlineAttr::Italic); });
    case ActionKind::ToggleStrikethrough:
      return formatting(editor, [&] { editor.toggle_inline_attr(InlineAttr::Strikethrough); });
    case ActionKind::ToggleHighlight:
      return formatting(editor, [&] { editor.toggle_inline_attr(InlineAttr::Highlight); });
    case ActionKind::ToggleHeading:
      return formatting(editor, [&] { editor.toggle_heading(action.level); });
    case ActionKind::ToggleUnorderedList:
      return formatting(editor, [&] { editor.toggle_list(BlockKind::unordered_list_item()); });
    case ActionKind::ToggleOrderedList:
      return formatting(editor, [&] { editor.toggle_list(BlockKind::ordered_list_item()); });
    case ActionKind::ToggleBlockquote:
      return formatting(editor, [&] { editor.toggle_blockquote(); });
    case ActionKind::InsertHorizontalRule:
      return formatting(editor, [&] { editor.insert_break(BlockKind::horizontal_rule()); });
    case ActionKind::InsertSceneBreak:
      return formatting(editor, [&] { editor.insert_break(BlockKind::scene_break()); });
    case ActionKind::Outdent:
      return formatting(editor, [&] { editor.outdent(); });

    // The page motions need the page height, which only the shell knows: it
    // calls page_up and its kin directly. Copy, Cut and Paste need the
    // system clipboard, which the shell lends to the clipboard operations it
    // calls directly. Everything else is the shell's own.
    default:
      return EditOutcome::Unchanged;
  }
}

}  // namespace tessary::editor
