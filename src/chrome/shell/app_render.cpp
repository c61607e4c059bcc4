#include "chrome/shell/app_render.h"

#include <array>
#include <chrono>

#include "app_actions/dialogs.h"
#include "chrome/shell/app.h"
#include "chrome/shell/history.h"
#include "chrome/shell/layout_state.h"
#include "chrome/shell/render_commands.h"
#include "chrome/shell/tutorial.h"
#include "chrome/shell/spelling.h"
#include "neuro/pause_context.h"

namespace tessary::chrome::shell {

namespace {

const RenderSender* sender_of(const App& app) { return app.render_sender ? &*app.render_sender : nullptr; }

}  // namespace

// When the window is painted whole again after a modal dialog closed.
constexpr std::array<std::chrono::milliseconds, 2> AFTER_DIALOG_REPAINTS{std::chrono::milliseconds(200),
                                                                        std::chrono::milliseconds(1000)};

void send_render_command(App& app, render_thread::RenderCommand command) {
  shell::send_render_command(sender_of(app), std::move(command));
}

void send_selection(App& app) {
  if (!app.editor) return;
  send_render_command(app, render_thread::SetSelection{app.editor->selection()});
}

void pause_rendering(App& app) { shell::pause_rendering(app.render_paused, sender_of(app)); }

void resume_rendering(App& app) {
  if (!app.render_paused) return;
  // A modal pause that ends while the window is minimised leaves the render
  // thread paused; the window's return resumes it.
  if (app.occluded) {
    app.render_paused = false;
    return;
  }
  shell::resume_rendering(app.render_paused, sender_of(app));
  const SteadyInstant now = app.now();
  app.repaints_due = {now + AFTER_DIALOG_REPAINTS[0], now + AFTER_DIALOG_REPAINTS[1]};
}

void repaint_when_due(App& app) {
  if (app.repaints_due.empty() || app.render_paused) return;
  const SteadyInstant now = app.now();
  const std::size_t before = app.repaints_due.size();
  std::erase_if(app.repaints_due, [&](SteadyInstant due) { return due <= now; });
  if (app.repaints_due.size() != before) send_render_command(app, render_thread::Repaint{});
}

void show_notice_paused(App& app, const std::function<void(platform::Dialogs&, bool parented)>& show) {
  if (!app.services.dialogs) return;
  pause_rendering(app);
  show(*app.services.dialogs, app.window != nullptr);
  resume_rendering(app);
}

LayoutViewport layout_viewport_of(const App& app) {
  return layout_viewport(app.inner_size[0], app.inner_size[1], app.sidebar_open, app.window.get(),
                         app.scroll_offset_cell.get());
}

text_layout::LayoutView relayout_for_viewport(const App& app) {
  const LayoutViewport viewport = layout_viewport_of(app);
  // Until the render thread has laid out a document that replaced another,
  // the layout it shares is the old text's: a caret motion or a click
  // measured against it would land anywhere in the new one. No layout then.
  if (app.render_layout_stale && !app.layout.params()) {
    const bool current =
        app.render_feedback && app.editor &&
        app.render_feedback->read([&](const render_thread::FeedbackValues& values) {
          return values.laid_out != nullptr && values.laid_out->text == app.editor->text();
        });
    if (!current) return {nullptr, 0.0f, viewport.height};
  }
  return layout_view_for(app.layout, viewport, app.render_feedback.get(), app.scroll_offset_cell.get());
}

void relayout_pending_edit(App& app, bool text_changed) {
  if (!app.editor) return;
  const editor::EditHint hint = take_edit_hint(*app.editor);
  const BreakMarker marker = take_break_marker(*app.editor);
  // One taken hint serves both: the layout and the spell checker learn of
  // the same edit.
  if (text_changed) note_spelling_edit(app, hint);
  if (!app.render_sender) return;
  const LayoutViewport viewport = layout_viewport_of(app);
  // The render thread laid the first document out; its layout is taken over
  // rather than shaping the whole text a second time.
  if (!app.layout.params()) app.layout.adopt_from_feedback(app.render_feedback.get(), *app.editor, viewport);
  relayout(app.layout, sender_of(app), *app.editor, viewport, hint, marker);
}

void record_keystroke(App& app) {
  if (!app.editor) return;
  const SteadyInstant now = app.now();
  app.last_key_time = now;
  {
    const Rope text = app.editor->text();
    neuro::on_keystroke(app.neuro, now, neuro::TextBeforeCaret(text, app.editor->selection().head));
  }
  app.neuro.words_dirty = true;
  note_history_edit(app);
  note_tutorial_text_changed(app);
  relayout_pending_edit(app);
  app.outline_stale = true;
  update_window_title(app);
}

void relayout_after_edit(App& app) {
  if (!app.editor) return;
  note_history_edit(app);
  relayout_pending_edit(app);
  send_selection(app);
}

void update_window_title(App& app) {
  if (!app.editor || !app.window) return;
  app.window->set_title(app_actions::format_window_title(app.document_path.file_path(), app.editor->is_modified()));
}

}  // namespace tessary::chrome::shell
