// Start-up of the program: the process-wide values, the crash hook, the
// window system, the render thread (whose GPU bring-up overlaps the rest of
// start-up), the application state and its event loop.
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <openssl/crypto.h>

#include "chrome/shell/panic.h"
#include "chrome/shell/render_handle.h"
#include "chrome/shell/startup.h"
#include "config/config_dir.h"
#include "core/log.h"
#include "platform/linux/crash_reporter.h"
#include "platform/linux/enchant_checker.h"
#include "platform/linux/gl_device_setup.h"
#include "platform/linux/gtk_clipboard.h"
#include "platform/linux/gtk_dialogs.h"
#include "platform/linux/typst_engine.h"
#include "platform/linux/gtk_window_system.h"
#include "render_thread/render_thread.h"
#include "settings/settings.h"
#include "settings/settings_globals.h"
#include "theme/theme.h"
#include "update/pending.h"

namespace {

// The process-wide values are published here, on the UI thread, before the
// render thread and the workers start, in this order:
//   1. logging, so that everything after it may log (a settings file kept
//      aside, a user theme skipped);
//   2. the settings globals (text size, scene detection), from one read of
//      settings.toml;
//   3. the current theme, named by that same read (user themes are looked up
//      in the configuration folder).
// Other threads only read them afterwards. A read before this point gets the
// built-in defaults and never reads the disk, so an early reader is wrong at
// worst, never slow.
void publish_process_globals() {
  tessary::log::init();
  const std::optional<std::filesystem::path>& config_folder = *tessary::config::CONFIG_DIR;
  const tessary::settings::Settings settings =
      config_folder ? tessary::settings::load_settings(*config_folder) : tessary::settings::Settings{};
  tessary::settings::publish_globals(settings);
  tessary::theme::publish_current_theme(settings.active_theme, config_folder);
}

std::optional<std::string> x_display_name() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return std::nullopt;
  return std::string(name);
}

}  // namespace

int main(int argc, char** argv) {
  const auto started_at = std::chrono::steady_clock::now();
  // Before anything initialises OpenSSL: its exit handler would free its
  // state under an update check still in a TLS handshake on its detached
  // thread.
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
  using namespace tessary;
  if (platform::is_crash_dialog_mode(argc, argv)) {
    log::init();
    return platform::run_crash_dialog(argc, argv);
  }
  publish_process_globals();
  platform::ProcessCrashReporter crash_reporter;
  chrome::shell::install_panic_hook(&crash_reporter);

  std::vector<std::string_view> arguments(argv, argv + argc);
  const chrome::shell::StartupOptions options = chrome::shell::parse_command_line(arguments);

  // The automatic update check runs while the window comes up; its result
  // waits for the loop's first turns.
  update::spawn_update_check(false, platform::wake_main_loop);

  if (!platform::init_gtk(argc, argv)) chrome::shell::fatal("failed to create event loop");
  // The GPU comes up on its own thread while the window and the document
  // are made.
  auto render = std::make_unique<chrome::shell::ThreadRenderHandle>(
      render_thread::RenderThread::start(gpu::gl_device_setup(x_display_name()), true));

  platform::GtkWindowSystem windows;
  platform::GtkDialogs dialogs([&windows] { return windows.main_toplevel(); });
  platform::SystemClipboard clipboard;
  platform::TypstEngine typesetting;
  chrome::shell::AppServices services{
      .windows = &windows,
      .dialogs = &dialogs,
      .crash = &crash_reporter,
      .clipboard = &clipboard,
      .typesetting = &typesetting,
      .spell_checker_factory = [] { return platform::make_spell_checker(); },
      .start_update_check = [](bool manual) { update::spawn_update_check(manual, platform::wake_main_loop); }};
  std::unique_ptr<chrome::shell::App> app = chrome::shell::build_app(options, services);
  app->started_at = started_at;
  chrome::shell::run(std::move(app), std::move(render));
  clipboard.store_at_exit();
  return 0;
}
