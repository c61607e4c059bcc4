#include "app_actions/apply_action.h"

#include "app_actions/dialogs.h"
#include "app_actions/save.h"
#include "core/log.h"
#include "editor/rich/dispatch.h"

namespace tessary::app_actions {
namespace {

using actions::ActionKind;

constexpr std::string_view LOG_TARGET = "tessary::app_actions";

ActionEffect effect_of(editor::EditOutcome outcome) {
  switch (outcome) {
    case editor::EditOutcome::Unchanged: return ActionEffect::Unchanged;
    case editor::EditOutcome::SelectionChanged: return ActionEffect::SelectionChanged;
    case editor::EditOutcome::TextChanged: return ActionEffect::TextChanged;
  }
  return ActionEffect::Unchanged;
}

// Runs `command` on whichever editor is open; both offer the same clipboard
// and page operations under the same names.
template <class Command>
void on_current_editor(editor::Editor& editor, Command&& command) {
  if (editor::WysiwygEditor* rich = editor.rich()) {
    command(*rich);
  } else {
    command(*editor.raw());
  }
}

ActionEffect editor_action(editor::Editor& editor, const actions::Action& action,
                           const text_layout::TextLayout* layout) {
  if (editor::WysiwygEditor* rich = editor.rich()) {
    return effect_of(editor::apply_editor_action(*rich, action, layout));
  }
  return effect_of(editor.raw()->apply_editor_action(action, layout));
}

// The page is the view's height; without a layout there is no page to move by.
ActionEffect page_motion(editor::Editor& editor, const text_layout::LayoutView& view, ActionKind kind) {
  if (!view.layout) return ActionEffect::Unchanged;
  const text_layout::TextLayout& layout = *view.layout;
  const float page = view.viewport_height;
  on_current_editor(editor, [&](auto& target) {
    switch (kind) {
      case ActionKind::MovePageUp: target.page_up(layout, page); break;
      case ActionKind::MovePageDown: target.page_down(layout, page); break;
      case ActionKind::SelectPageUp: target.select_page_up(layout, page); break;
      default: target.select_page_down(layout, page); break;
    }
  });
  return ActionEffect::SelectionChanged;
}

void save(const actions::Action& action, editor::Editor& editor, DocumentPath& document_path,
          std::optional<SteadyInstant>& last_key_time, platform::Dialogs& dialogs,
          std::vector<ShellRequest>& requests) {
  std::optional<std::filesystem::path> target;
  if (action.kind == ActionKind::Save) target = document_path.file_path();
  if (!target) target = pick_save_path(dialogs);
  if (!target) return;
  std::expected<std::uint64_t, std::string> written =
      write_document_to_path(editor, *target, document_path, last_key_time);
  if (written) {
    requests.emplace_back(Saved{*written});
  } else {
    requests.emplace_back(SaveFailed{*target, std::move(written.error())});
  }
}

// Commands that arrive with file work the handler does not do yet: they
// change nothing, and say so for whoever is reading the debug log.
void not_available_yet(const actions::Action& action) {
  log::get(LOG_TARGET)->debug("{} not available yet", actions::action_kind_name(action.kind));
}

}  // namespace

ActionResult apply_action(const actions::Action& action, editor::Editor& editor, editor::ClipboardProvider& clipboard,
                          const text_layout::LayoutView& view, DocumentPath& document_path,
                          std::optional<SteadyInstant>& last_key_time, session::SessionState& /*session*/,
                          platform::Dialogs& dialogs, const Clock& clock) {
  ActionResult result;
  std::vector<ShellRequest>& requests = result.requests;
  const text_layout::TextLayout* layout = view.layout.get();

  switch (action.kind) {
    case ActionKind::InsertNewline:
    case ActionKind::InsertHardBreak:
    case ActionKind::InsertTab:
    case ActionKind::Backspace:
    case ActionKind::DeleteForward:
    case ActionKind::DeleteWordBackward:
    case ActionKind::DeleteWordForward:
    case ActionKind::DeleteToLineStart:
    case ActionKind::MoveLeft:
    case ActionKind::MoveRight:
    case ActionKind::MoveUp:
    case ActionKind::MoveDown:
    case ActionKind::MoveHome:
    case ActionKind::MoveEnd:
    case ActionKind::MoveWordLeft:
    case ActionKind::MoveWordRight:
    case ActionKind::MoveDocumentStart:
    case ActionKind::MoveDocumentEnd:
    case ActionKind::SelectLeft:
    case ActionKind::SelectRight:
    case ActionKind::SelectUp:
    case ActionKind::SelectDown:
    case ActionKind::SelectHome:
    case ActionKind::SelectEnd:
    case ActionKind::SelectWordLeft:
    case ActionKind::SelectWordRight:
    case ActionKind::SelectDocumentStart:
    case ActionKind::SelectDocumentEnd:
    case ActionKind::SelectAll:
    case ActionKind::Undo:
    case ActionKind::Redo:
    case ActionKind::ToggleBold:
    case ActionKind::ToggleItalic:
    case ActionKind::ToggleStrikethrough:
    case ActionKind::ToggleHighlight:
    case ActionKind::ToggleHeading:
    case ActionKind::ToggleUnorderedList:
    case ActionKind::ToggleOrderedList:
    case ActionKind::ToggleBlockquote:
    case ActionKind::InsertHorizontalRule:
    case ActionKind::InsertSceneBreak:
    case ActionKind::Outdent:
    case ActionKind::None:
      result.effect = editor_action(editor, action, layout);
      break;

    case ActionKind::MovePageUp:
    case ActionKind::MovePageDown:
    case ActionKind::SelectPageUp:
    case ActionKind::SelectPageDown:
      result.effect = page_motion(editor, view, action.kind);
      break;

    case ActionKind::Copy:
      on_current_editor(editor, [&](auto& target) { target.copy(clipboard, layout); });
      break;
    // Cut and Paste count as edits even when they changed nothing (an empty
    // selection, an empty clipboard): the shell then lays out again, which
    // costs little, and never misses a change.
    case ActionKind::Cut:
      on_current_editor(editor, [&](auto& target) { target.cut(clipboard, layout); });
      result.effect = ActionEffect::TextChanged;
      break;
    case ActionKind::Paste:
      on_current_editor(editor, [&](auto& target) { target.paste(clipboard); });
      result.effect = ActionEffect::TextChanged;
      break;

    case ActionKind::Save:
    case ActionKind::SaveAs:
      save(action, editor, document_path, last_key_time, dialogs, requests);
      break;

    case ActionKind::Open:
    case ActionKind::OpenFile:
    case ActionKind::NewDocument:
    case ActionKind::ToggleEditingMode:
    case ActionKind::ClearRecentFiles:
    case ActionKind::ExportWord:
    case ActionKind::ExportHtml:
    case ActionKind::ExportPdf:
    case ActionKind::OpenSupport:
    case ActionKind::OpenHelp:
      not_available_yet(action);
      break;

    // The shell's dispatcher runs these itself; they never get here with
    // anything to do.
    case ActionKind::NewManuscript:
    case ActionKind::OpenManuscript:
    case ActionKind::Import:
      break;

    case ActionKind::Quit: requests.emplace_back(Close{}); break;
    case ActionKind::Find: requests.emplace_back(ShowFind{}); break;
    case ActionKind::FindNext: requests.emplace_back(FindNext{}); break;
    case ActionKind::FindPrevious: requests.emplace_back(FindPrevious{}); break;
    case ActionKind::DismissFind: requests.emplace_back(DismissFind{}); break;
    case ActionKind::ShowPreferences: requests.emplace_back(ShowPreferences{}); break;
    case ActionKind::ShowGoals: requests.emplace_back(ShowGoals{}); break;
    case ActionKind::ShowStructure: requests.emplace_back(ShowStructure{}); break;
    case ActionKind::ToggleSidebar: requests.emplace_back(ToggleSidebar{}); break;
    case ActionKind::ShowAbout: requests.emplace_back(ShowAbout{}); break;
    case ActionKind::CheckForUpdates: requests.emplace_back(CheckForUpdates{}); break;
    case ActionKind::QuickOpen: requests.emplace_back(QuickOpen{}); break;
    case ActionKind::ShowRecover: requests.emplace_back(ShowRecover{}); break;
    case ActionKind::ShowReflection: requests.emplace_back(ShowReflection{}); break;
    case ActionKind::ShowExportManuscript: requests.emplace_back(ShowExportManuscript{}); break;
    case ActionKind::ToggleFullscreen: requests.emplace_back(ToggleFullscreen{}); break;
  }

  if (result.effect == ActionEffect::TextChanged) last_key_time = clock.steady_now();
  requests.emplace_back(SetTitle{format_window_title(document_path.file_path(), editor.is_modified())});
  return result;
}

}  // namespace tessary::app_actions
