#pragma once
// The requests of the handler rows that open, step or close a panel. Each
// family of panels answers its own requests; a function gives false for a
// request that is not its own, and the dispatcher asks the next.

#include "app_actions/apply_action.h"

namespace tessary::chrome::shell {

struct App;
class EventLoop;

// Quick open, recover and the find bar.
bool execute_popup_request(App& app, EventLoop& loop, const app_actions::ShellRequest& request);

// The sidebar: its goals pane and structure outline.
bool execute_sidebar_request(App& app, EventLoop& loop, const app_actions::ShellRequest& request);

// Preferences, the export form, About and the session reflection.
bool execute_dialog_request(App& app, EventLoop& loop, const app_actions::ShellRequest& request);

}  // namespace tessary::chrome::shell
