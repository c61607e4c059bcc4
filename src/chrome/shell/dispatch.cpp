#include "chrome/shell/dispatch.h"

#include <variant>

#include "app_actions/apply_action.h"
#include "chrome/shell/app.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/autosave.h"
#include "chrome/shell/closing.h"
#include "chrome/shell/documents.h"
#include "chrome/shell/event_loop.h"
#include "chrome/shell/export_actions.h"
#include "chrome/shell/history.h"
#include "chrome/shell/manuscript_commands.h"
#include "chrome/shell/manuscript_refresh.h"
#include "chrome/shell/menu_bar.h"
#include "chrome/shell/panel_requests.h"
#include "chrome/shell/spelling.h"
#include "chrome/shell/structure_commands.h"
#include "chrome/shell/tutorial.h"
#include "chrome/shell/update_step.h"
#include "core/log.h"

namespace tessary::chrome::shell {

namespace {

constexpr std::string_view EVENT_TARGET = "tessary::chrome::shell::event";
constexpr std::string_view SHELL_TARGET = "tessary::chrome::shell";

using actions::ActionKind;
using app_actions::ShellRequest;

bool replaces_document(ActionKind kind) {
  return kind == ActionKind::Open || kind == ActionKind::NewDocument || kind == ActionKind::OpenFile;
}

bool pauses_for_dialog(const App& app, const actions::Action& action) {
  return action.kind == ActionKind::SaveAs || action.kind == ActionKind::Open ||
         (action.kind == ActionKind::Save && !app.document_path.is_file());
}

// Open, New Document and Open File replace the document: unsaved work is
// asked about first, unless the program chose the file after asking already
// or the document is the tutorial's own text, untouched since it ended.
bool pass_unsaved_gate(App& app, ActionKind kind) {
  if (!replaces_document(kind)) return true;
  if (app.suppress_unsaved_prompt) {
    app.suppress_unsaved_prompt = false;
    return true;
  }
  if (tutorial_text_untouched(app)) return true;
  return confirm_unsaved_changes(app);
}

// What the requests of one call leave for the follow-up.
struct Execution {
  render_thread::ScrollRequest scroll = render_thread::ScrollRequest::keep();
  bool mode_switched = false;
};

void execute(App& app, EventLoop& loop, const ShellRequest& request, const std::optional<std::filesystem::path>& old_path,
             Execution& execution) {
  std::visit(
      [&](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, app_actions::SetTitle>) {
          if (app.window) app.window->set_title(r.text);
        } else if constexpr (std::is_same_v<R, app_actions::Close>) {
          request_close(app, loop);
        } else if constexpr (std::is_same_v<R, app_actions::DocumentReset>) {
          execution.scroll = render_thread::ScrollRequest::reset();
        } else if constexpr (std::is_same_v<R, app_actions::DocumentOpened>) {
          execution.scroll = render_thread::ScrollRequest::restore_anchor(r.byte, r.delta);
        } else if constexpr (std::is_same_v<R, app_actions::Saved>) {
          note_save_succeeded(app.save_failures);
          // Saved under another name: the manuscript timeline's steps of the
          // old name no longer belong to this editor.
          if (old_path != app.document_path.file_path()) {
            app.manuscript_undo.forget_editor(old_path.value_or(std::filesystem::path{}));
          }
          save_session_state(app, r.hash);
          // The saved file may be new to the recent files, or no longer the
          // open one under its old name; saved outside a manuscript, its
          // folder is offered one.
          refresh_after_save(app);
        } else if constexpr (std::is_same_v<R, app_actions::ToggleFullscreen>) {
          if (app.window) app.window->set_fullscreen(!app.window->is_fullscreen());
        } else if constexpr (std::is_same_v<R, app_actions::ToggleEditingMode>) {
          execution.mode_switched = true;
          show_switched_mode(app, r.words_before, r.words_after);
        } else if constexpr (std::is_same_v<R, app_actions::RecentFilesChanged>) {
          rebuild_recent_menu(app);
        } else if constexpr (std::is_same_v<R, app_actions::SaveFailed>) {
          // A save the writer asked for joins the run of failures: it says so
          // itself, and autosave stays silent and backs off for the rest of
          // the run.
          note_save_failed(app.save_failures, app.now());
          app.save_failures.writer_told = true;
          show_save_failed(app, r.path, r.reason);
        } else if constexpr (std::is_same_v<R, app_actions::OpenFailed>) {
          show_open_failed(app, r.path, r.reason);
        } else if constexpr (std::is_same_v<R, app_actions::CheckForUpdates>) {
          start_manual_update_check(app);
        } else if (!execute_popup_request(app, loop, request) && !execute_sidebar_request(app, loop, request) &&
                   !execute_dialog_request(app, loop, request)) {
          log::get(EVENT_TARGET)->debug("request {} not handled yet", request.index());
        }
      },
      request);
}

void follow_up(App& app, const actions::Action& action, app_actions::ActionEffect effect,
               const Execution& execution) {
  if (effect != app_actions::ActionEffect::TextChanged) {
    if (app.editor) send_selection(app);
    note_spelling_caret(app);
    return;
  }
  app.neuro.words_dirty = true;
  app.outline_stale = true;
  if (replaces_document(action.kind)) {
    show_replaced_document(app, execution.scroll,
                           action.kind == ActionKind::Open || action.kind == ActionKind::OpenFile);
  } else if (!execution.mode_switched) {
    // A mode switch sent the new text whole; the render thread's layout of
    // it is taken over like a replaced document's.
    note_history_edit(app);
    relayout_pending_edit(app);
  }
}

// Undo and Redo while the manuscript timeline holds steps: the timeline
// decides whether the editor's own step or a cross-file move comes next.
// True whether or not anything was undone.
bool undo_on_timeline(App& app, bool redo) {
  if (app.editor) app.editor->commit_pending_edits();
  const std::uint64_t depth =
      app.editor && app.editor->rich() ? app.editor->rich()->history().undo.size() : 0;
  const std::filesystem::path open = app.document_path.file_path().value_or(std::filesystem::path{});
  editor::ManuscriptStep step = redo ? app.manuscript_undo.redo(depth, open) : app.manuscript_undo.undo(depth, open);
  if (std::holds_alternative<editor::StepEditor>(step)) {
    if (app.editor) {
      redo ? app.editor->redo() : app.editor->undo();
      refresh_after_document_edit(app);
    }
  } else if (auto* files = std::get_if<editor::StepFiles>(&step)) {
    undo_structural_move(app, files->edits, redo);
  }
  return true;
}

}  // namespace

bool dispatch_action(App& app, const actions::Action& action, EventLoop& loop) {
  if (!pass_unsaved_gate(app, action.kind)) return false;
  if (run_export_action(app, action)) return false;
  switch (action.kind) {
    case ActionKind::NewManuscript:
      return new_manuscript(app, loop);
    case ActionKind::OpenManuscript:
      return open_manuscript(app, loop);
    case ActionKind::Import:
      return import_into_manuscript(app, loop);
    case ActionKind::Undo:
    case ActionKind::Redo:
      if (!app.manuscript_undo.empty()) return undo_on_timeline(app, action.kind == ActionKind::Redo);
      break;
    default:
      break;
  }
  bool paused_here = false;
  if (pauses_for_dialog(app, action) && !app.render_paused) {
    pause_rendering(app);
    paused_here = true;
  }
  const std::optional<std::filesystem::path> old_path = app.document_path.file_path();
  // An action right after start-up or after a document replaced another,
  // before the render thread's layout of it is there, is measured against a
  // layout of its own: the band the render thread shares may be of the old
  // text or of no real width (a caret motion would land anywhere).
  if (app.editor && (app.render_layout_stale || app.awaiting_render_layout) && !app.layout.params()) {
    relayout_pending_edit(app, false);
  }
  const text_layout::LayoutView view = relayout_for_viewport(app);
  if (!app.editor) {
    if (paused_here) resume_rendering(app);
    return false;
  }
  const editor::Selection before = app.editor->selection();
  app_actions::ActionResult outcome =
      app_actions::apply_action(action, *app.editor, *app.services.clipboard, view, app.document_path,
                                app.last_key_time, app.session, *app.services.dialogs, *app.services.clock);
  if (paused_here && app.render_paused) resume_rendering(app);
  if (action.kind == ActionKind::Copy && before.anchor != before.head) {
    send_render_command(app, render_thread::FlashSelection{});
  }
  Execution execution;
  for (const ShellRequest& request : outcome.requests) {
    execute(app, loop, request, old_path, execution);
    if (loop.exiting()) break;
  }
  const bool changed = outcome.effect == app_actions::ActionEffect::TextChanged;
  if (loop.exiting()) return changed;
  follow_up(app, action, outcome.effect, execution);
  // Only a document that was really replaced ends what belonged to the old
  // one; a cancelled or failed open leaves finding, spelling and the
  // writing session as they were.
  if (changed && replaces_document(action.kind)) {
    finish_document_replacement(app, old_path);
  } else if (changed) {
    note_tutorial_text_changed(app);
  }
  return changed;
}

void dispatch_action_no_loop(App& app, const actions::Action& action) {
  const text_layout::LayoutView view = relayout_for_viewport(app);
  if (!app.editor) return;
  const editor::Selection before = app.editor->selection();
  app_actions::ActionResult outcome =
      app_actions::apply_action(action, *app.editor, *app.services.clipboard, view, app.document_path,
                                app.last_key_time, app.session, *app.services.dialogs, *app.services.clock);
  for (const ShellRequest& request : outcome.requests) {
    if (const auto* title = std::get_if<app_actions::SetTitle>(&request)) {
      if (app.window) app.window->set_title(title->text);
    } else {
      log::get(SHELL_TARGET)->debug("dispatch_action_no_loop: ignoring non-title ShellRequest");
    }
  }
  if (outcome.effect == app_actions::ActionEffect::TextChanged) {
    relayout_pending_edit(app);
    note_tutorial_text_changed(app);
    app.neuro.words_dirty = true;
    return;
  }
  if (action.kind == ActionKind::Copy && before.anchor != before.head) {
    send_render_command(app, render_thread::FlashSelection{});
  }
}

}  // namespace tessary::chrome::shell
