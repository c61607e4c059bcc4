#pragma once
// Writing history as the shell drives it: the service started with the
// window, every edit of the open document marked, the worker's replies
// applied once per turn and an automatic snapshot sent when due, a direct
// snapshot after each structural move, the last one at close, and the
// worker stopped at the end of the session.

#include <chrono>
#include <optional>

#include "core/clock.h"

namespace tessary::chrome::shell {

struct App;

// Starts the service when the application has a way to (none in tests
// that do not ask for it).
void start_history(App& app);
// The open document's text changed now.
void note_history_edit(App& app);
// Step 19 of the turn: replies applied, then the automatic snapshot when
// the rule holds for a document of a manuscript.
void history_step(App& app);
// The snapshot wake-up: only for a document of a manuscript, while the
// service may take a snapshot and one is still to come.
std::optional<std::chrono::steady_clock::duration> history_wakeup(const App& app, SteadyInstant now);
// A snapshot of the open manuscript document right now, bypassing the rule.
void request_history_snapshot(App& app);
// The closing snapshot of a manuscript document, waiting at most 300 ms.
void snapshot_before_close(App& app);
// The end of the session: the set-aside and recovered counts logged (when
// either is not 0) first, the worker stopped last.
void log_history_counts(const App& app);
void stop_history(App& app);

}  // namespace tessary::chrome::shell
