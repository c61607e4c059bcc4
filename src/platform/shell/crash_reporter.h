#pragma once
// Shows the crash dialog. GTK is not thread-safe and a crashing process may
// be in any state, so the dialog belongs to a fresh process of the program.

#include <string>

namespace tessary::platform {

class CrashReporter {
 public:
  virtual ~CrashReporter() = default;
  // Shows the fixed crash texts and returns once the writer dismissed them.
  virtual void show_crash_dialog(const std::string& message) = 0;
};

}  // namespace tessary::platform
