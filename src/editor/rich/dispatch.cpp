/*
 * Runs the rich editor's actions through a compile-time table that pairs each ActionKind with a
 * handler. apply_editor_action first drops the chosen typing style unless the action is an inline
 * toggle, then hands the editor, the action and the layout to the table's entry. The handlers
 * share one signature, so variants such as hard or soft newline are template arguments and not
 * call arguments. The page motions stay outside the table, because they need a page height, but
 * they drop the typing style in the same way.
 */
#include "editor/rich/dispatch.h"

#include <array>

#include "cursor_nav/cursor_nav.h"
#include "editor/shared/dispatch_steps.h"
#include "editor/rich/lines.h"

namespace tessary::editor {

using actions::Action;
using actions::ActionKind;
using document::BlockKind;
using document::InlineAttr;
using text_layout::TextLayout;
using namespace dispatch_steps;

namespace {

// These four kinds keep the chosen typing style, so a style set by Bold is still there when Italic
// follows. A new inline toggle must be added here too, or its own keypress would first clear the
// styles chosen before it.
bool is_inline_toggle(ActionKind kind) {
  return kind == ActionKind::ToggleBold || kind == ActionKind::ToggleItalic ||
         kind == ActionKind::ToggleStrikethrough || kind == ActionKind::ToggleHighlight;
}

// Page motions also forget a chosen typing style.
void rich_page_motion(WysiwygEditor& editor, const TextLayout& layout, float page_height, bool up, bool extend) {
  // The shell calls page motions directly, so the reset in apply_editor_action does not reach them
  // and has to be done here.
  editor.typing_style.reset();
  dispatch_steps::page_motion(editor, layout, page_height, up, extend);
}

// ---- The rich editor's own handlers ----

template <bool Hard>
EditOutcome insert_newline(WysiwygEditor& editor, const Action&, const TextLayout*) {
  // Hard is true for InsertHardBreak and false for InsertNewline; the editor does the rest.
  editor.insert_newline(Hard);
  return EditOutcome::TextChanged;
}

// On list and quote lines Tab nests the selected lines; elsewhere it is a
// typed character and joins the typing around it.
EditOutcome insert_tab(WysiwygEditor& editor, const Action&, const TextLayout*) {
  // The line of the head decides, not that of the anchor: a selection that starts in a plain
  // paragraph and ends in a list counts as a list line here.
  if (is_list_line(editor.document().blocks()[block_line_of(editor.document(), editor.caret().head)])) {
    return formatting(editor, [&] { editor.indent_list_item(); });
  }
  // This call is not wrapped in formatting, which would close the open undo group and cut the tab
  // off from the typing before it.
  editor.type_char(U'\t');
  return EditOutcome::TextChanged;
}

// The end of a wrapped line keeps the caret drawn at its end.
template <bool Extend>
void line_end(cursor_nav::CaretState caret, const TextLayout& layout) {
  // The last argument is false here, where the raw editor passes true: the caret does not take the
  // affinity of the offset it lands on, but stays with the line it was sent to the end of.
  if (Extend) {
    cursor_nav::select_end(caret, layout, false);
  } else {
    cursor_nav::move_end(caret, layout, false);
  }
}

// Jumps to the document's length with affinity 0, the upstream side, so the caret belongs to the
// text before it. The raw editor asks affinity_at for this instead. Extend makes it the selecting
// variant.
template <bool Extend>
EditOutcome document_end(WysiwygEditor& editor, const Action&, const TextLayout*) {
  return jump(editor, editor.document().len(), 0, Extend);
}

// The attribute is a template argument because the table holds only a function for each kind, with
// no room for extra data. Each attribute thus gets a handler of its own, all going through
// toggle_inline_attr.
template <InlineAttr Attr>
EditOutcome toggle_inline(WysiwygEditor& editor, const Action&, const TextLayout*) {
  return formatting(editor, [&] { editor.toggle_inline_attr(Attr); });
}

// The level comes with the action, so one entry serves every heading level.
EditOutcome toggle_heading(WysiwygEditor& editor, const Action& action, const TextLayout*) {
  return formatting(editor, [&] { editor.toggle_heading(action.level); });
}

// Ordered picks the item kind given to toggle_list, so both list actions share the editor's one
// toggle.
template <bool Ordered>
EditOutcome toggle_list(WysiwygEditor& editor, const Action&, const TextLayout*) {
  return formatting(editor, [&] {
    editor.toggle_list(Ordered ? BlockKind::ordered_list_item() : BlockKind::unordered_list_item());
  });
}

// Command is a pointer to a member function that can be called without arguments, such as
// toggle_blockquote or outdent. It runs inside formatting, so the open undo group is closed first;
// commands that close it themselves, such as undo, use edit in the table instead.
template <auto Command>
EditOutcome block_command(WysiwygEditor& editor, const Action&, const TextLayout*) {
  return formatting(editor, [&] { (editor.*Command)(); });
}

// Scene breaks and horizontal rules differ only in the block kind passed on.
template <bool SceneBreak>
EditOutcome insert_break(WysiwygEditor& editor, const Action&, const TextLayout*) {
  return formatting(editor, [&] {
    editor.insert_break(SceneBreak ? BlockKind::scene_break() : BlockKind::horizontal_rule());
  });
}

using Entry = ActionEntry<WysiwygEditor>;
using Rich = WysiwygEditor;

// One entry per ActionKind, in its order. The page motions need the page
// height, which only the shell knows: it calls page_up and its kin directly.
// Copy, Cut and Paste need the system clipboard, which the shell lends to the
// clipboard operations it calls directly. Undo and Redo close the open group
// themselves; motions and formatting close it first.
constexpr auto HANDLERS = std::to_array<Entry>({
    {ActionKind::InsertNewline, insert_newline<false>},
    {ActionKind::InsertHardBreak, insert_newline<true>},
    {ActionKind::InsertTab, insert_tab},
    {ActionKind::Backspace, edit<&Rich::backspace>},
    {ActionKind::DeleteForward, edit<&Rich::delete_forward>},
    {ActionKind::DeleteWordBackward, edit<&Rich::delete_word_backward>},
    {ActionKind::DeleteWordForward, edit<&Rich::delete_word_forward>},
    {ActionKind::DeleteToLineStart, delete_to_line_start},
    {ActionKind::MoveLeft, plain<cursor_nav::move_left>},
    {ActionKind::MoveRight, plain<cursor_nav::move_right>},
    {ActionKind::MoveUp, visual<cursor_nav::move_up>},
    {ActionKind::MoveDown, visual<cursor_nav::move_down>},
    {ActionKind::MoveHome, visual<cursor_nav::move_home>},
    {ActionKind::MoveEnd, visual<line_end<false>>},
    {ActionKind::MoveWordLeft, word<cursor_nav::prev_word_boundary, false>},
    {ActionKind::MoveWordRight, word<cursor_nav::next_word_boundary, false>},
    {ActionKind::MoveDocumentStart, document_start<false>},
    {ActionKind::MoveDocumentEnd, document_end<false>},
    {ActionKind::MovePageUp, shell_action},
    {ActionKind::MovePageDown, shell_action},
    {ActionKind::SelectLeft, plain<cursor_nav::select_left>},
    {ActionKind::SelectRight, plain<cursor_nav::select_right>},
    {ActionKind::SelectUp, visual<cursor_nav::select_up>},
    {ActionKind::SelectDown, visual<cursor_nav::select_down>},
    {ActionKind::SelectHome, visual<cursor_nav::select_home>},
    {ActionKind::SelectEnd, visual<line_end<true>>},
    {ActionKind::SelectWordLeft, word<cursor_nav::prev_word_boundary, true>},
    {ActionKind::SelectWordRight, word<cursor_nav::next_word_boundary, true>},
    {ActionKind::SelectDocumentStart, document_start<true>},
    {ActionKind::SelectDocumentEnd, document_end<true>},
    {ActionKind::SelectPageUp, shell_action},
    {ActionKind::SelectPageDown, shell_action},
    {ActionKind::SelectAll, select_all},
    {ActionKind::Undo, edit<&Rich::undo>},
    {ActionKind::Redo, edit<&Rich::redo>},
    {ActionKind::Copy, shell_action},
    {ActionKind::Cut, shell_action},
    {ActionKind::Paste, shell_action},
    {ActionKind::Save, shell_action},
    {ActionKind::SaveAs, shell_action},
    {ActionKind::Open, shell_action},
    {ActionKind::NewDocument, shell_action},
    {ActionKind::NewManuscript, shell_action},
    {ActionKind::OpenManuscript, shell_action},
    {ActionKind::Import, shell_action},
    {ActionKind::Quit, shell_action},
    {ActionKind::ToggleBold, toggle_inline<InlineAttr::Bold>},
    {ActionKind::ToggleItalic, toggle_inline<InlineAttr::Italic>},
    {ActionKind::ToggleStrikethrough, toggle_inline<InlineAttr::Strikethrough>},
    {ActionKind::ToggleHighlight, toggle_inline<InlineAttr::Highlight>},
    {ActionKind::ToggleHeading, toggle_heading},
    {ActionKind::ToggleUnorderedList, toggle_list<false>},
    {ActionKind::ToggleOrderedList, toggle_list<true>},
    {ActionKind::ToggleBlockquote, block_command<&Rich::toggle_blockquote>},
    {ActionKind::InsertHorizontalRule, insert_break<false>},
    {ActionKind::InsertSceneBreak, insert_break<true>},
    {ActionKind::Outdent, block_command<&Rich::outdent>},
    {ActionKind::Find, shell_action},
    {ActionKind::FindNext, shell_action},
    {ActionKind::FindPrevious, shell_action},
    {ActionKind::DismissFind, shell_action},
    {ActionKind::ShowPreferences, shell_action},
    {ActionKind::ShowGoals, shell_action},
    {ActionKind::ShowStructure, shell_action},
    {ActionKind::ToggleSidebar, shell_action},
    {ActionKind::ShowAbout, shell_action},
    {ActionKind::CheckForUpdates, shell_action},
    {ActionKind::OpenSupport, shell_action},
    {ActionKind::OpenHelp, shell_action},
    {ActionKind::QuickOpen, shell_action},
    {ActionKind::ShowRecover, shell_action},
    {ActionKind::ShowReflection, shell_action},
    {ActionKind::OpenFile, shell_action},
    {ActionKind::ClearRecentFiles, shell_action},
    {ActionKind::ExportWord, shell_action},
    {ActionKind::ExportHtml, shell_action},
    {ActionKind::ExportPdf, shell_action},
    {ActionKind::ShowExportManuscript, shell_action},
    {ActionKind::ToggleFullscreen, shell_action},
    {ActionKind::ToggleEditingMode, shell_action},
    {ActionKind::None, shell_action},
});
// An ActionKind added without an entry here stops the build.
static_assert(HANDLERS.size() == actions::ACTION_KIND_COUNT, "the rich dispatcher needs one entry per ActionKind");
// The size check alone would let two swapped entries through, and an entry taken by position would
// then run the wrong handler; this check compares the kinds themselves.
static_assert(lists_each_kind_in_order(HANDLERS), "the rich dispatcher lists the ActionKinds in their order");

}  // namespace

// In these four methods the first flag means up and the second means that the selection is
// extended, so select_page_up passes true for both.
void WysiwygEditor::page_up(const TextLayout& layout, float page_height) {
  rich_page_motion(*this, layout, page_height, true, false);
}
void WysiwygEditor::page_down(const TextLayout& layout, float page_height) {
  rich_page_motion(*this, layout, page_height, false, false);
}
void WysiwygEditor::select_page_up(const TextLayout& layout, float page_height) {
  rich_page_motion(*this, layout, page_height, true, true);
}
void WysiwygEditor::select_page_down(const TextLayout& layout, float page_height) {
  rich_page_motion(*this, layout, page_height, false, true);
}

// The layout is passed on as it comes. Handlers that work on the text alone, such as
// insert_newline or document_end, leave it unused.
EditOutcome apply_editor_action(WysiwygEditor& editor, const Action& action, const TextLayout* layout) {
  // The reset must come before the handler runs, so that an inserted tab or newline already finds
  // no chosen style. Afterwards it would also wipe out a style set by the handler itself.
  if (!is_inline_toggle(action.kind)) editor.typing_style.reset();
  return run_entry(HANDLERS, editor, action, layout);
}

}  // namespace tessary::editor
