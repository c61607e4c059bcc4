#include "chrome/shell/documents.h"

#include <chrono>

#include "app_actions/dialogs.h"
#include "chrome/shell/app.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/dispatch.h"
#include "chrome/shell/layout_state.h"
#include "chrome/shell/manuscript_refresh.h"
#include "chrome/shell/menu_bar.h"
#include "chrome/shell/render_commands.h"
#include "chrome/shell/tutorial.h"
#include "chrome/shell/spelling.h"
#include "session/session.h"

namespace tessary::chrome::shell {

namespace {

// How long the UI thread waits at most for the render thread's layout of a
// replaced document before laying it out itself on the next edit.
constexpr std::chrono::seconds RENDER_LAYOUT_WAIT{10};

void await_render_layout(App& app) {
  reset_layout_state(app.layout);
  app.render_layout_stale = true;
  if (!app.render_sender || !app.render_feedback) return;
  app.awaiting_render_layout = true;
  app.render_layout_given_up_at = app.now() + RENDER_LAYOUT_WAIT;
}

}  // namespace

void send_document_update(const Sender<render_thread::RenderCommand>& sender, editor::Editor& editor,
                          const render_thread::ScrollRequest& scroll, bool animate) {
  render_thread::UpdateDocument update;
  update.styles = editor.style_snapshot();
  update.edit_hint = editor::EditHint{};
  update.text = editor.text();
  update.selection = editor.selection();
  update.scroll = scroll;
  update.applied = nullptr;
  update.animate = animate;
  shell::send_render_command(&sender, std::move(update));
}

bool open_file_action(App& app, const std::filesystem::path& path, EventLoop& loop) {
  app.suppress_unsaved_prompt = true;
  return dispatch_action(app, actions::Action::open_file(path, std::nullopt), loop);
}

void show_replaced_document(App& app, const render_thread::ScrollRequest& scroll, bool animate) {
  if (!app.editor) return;
  // The replaced editor's hint and break line describe the old text.
  (void)take_edit_hint(*app.editor);
  (void)take_break_marker(*app.editor);
  if (app.render_sender) send_document_update(*app.render_sender, *app.editor, scroll, animate);
  await_render_layout(app);
}

void show_switched_mode(App& app, std::uint32_t words_before, std::uint32_t words_after) {
  if (!app.editor) return;
  (void)take_edit_hint(*app.editor);
  (void)take_break_marker(*app.editor);
  if (app.render_sender) {
    send_render_command(app, render_thread::SwapDocument{.styles = app.editor->style_snapshot(),
                                                         .edit_hint = editor::EditHint{},
                                                         .text = app.editor->text(),
                                                         .selection = app.editor->selection(),
                                                         .applied = nullptr});
  }
  await_render_layout(app);
  // The new editor's history is not the old one's.
  app.manuscript_undo.discard_editor_history();
  neuro::rebase_session_words(app.neuro, static_cast<std::int64_t>(words_after) - words_before);
  reset_spelling(app);
  session::save_session(app.session);
}

void finish_document_replacement(App& app, const std::optional<std::filesystem::path>& old_path) {
  app.manuscript_undo.forget_editor(old_path.value_or(std::filesystem::path{}));
  app.discard_without_prompt = false;
  if (app.tutorial_document) {
    app.tutorial_document = false;
    app.tutorial_text_changed = false;
    send_render_command(app, render_thread::SetBottomPadding{0.0f});
    tutorial_pill_leave(app);
  }
  if (app.find_bar_open) {
    if (app.popups) app.popups->find_bar.dismiss();
    app.find_bar_open = false;
    app.active_contexts.erase("FindBar");
  }
  app.find = find::FindState{};
  send_render_command(app, render_thread::ClearFindMatches{});
  reset_spelling(app);
  if (app.editor) neuro::restart_writing_session(app.neuro, app.editor->word_count());
  // The new document's manuscript sets the goal, the target, the ignored
  // words and the menu section (Open Recent, which never lists the open
  // file, included); outside one its folder is offered one.
  if (app.editor) {
    refresh_manuscript(app, true);
  } else {
    rebuild_recent_menu(app);
  }
}

void show_open_failed(App& app, const std::filesystem::path& path, std::string_view reason) {
  show_notice_paused(app, [&](platform::Dialogs& dialogs, bool parented) {
    app_actions::show_open_failed_notice(dialogs, parented, path, reason);
  });
}

}  // namespace tessary::chrome::shell
