#pragma once
// The crash dialog in a fresh process of the program: the crashing process
// may be in any state and GTK is not thread-safe, so it only starts the
// program again with the crash-dialog argument and waits for it.

#include <string>
#include <string_view>

#include "platform/shell/crash_reporter.h"

namespace tessary::platform {

// The argument that makes the program show the crash dialog and nothing else.
inline constexpr std::string_view CRASH_DIALOG_ARGUMENT = "--crash-dialog";

class ProcessCrashReporter final : public CrashReporter {
 public:
  // Starts /proc/self/exe --crash-dialog <message> (no shell) and waits for
  // it to end. Failures are quiet: there is nothing left to tell them to.
  void show_crash_dialog(const std::string& message) override;
};

// True when the command line asks for the crash dialog.
bool is_crash_dialog_mode(int argc, char** argv);

// The crash-dialog mode: the crash texts in a modal error dialog. Returns the
// process's exit status: 0 once dismissed, 1 without a display.
int run_crash_dialog(int argc, char** argv);

}  // namespace tessary::platform
