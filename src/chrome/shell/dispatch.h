#pragma once
// The one entry through which every action runs on the UI thread: key
// bindings, menus, panels and the shell's own follow-ups. It hands the action
// to the application-level handler, carries out what the handler asks of the
// shell, and brings the renderer and the layout up to date.

#include "actions/action.h"

namespace tessary::chrome::shell {

struct App;
class EventLoop;

// True when the document's text changed.
bool dispatch_action(App& app, const actions::Action& action, EventLoop& loop);

// The reduced twin for callers that run without the event loop (the
// spelling menu): only the window title is carried out of the handler's
// requests, and the document is laid out again after an edit.
void dispatch_action_no_loop(App& app, const actions::Action& action);

}  // namespace tessary::chrome::shell
