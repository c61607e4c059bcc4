#pragma once
// The window system on GTK 3 over X11. Everything here runs on the thread that
// called init_gtk (the UI thread).

#include <gtk/gtk.h>

#include <memory>

#include "platform/shell/window_shell.h"

namespace tessary::platform {

struct GtkEventQueue;

// Chooses the X11 backend and the program's name (the window class), then
// starts GTK. The program calls it first; false when no display could be
// opened.
bool init_gtk(int& argc, char**& argv);

// Wakes the UI thread's loop from a wait, from any thread; the next turn then
// runs. Safe at any time, also before GTK starts and while the process exits.
void wake_main_loop();

class GtkWindowSystem final : public WindowSystem {
 public:
  GtkWindowSystem();
  ~GtkWindowSystem() override;
  GtkWindowSystem(const GtkWindowSystem&) = delete;
  GtkWindowSystem& operator=(const GtkWindowSystem&) = delete;

  std::optional<MonitorInfo> primary_monitor() const override;
  std::expected<std::unique_ptr<MainWindow>, std::string> create_window(const WindowAttributes& attributes) override;
  void drain(std::vector<WindowEvent>& events) override;
  void wait(const ControlFlow& flow) override;

  // The main window's toplevel while one exists, else null: the parent of
  // the dialogs.
  GtkWindow* main_toplevel() const;

 private:
  std::shared_ptr<GtkEventQueue> queue_;
};

}  // namespace tessary::platform
