// Preferences, the export form, About and the reflection: the dispatcher's requests that open, step or close them.

#include <type_traits>
#include <variant>

#include "chrome/dialog_panels/about.h"
#include "chrome/dialog_panels/export_form.h"
#include "chrome/dialog_panels/prefs.h"
#include "chrome/dialog_panels/reflection.h"
#include "chrome/shell/app.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/closing.h"
#include "chrome/shell/dialog_panels.h"
#include "chrome/shell/menu_bar.h"
#include "chrome/shell/panel_requests.h"
#include "neuro/frame.h"
#include "neuro/neuro.h"
#include "theme/theme.h"

namespace tessary::chrome::shell {

namespace {

neuro::SessionReflection session_reflection(App& app) {
  // Words typed since the last pause are not counted yet (the count waits
  // for the next turn after a pause, and the loop may have slept since): the
  // verdict counts them now.
  if (app.editor && app.neuro.words_dirty) neuro::refresh_words(app.neuro, app.editor->word_count());
  const std::uint64_t set_aside = app.chronicle ? app.chronicle->new_lost().size() : 0;
  const std::uint64_t recovered = app.chronicle ? app.chronicle->recovered() : 0;
  return neuro::build_reflection(app.neuro, set_aside, recovered);
}

bool has_reflection(const neuro::SessionReflection& reflection) {
  return reflection.kind != static_cast<std::uint32_t>(neuro::ReflectionKind::None);
}

void show_preferences(App& app) {
  if (!app.window || !app.render_sender || !app.panel_hosts) return;
  dialog_panels::open_preferences(*app.panel_hosts, theme::list_themes(), *app.render_sender, [&app] {
    if (app.window) menu_bar_set_colors(app);
  });
}

void show_reflection_on_request(App& app) {
  if (!app.window || !app.panel_hosts) return;
  const neuro::SessionReflection reflection = session_reflection(app);
  if (has_reflection(reflection)) {
    dialog_panels::show_session_reflection(*app.panel_hosts, reflection);
  } else {
    dialog_panels::open_reflection_panel(*app.panel_hosts, dialog_panels::nothing_to_reflect_texts(i18n::ui_text()));
  }
}

}  // namespace

bool execute_dialog_request(App& app, EventLoop&, const app_actions::ShellRequest& request) {
  return std::visit(
      [&app](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, app_actions::ShowPreferences>) {
          show_preferences(app);
          return true;
        } else if constexpr (std::is_same_v<R, app_actions::ShowExportManuscript>) {
          if (app.window && app.panel_hosts) dialog_panels::open_export_dialog(*app.panel_hosts, app.document_path.file_path());
          return true;
        } else if constexpr (std::is_same_v<R, app_actions::ShowAbout>) {
          if (app.window && app.panel_hosts) dialog_panels::open_about(*app.panel_hosts);
          return true;
        } else if constexpr (std::is_same_v<R, app_actions::ShowReflection>) {
          show_reflection_on_request(app);
          return true;
        } else {
          return false;
        }
      },
      request);
}

ExportFormCalls& export_form_calls() {
  static ExportFormCalls calls;
  return calls;
}

void carry_out_pending_export(App& app, EventLoop&) {
  std::optional<dialog_panels::ExportRequest> request = dialog_panels::take_pending_export();
  if (!request) return;
  exporting::ExportContext context;
  context.dialogs = app.services.dialogs;
  context.parented = app.window != nullptr;
  context.typesetting = app.services.typesetting;
  context.paper = exporting::system_paper();
  // The save dialog and the export's notices block the UI thread; the
  // renderer waits with it.
  const bool paused_here = !app.render_paused;
  if (paused_here) pause_rendering(app);
  const ExportFormCalls& calls = export_form_calls();
  dialog_panels::carry_out_export_request(
      *request, app.document_path.file_path(),
      dialog_panels::ExportCalls{
          .shunn = [&](const std::optional<std::filesystem::path>& document) { calls.shunn(document, context); },
          .manuscript =
              [&](exporting::ExportFormat format, const std::optional<std::filesystem::path>& document) {
                calls.manuscript(format, document, context);
              },
      });
  if (paused_here && app.render_paused) resume_rendering(app);
}

bool end_session_after_reflection(App& app, EventLoop& loop) {
  if (!app.reflection_shown || dialog_panels::REFLECTION_OPEN) return false;
  app.reflection_shown = false;
  end_session(app, loop);
  return true;
}

bool show_reflection_before_end(App& app) {
  if (!app.window || !app.panel_hosts) return false;
  const neuro::SessionReflection reflection = session_reflection(app);
  if (!has_reflection(reflection)) return false;
  // A panel that cannot be shown leaves the flag down: the session then ends
  // on the next turn, as if it had been closed.
  dialog_panels::show_session_reflection(*app.panel_hosts, reflection);
  app.reflection_shown = true;
  return true;
}

void install_dialog_panel_hooks(App& app) {
  app.hooks.export_request = carry_out_pending_export;
  app.hooks.reflection_closed = end_session_after_reflection;
}

}  // namespace tessary::chrome::shell
