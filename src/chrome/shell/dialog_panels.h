#pragma once
// Preferences, the export form, About and the session reflection as the
// shell drives them: the requests that open them, the export form's request
// carried out on the turn after it was confirmed, and the reflection that
// may stand between a close and the end of the session.

#include <optional>

#include "export/commands.h"

namespace tessary::chrome::shell {

struct App;
class EventLoop;

// Fills the turn's steps of these panels (the export request, the end after
// the reflection). Called once at set-up.
void install_dialog_panel_hooks(App& app);

// Step 13.2: the export form's request, when one waits.
void carry_out_pending_export(App& app, EventLoop& loop);

// Step 6: a close showed the reflection and the panel has gone: the session
// ends. True when it did.
bool end_session_after_reflection(App& app, EventLoop& loop);

// On the closing road, once the work is safe: shows the session's
// reflection when one is due and the window can show panels, and marks the
// session to end when it closes. False when the session should end now.
bool show_reflection_before_end(App& app);

// How the export form's exports reach the export commands; tests record
// the calls instead.
struct ExportFormCalls {
  std::function<void(const std::optional<std::filesystem::path>&, exporting::ExportContext&)> shunn =
      exporting::export_shunn_manuscript;
  std::function<void(exporting::ExportFormat, const std::optional<std::filesystem::path>&, exporting::ExportContext&)>
      manuscript = exporting::export_manuscript;
};
ExportFormCalls& export_form_calls();

}  // namespace tessary::chrome::shell
