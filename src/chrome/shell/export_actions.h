#pragma once
// The export actions of the File menu: the open document through the
// export commands, with rendering paused while their dialogs are up.

#include "actions/action.h"

namespace tessary::chrome::shell {

struct App;

// Runs an export action and answers true; any other action is left alone
// (false).
bool run_export_action(App& app, const actions::Action& action);

}  // namespace tessary::chrome::shell
