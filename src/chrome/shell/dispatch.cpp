#include "chrome/shell/dispatch.h"

#include <variant>

#include "app_actions/apply_action.h"
#include "app_actions/dialogs.h"
#include "chrome/shell/app.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/closing.h"
#include "chrome/shell/event_loop.h"
#include "core/log.h"

namespace tessary::chrome::shell {

namespace {

constexpr std::string_view EVENT_TARGET = "tessary::chrome::shell::event";

using actions::ActionKind;
using app_actions::ShellRequest;

bool pauses_for_dialog(const App& app, const actions::Action& action) {
  return action.kind == ActionKind::SaveAs || action.kind == ActionKind::Open ||
         (action.kind == ActionKind::Save && !app.document_path.is_file());
}

void show_save_failed(App& app, const app_actions::SaveFailed& failure) {
  if (!app.services.dialogs) return;
  pause_rendering(app);
  app_actions::show_save_failed_notice(*app.services.dialogs, app.window != nullptr, failure.path, failure.reason);
  resume_rendering(app);
}

void execute(App& app, EventLoop& loop, const ShellRequest& request) {
  std::visit(
      [&](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, app_actions::SetTitle>) {
          if (app.window) app.window->set_title(r.text);
        } else if constexpr (std::is_same_v<R, app_actions::Close>) {
          request_close(app, loop);
        } else if constexpr (std::is_same_v<R, app_actions::Saved>) {
          save_session_state(app, r.hash);
        } else if constexpr (std::is_same_v<R, app_actions::ToggleFullscreen>) {
          if (app.window) app.window->set_fullscreen(!app.window->is_fullscreen());
        } else if constexpr (std::is_same_v<R, app_actions::SaveFailed>) {
          show_save_failed(app, r);
        } else {
          // Panels, menus, finding and opening documents answer these once
          // they exist.
          log::get(EVENT_TARGET)->debug("request {} not handled yet", request.index());
        }
      },
      request);
}

void follow_up(App& app, app_actions::ActionEffect effect) {
  if (effect == app_actions::ActionEffect::TextChanged) {
    app.neuro.words_dirty = true;
    app.outline_stale = true;
    relayout_pending_edit(app);
    return;
  }
  if (app.editor) send_selection(app);
}

}  // namespace

bool dispatch_action(App& app, const actions::Action& action, EventLoop& loop) {
  bool paused_here = false;
  if (pauses_for_dialog(app, action) && !app.render_paused) {
    pause_rendering(app);
    paused_here = true;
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
  for (const ShellRequest& request : outcome.requests) {
    execute(app, loop, request);
    if (loop.exiting()) break;
  }
  if (loop.exiting()) return outcome.effect == app_actions::ActionEffect::TextChanged;
  follow_up(app, outcome.effect);
  return outcome.effect == app_actions::ActionEffect::TextChanged;
}

}  // namespace tessary::chrome::shell
