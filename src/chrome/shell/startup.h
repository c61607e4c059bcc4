#pragma once
// From process start to the running event loop: the command line, the
// application state with everything that needs no window, and the loop.

#include <memory>
#include <span>
#include <string_view>

#include "chrome/shell/app.h"

namespace tessary::chrome::shell {

// "--demo" and "--tutorial" anywhere; the first argument after the program
// that is empty or does not begin with "-" is the only document candidate,
// taken when it exists and its extension is exactly "md".
StartupOptions parse_command_line(std::span<const std::string_view> arguments);

// The state `run` hands to the loop: bindings, contexts, rhythm, session
// and the UI thread's layout; no window, no editor, no render thread yet.
std::unique_ptr<App> build_app(const StartupOptions& options, const AppServices& services);

// Runs the event loop with the app until the writing session ends. The
// render thread, started early by the caller, is attached at the first
// resume.
void run(std::unique_ptr<App> app, std::unique_ptr<RenderHandle> render);

}  // namespace tessary::chrome::shell
