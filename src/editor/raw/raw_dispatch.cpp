// The raw editor's one entry for editing, caret and formatting actions, with
// the caret motions and page motions it runs. The page motions and the
// clipboard are called by the shell itself (it knows the page height and
// lends the clipboard), so here they are not the editor's actions.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "cursor_nav/cursor_nav.h"
#include "editor/shared/dispatch_steps.h"
#include "editor/raw/raw_editor.h"

namespace tessary::editor {

using actions::Action;
using actions::ActionKind;
using text_layout::TextLayout;
using namespace dispatch_steps;

void RawEditor::page_up(const TextLayout& layout, float page_height) {
  page_motion(*this, layout, page_height, true, false);
}
void RawEditor::page_down(const TextLayout& layout, float page_height) {
  page_motion(*this, layout, page_height, false, false);
}
void RawEditor::select_page_up(const TextLayout& layout, float page_height) {
  page_motion(*this, layout, page_height, true, true);
}
void RawEditor::select_page_down(const TextLayout& layout, float page_height) {
  page_motion(*this, layout, page_height, false, true);
}

namespace {

// Enter and Shift+Enter both insert a bare line feed: no list marker is
// continued in the source.
EditOutcome insert_newline(RawEditor& editor, const Action&, const TextLayout*) {
  editor.insert_char(U'\n');
  return EditOutcome::TextChanged;
}

// Tab indents list and quote lines only; elsewhere no tab is inserted.
EditOutcome insert_tab(RawEditor& editor, const Action&, const TextLayout*) {
  return editor.indent_list_line() ? EditOutcome::TextChanged : EditOutcome::Unchanged;
}

// In the source the end of a wrapped line takes the affinity of the offset
// it lands on.
template <bool Extend>
void line_end(cursor_nav::CaretState caret, const TextLayout& layout) {
  if (Extend) {
    cursor_nav::select_end(caret, layout, true);
  } else {
    cursor_nav::move_end(caret, layout, true);
  }
}

template <bool Extend>
EditOutcome document_end(RawEditor& editor, const Action&, const TextLayout*) {
  const std::uint64_t length = editor.text().len_bytes();
  return jump(editor, length, cursor_nav::affinity_at(editor.text(), length), Extend);
}

// The markers of the inline toggles and the line prefixes of the block ones.
constexpr std::string_view BOLD = "**";
constexpr std::string_view ITALIC = "*";
constexpr std::string_view STRIKETHROUGH = "~~";
constexpr std::string_view HIGHLIGHT = "==";
constexpr std::string_view UNORDERED_ITEM = "- ";
constexpr std::string_view ORDERED_ITEM = "1. ";
constexpr std::string_view QUOTE = "> ";

template <const std::string_view& Marker>
EditOutcome wrap(RawEditor& editor, const Action&, const TextLayout*) {
  return formatting(editor, [&] { editor.toggle_wrap_marker(Marker); });
}

template <const std::string_view& Prefix>
EditOutcome prefix(RawEditor& editor, const Action&, const TextLayout*) {
  return formatting(editor, [&] { editor.toggle_line_prefix(Prefix); });
}

EditOutcome toggle_heading(RawEditor& editor, const Action& action, const TextLayout*) {
  // Levels outside 1 to 3 are taken as the nearest one.
  const std::size_t level = std::clamp<std::size_t>(action.level, 1, 3);
  return formatting(editor, [&] { editor.toggle_line_prefix(std::string(level, '#') + " "); });
}

template <auto Command>
EditOutcome block_command(RawEditor& editor, const Action&, const TextLayout*) {
  return formatting(editor, [&] { (editor.*Command)(); });
}

using Entry = ActionEntry<RawEditor>;
using Raw = RawEditor;

// One entry per ActionKind, in its order. Undo and Redo close an open group
// (never left by a raw edit) before they step; Outdent reports a change
// also when the line had no two leading spaces.
constexpr auto HANDLERS = std::to_array<Entry>({
    {ActionKind::InsertNewline, insert_newline},
    {ActionKind::InsertHardBreak, insert_newline},
    {ActionKind::InsertTab, insert_tab},
    {ActionKind::Backspace, edit<&Raw::backspace>},
    {ActionKind::DeleteForward, edit<&Raw::delete_forward>},
    {ActionKind::DeleteWordBackward, edit<&Raw::delete_word_backward>},
    {ActionKind::DeleteWordForward, edit<&Raw::delete_word_forward>},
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
    {ActionKind::Undo, edit<&Raw::undo>},
    {ActionKind::Redo, edit<&Raw::redo>},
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
    {ActionKind::ToggleBold, wrap<BOLD>},
    {ActionKind::ToggleItalic, wrap<ITALIC>},
    {ActionKind::ToggleStrikethrough, wrap<STRIKETHROUGH>},
    {ActionKind::ToggleHighlight, wrap<HIGHLIGHT>},
    {ActionKind::ToggleHeading, toggle_heading},
    {ActionKind::ToggleUnorderedList, prefix<UNORDERED_ITEM>},
    {ActionKind::ToggleOrderedList, prefix<ORDERED_ITEM>},
    {ActionKind::ToggleBlockquote, prefix<QUOTE>},
    {ActionKind::InsertHorizontalRule, block_command<&Raw::insert_horizontal_rule>},
    {ActionKind::InsertSceneBreak, block_command<&Raw::insert_scene_break>},
    {ActionKind::Outdent, edit<&Raw::outdent>},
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
static_assert(HANDLERS.size() == actions::ACTION_KIND_COUNT, "the raw dispatcher needs one entry per ActionKind");
static_assert(lists_each_kind_in_order(HANDLERS), "the raw dispatcher lists the ActionKinds in their order");

}  // namespace

EditOutcome RawEditor::apply_editor_action(const Action& action, const TextLayout* layout) {
  return run_entry(HANDLERS, *this, action, layout);
}

}  // namespace tessary::editor
