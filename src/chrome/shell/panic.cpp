/*
 * Turns a failure on any thread into one log line and at most one crash dialog. Uncaught
 * exceptions come in through the terminate handler and explicit failures through fatal; both meet
 * in the process-wide reporter, whose atomics let threads report at the same time.
 */
#include "chrome/shell/panic.h"

#include <atomic>
#include <cstdlib>

#include "core/log.h"

namespace tessary::chrome::shell {

namespace {

std::terminate_handler previous_handler = nullptr;

[[noreturn]] void on_terminate() {
  on_panic(panic_message(std::current_exception()));
  // The replaced handler may return or be missing, so abort still ends the process.
  if (previous_handler) previous_handler();
  std::abort();
}

}  // namespace

PanicReporter& process_panic_reporter() {
  static PanicReporter reporter;
  return reporter;
}

void PanicReporter::report(std::string_view message) {
  log::get("tessary")->error("panic: {}", message);
  // The exchange returns the old value, so of several threads failing together just one goes on to
  // the dialog.
  if (shown_.exchange(true)) return;
  if (platform::CrashReporter* reporter = reporter_.load()) reporter->show_crash_dialog(std::string(message));
}

void install_panic_hook(platform::CrashReporter* reporter) {
  process_panic_reporter().set_reporter(reporter);
  std::terminate_handler replaced = std::set_terminate(on_terminate);
  // On a second install the replaced handler is on_terminate itself; storing that would make it
  // call itself without end.
  if (replaced != on_terminate) previous_handler = replaced;
}

std::string panic_message(std::exception_ptr payload) {
  // Terminate can run with no exception in flight, and rethrowing a null pointer is undefined.
  if (!payload) return {};
  try {
    std::rethrow_exception(payload);
  } catch (const std::exception& error) {
    return error.what();
  } catch (const std::string& text) {
    return text;
  } catch (const char* text) {
    return text ? std::string(text) : std::string();
  } catch (...) {
    return {};
  }
}

void on_panic(std::string_view message) { process_panic_reporter().report(message); }

void fatal(std::string_view message) {
  on_panic(message);
  // Other threads may still run: leave without running destructors under
  // their feet.
  spdlog::shutdown();
  std::_Exit(1);
}

}  // namespace tessary::chrome::shell
