/*
 * Takes the program from its arguments to the end of its event loop. The parsed options go into
 * build_app, which assembles the state without opening a window, and run then takes ownership of
 * that state, attaches the render thread and blocks in the loop. The loop's callbacks are
 * forwarded to the shell's free functions, all working on the same App.
 */
#include "chrome/shell/startup.h"

#include <filesystem>
#include <system_error>

#include "chrome/menu/default_bindings.h"
#include "chrome/shell/event_loop.h"
#include "chrome/shell/per_turn.h"
#include "chrome/shell/resume.h"
#include "chrome/shell/update_step.h"
#include "chrome/shell/window_events.h"
#include "config/config_dir.h"
#include "keymap/user_bindings.h"

namespace tessary::chrome::shell {

namespace {

bool is_markdown_file(const std::filesystem::path& path) {
  // With an error code the status query reports failure instead of throwing; an unreadable or
  // missing path simply does not count.
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(status)) return false;
  // Compared byte for byte: "MD" or "Md" is not Markdown here.
  return path.extension().string() == ".md";
}

// Holds only a reference, so the App must outlive the loop that uses this handler.
class AppHandler final : public LoopHandler {
 public:
  explicit AppHandler(App& app) : app_(app) {}
  // The shell:: prefix is needed: inside the class the plain name finds the member function, not
  // the free one.
  void resumed(EventLoop& loop) override { shell::resumed(app_, loop); }
  void window_event(EventLoop& loop, const platform::WindowEvent& event) override {
    shell::window_event(app_, loop, event);
  }
  void about_to_wait(EventLoop& loop) override { shell::about_to_wait(app_, loop); }

 private:
  App& app_;
};

}  // namespace

StartupOptions parse_command_line(std::span<const std::string_view> arguments) {
  StartupOptions options;
  for (std::string_view argument : arguments) {
    if (argument == "--demo") options.demo_requested = true;
    if (argument == "--tutorial") options.tutorial_requested = true;
  }
  // Argument 0 is the program. The first argument without a dash decides alone: for "app --demo
  // a.txt b.md" the search stops at a.txt, which is not Markdown, and cli_path stays empty.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (!argument.empty() && argument.front() == '-') continue;
    const std::filesystem::path candidate{std::string(argument)};
    if (!argument.empty() && is_markdown_file(candidate)) options.cli_path = candidate;
    break;
  }
  return options;
}

std::unique_ptr<App> build_app(const StartupOptions& options, const AppServices& services) {
  auto app = std::make_unique<App>();
  app->services = services;
  app->bindings = menu::default_key_bindings();
  if (std::optional<std::vector<keymap::KeyBinding>> user = keymap::load_user_bindings()) {
    // The user's bindings go behind the defaults, which all stay in the list.
    app->bindings.insert(app->bindings.end(), std::make_move_iterator(user->begin()),
                         std::make_move_iterator(user->end()));
  }
  app->active_contexts.insert("Editor");
  app->neuro_store = std::make_unique<neuro::NeuroFileStore>(*config::CONFIG_DIR);
  // The store is created first because the state is built from it.
  app->neuro = neuro::create_neuro_state(*services.clock, *app->neuro_store);
  app->session = session::load_session();
  app->cli_path = options.cli_path;
  app->demo_requested = options.demo_requested;
  app->tutorial_requested = options.tutorial_requested;
  app->hooks.update_result = show_pending_update;
  return app;
}

void run(std::unique_ptr<App> app, std::unique_ptr<RenderHandle> render) {
  app->render_thread = std::move(render);
  AppHandler handler(*app);
  run_event_loop(*app->services.windows, handler);
  // Joins the render thread once its Shutdown is through; the GL surface
  // must go before the window does.
  if (app->render_thread) app->render_thread->stop_and_join();
  app.reset();
}

}  // namespace tessary::chrome::shell
