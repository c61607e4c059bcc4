#pragma once
// What happens when the program fails beyond repair, on any thread: the
// failure is logged as a panic and the writer sees the crash dialog, once,
// however many threads fail. The hook never touches the application state.

#include <atomic>
#include <exception>
#include <string>
#include <string_view>

#include "platform/shell/crash_reporter.h"

namespace tessary::chrome::shell {

// Logs each failure and shows the crash dialog for the first.
class PanicReporter {
 public:
  explicit PanicReporter(platform::CrashReporter* reporter = nullptr) : reporter_(reporter) {}
  void set_reporter(platform::CrashReporter* reporter) { reporter_.store(reporter); }
  // Logs "panic: " and the message (target `tessary`) and shows the crash
  // dialog unless one was shown already.
  void report(std::string_view message);

 private:
  std::atomic<platform::CrashReporter*> reporter_;
  std::atomic<bool> shown_{false};
};

// Sets who shows the crash dialog and installs the terminate handler, which
// reports the exception in flight and then runs the handler it replaced.
void install_panic_hook(platform::CrashReporter* reporter);

// The message of a failure's payload: the text of a standard exception or of
// a thrown string, empty for anything else.
std::string panic_message(std::exception_ptr payload);

// The process's reporter, which the terminate handler and fatal use.
PanicReporter& process_panic_reporter();

// Reports through the process's reporter.
void on_panic(std::string_view message);

// Reports a failure that cannot be recovered and ends the process.
[[noreturn]] void fatal(std::string_view message);

}  // namespace tessary::chrome::shell
