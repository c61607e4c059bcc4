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

}  // namespace tessary::chrome::shell
