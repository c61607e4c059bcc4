#pragma once
// The action handler: runs one action against the open document. Editing
// commands and motions go to the editor of the current mode; the file
// commands (save, open, new document, the mode switch, the recent files,
// exports) do their file and session work here; everything that needs the window, the panels
// or the event loop comes back as requests for the shell, in order, always
// ending with the window title as it stands after the action.

#include <optional>

#include "actions/action.h"
#include "app_actions/document_path.h"
#include "app_actions/shell_request.h"
#include "core/clock.h"
#include "editor/shared/clipboard_provider.h"
#include "editor/target.h"
#include "platform/shell/dialogs.h"
#include "session/session.h"
#include "text_layout/pointer/pointer.h"

namespace tessary::app_actions {

// Everything is borrowed for the call. `last_key_time` becomes the clock's
// now whenever the text changed (a replaced document included). Save of an
// untitled document, Save As and Open ask through `dialogs` and block until
// answered; pausing the renderer around that is the caller's task. `session`
// is changed in memory by the mode switch (the file's mode) and written by
// Clear Recent Files.
ActionResult apply_action(const actions::Action& action, editor::Editor& editor, editor::ClipboardProvider& clipboard,
                          const text_layout::LayoutView& view, DocumentPath& document_path,
                          std::optional<SteadyInstant>& last_key_time, session::SessionState& session,
                          platform::Dialogs& dialogs, const Clock& clock);

}  // namespace tessary::app_actions
