#pragma once
// The web panels as the shell holds them: the panel system over the main
// window and the hosts, made once the window is up, and a view warmed in the
// background so that the first panel the writer opens appears quickly.

namespace tessary::chrome::shell {

struct App;

// Makes the panel system and the hosts; nothing where the window system has
// no web views.
void setup_panels(App& app);

// Step 22, once the loop is about to sleep with nothing pending: warms a
// hidden view when none is warm (at start-up after the first frame, and
// again after its web process ended). Warming starts a web process and
// returns; the page loads while the loop sleeps.
void prewarm_panels_when_idle(App& app, bool wakeup_pending);

}  // namespace tessary::chrome::shell
