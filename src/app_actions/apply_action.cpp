/*
 * Carries out one action on the open document and tells the shell what is left to do. A single
 * switch sends text and caret commands to whichever editor is open, handles files, session and
 * clipboard through the helpers, and turns window-level commands into requests. The helpers change
 * the editor, path and session in place and append to one shared request list, whose order is the
 * order of events. After the switch, a text change stamps the key time and a title request closes
 * the list.
 */
#include "app_actions/apply_action.h"

#include <iterator>
#include <string>
#include <utility>

#include "app_actions/dialogs.h"
#include "app_actions/load.h"
#include "app_actions/save.h"
#include "editor/rich/dispatch.h"
#include "manuscript/manuscript.h"

namespace tessary::app_actions {
namespace {

using actions::ActionKind;

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new outcome. The return after it only serves values outside the enum.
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
  // A null rich() is taken to mean that the raw editor is open, and raw() is then dereferenced
  // unchecked. The editor must therefore hold one of the two at any time.
  if (editor::WysiwygEditor* rich = editor.rich()) {
    command(*rich);
  } else {
    command(*editor.raw());
  }
}

// The two editors are called differently here, a free function for the rich one and a member for
// the raw one, so on_current_editor does not fit. The layout may be null and is passed on as it
// is.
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
  // The lambda takes auto& because the two editors are unrelated types to it, and it is compiled
  // once for each. Its default branch stands for SelectPageDown, so callers may pass only the four
  // page kinds.
  on_current_editor(editor, [&](auto& target) {
    switch (kind) {
      case ActionKind::MovePageUp: target.page_up(layout, page); break;
      case ActionKind::MovePageDown: target.page_down(layout, page); break;
      case ActionKind::SelectPageUp: target.select_page_up(layout, page); break;
      default: target.select_page_down(layout, page); break;
    }
  });
  // Reported even when the caret was already at the edge and did not move.
  return ActionEffect::SelectionChanged;
}

void save(const actions::Action& action, editor::Editor& editor, DocumentPath& document_path,
          std::optional<SteadyInstant>& last_key_time, platform::Dialogs& dialogs,
          std::vector<ShellRequest>& requests) {
  std::optional<std::filesystem::path> target;
  // Only Save reuses the known path. SaveAs, and Save on a document without a file, leave the
  // target empty and so reach the dialog. If the dialog gives no path either, nothing is written
  // and no request is made.
  if (action.kind == ActionKind::Save) target = document_path.file_path();
  if (!target) target = pick_save_path(dialogs);
  if (!target) return;
  std::expected<std::uint64_t, std::string> written =
      write_document_to_path(editor, *target, document_path, last_key_time);
  if (written) {
    requests.emplace_back(Saved{*written});
  } else {
    // The path is sent along with the reason because after a SaveAs it can differ from the
    // document's own path.
    requests.emplace_back(SaveFailed{*target, std::move(written.error())});
  }
}

// Opens `path` in place of the open document. A file that cannot be opened
// changes nothing; the shell tells the writer why.
ActionEffect open_document(const std::filesystem::path& path, std::optional<std::uint64_t> scene,
                           editor::Editor& editor, DocumentPath& document_path,
                           std::optional<SteadyInstant>& last_key_time, const session::SessionState& session,
                           const Clock& clock, std::vector<ShellRequest>& requests) {
  std::expected<std::vector<ShellRequest>, OpenFailure> loaded =
      load_document_file(path, editor, document_path, last_key_time, session, scene, clock);
  if (!loaded) {
    requests.emplace_back(OpenFailed{path, std::move(loaded.error().reason)});
    return ActionEffect::Unchanged;
  }
  // The loader's requests are appended in their own order, after those already in the list and
  // before the title that apply_action adds.
  std::move(loaded->begin(), loaded->end(), std::back_inserter(requests));
  return ActionEffect::TextChanged;
}

// An empty rich document, whatever the default mode. It stays in the open
// document's folder only when that folder is a manuscript.
void new_document(editor::Editor& editor, DocumentPath& document_path, const Clock& clock,
                  std::vector<ShellRequest>& requests) {
  // The folder is copied out before document_path is replaced below. If it does not load as a
  // manuscript it is dropped, and the new document is untitled with no folder.
  std::optional<std::filesystem::path> folder = document_path.folder();
  if (folder && !manuscript::load_manuscript(*folder)) folder.reset();
  editor = editor::Editor(editor::WysiwygEditor(document::Document(), clock));
  document_path = DocumentPath::untitled(std::move(folder));
  requests.emplace_back(DocumentReset{});
}

// The file's own mode is remembered for it; the shell writes session.toml.
void toggle_editing_mode(editor::Editor& editor, const DocumentPath& document_path,
                                       session::SessionState& session, const Clock& clock,
                                       std::vector<ShellRequest>& requests) {
  // The switch comes first because its result supplies both the mode to remember and the word
  // counts for the request. An untitled document still switches, but has no path to remember the
  // mode under.
  const editor::ModeSwitch switched = editor::switch_editing_mode(editor, clock);
  if (const std::optional<std::filesystem::path> path = document_path.file_path()) {
    session::set_editing_mode_for(session, *path, switched.new_mode, clock);
  }
  requests.emplace_back(ToggleEditingMode{switched.words_before, switched.words_after});
}

// Forgets every remembered file but the open one.
void clear_recent_files(const DocumentPath& document_path, session::SessionState& session,
                        std::vector<ShellRequest>& requests) {
  // For an untitled document the key stays empty. An empty optional differs from every string, so
  // all entries are erased and last_file is cleared too. With a file open, only the entry under
  // its session key survives.
  std::optional<std::string> key;
  if (const std::optional<std::filesystem::path> path = document_path.file_path()) key = session::session_key(*path);
  std::erase_if(session.files, [&](const auto& entry) { return entry.first != key; });
  session.last_file = key;
  // Saved here directly, after both fields are updated, so that the list and the last file are
  // stored in agreement.
  session::save_session(session);
  requests.emplace_back(RecentFilesChanged{});
}

// The maker's web site is a build setting (TESSARY_WEBSITE).
void open_site_page(platform::Dialogs& dialogs, std::string_view page) {
  // The two parts are joined with nothing between them, so the page has to bring its own leading
  // slash, as "/help" does.
  dialogs.open_url(std::string(TESSARY_WEBSITE) + std::string(page));
}

}  // namespace

// Each kind is listed in the switch and there is no default, so a compiler warning can reveal a
// new kind that was not handled. Without a case, such a kind would do nothing except refresh the
// title.
ActionResult apply_action(const actions::Action& action, editor::Editor& editor, editor::ClipboardProvider& clipboard,
                          const text_layout::LayoutView& view, DocumentPath& document_path,
                          std::optional<SteadyInstant>& last_key_time, session::SessionState& session,
                          platform::Dialogs& dialogs, const Clock& clock) {
  ActionResult result;
  std::vector<ShellRequest>& requests = result.requests;
  // Borrowed from the view, which must keep the layout alive for the whole call. It is null when
  // nothing has been laid out yet, and every use below has to allow for that.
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
      // Sets no effect, since copying leaves the text as it was.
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
      // A dismissed dialog yields no path, and the open document is then left alone.
      if (const std::optional<std::filesystem::path> path = pick_open_file(dialogs)) {
        result.effect =
            open_document(*path, std::nullopt, editor, document_path, last_key_time, session, clock, requests);
      }
      break;
    case ActionKind::OpenFile:
      result.effect =
          open_document(action.path, action.scene, editor, document_path, last_key_time, session, clock, requests);
      break;
    case ActionKind::NewDocument:
      new_document(editor, document_path, clock, requests);
      result.effect = ActionEffect::TextChanged;
      break;
    case ActionKind::ToggleEditingMode:
      toggle_editing_mode(editor, document_path, session, clock, requests);
      result.effect = ActionEffect::TextChanged;
      break;
    case ActionKind::ClearRecentFiles:
      clear_recent_files(document_path, session, requests);
      break;
    case ActionKind::OpenSupport:
      open_site_page(dialogs, "/support");
      break;
    case ActionKind::OpenHelp:
      open_site_page(dialogs, "/help");
      break;

    // The shell's dispatcher runs these itself; they never get here with
    // anything to do.
    case ActionKind::NewManuscript:
    case ActionKind::OpenManuscript:
    case ActionKind::Import:
    case ActionKind::ExportWord:
    case ActionKind::ExportHtml:
    case ActionKind::ExportPdf:
      break;

    // From here on the editor is not touched: each kind becomes one request for the shell. Most
    // share the kind's name, but Quit becomes Close and Find becomes ShowFind.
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

  // Covers every text change, not just typing: a successful open, a new document and a mode switch
  // also stamp the time, over any value the helper left there. A failed open reports Unchanged and
  // does not.
  if (result.effect == ActionEffect::TextChanged) last_key_time = clock.steady_now();
  // Built last so that it sees the path and modified state the action left behind, for example
  // after a SaveAs. It is added for every action, even a caret move, so the request list is never
  // empty.
  requests.emplace_back(SetTitle{format_window_title(document_path.file_path(), editor.is_modified())});
  return result;
}

}  // namespace tessary::app_actions
