/*
 * Turns an export action into a file format and exports the open document in it through the
 * application's dialog and typesetting services, holding the renderer paused for the whole call.
 */
#include "chrome/shell/export_actions.h"

#include <optional>

#include "app_actions/export.h"
#include "chrome/shell/app.h"
#include "chrome/shell/app_render.h"

namespace tessary::chrome::shell {
namespace {

using actions::ActionKind;

std::optional<exporting::ExportFormat> export_format_of(ActionKind kind) {
  switch (kind) {
    case ActionKind::ExportWord: return exporting::ExportFormat::Word;
    case ActionKind::ExportHtml: return exporting::ExportFormat::Html;
    case ActionKind::ExportPdf: return exporting::ExportFormat::Pdf;
    default: return std::nullopt;
  }
}

}  // namespace

bool run_export_action(App& app, const actions::Action& action) {
  const std::optional<exporting::ExportFormat> format = export_format_of(action.kind);
  if (!format) return false;
  // An export with no document open is still an export action, so it answers true without
  // exporting anything.
  if (!app.editor) return true;
  exporting::ExportContext context;
  context.dialogs = app.services.dialogs;
  context.parented = app.window != nullptr;
  context.typesetting = app.services.typesetting;
  context.paper = exporting::system_paper();
  // The save dialog, a long typesetting and a failure's notice all block
  // the UI thread; the renderer waits with it.
  const bool paused_here = !app.render_paused;
  if (paused_here) pause_rendering(app);
  app_actions::export_current_document(*app.editor, *format, app.document_path.file_path(), context);
  // Undoes only the pause made above: a caller that had already paused the renderer finds it still
  // paused, and a pause that ended in the meantime is not resumed a second time.
  if (paused_here && app.render_paused) resume_rendering(app);
  return true;
}

}  // namespace tessary::chrome::shell
