#pragma once
// The update check as the shell runs it: a check the writer asks for, and
// the per-turn step that shows a result a check left behind.

namespace tessary::chrome::shell {

struct App;

// Help → Check for Updates: starts a check on its own thread (nothing
// without a starter, as in tests).
void start_manual_update_check(App& app);

// Per-turn step 7: shows a waiting result, with rendering paused while the
// dialog is up; returns when the writer has answered.
void show_pending_update(App& app);

}  // namespace tessary::chrome::shell
