#pragma once
// The window system as the application sees it: one main window, the
// monitors, and an event source the application's own loop drains and waits
// on. One Linux implementation (GTK on X11) and fakes for tests.

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "platform/shell/menu_bar.h"
#include "platform/shell/panel_window.h"
#include "platform/shell/physical_rect.h"
#include "platform/shell/tutorial_pill.h"
#include "platform/shell/window_events.h"

namespace tessary::platform {


struct MonitorInfo {
  // The monitor's rectangle in physical px and its scale (DPI / 96).
  PhysicalRect bounds;
  double scale = 1;
};

struct WindowAttributes {
  std::string title;
  // Logical px.
  std::uint32_t width = 800;
  std::uint32_t height = 600;
  std::optional<std::int32_t> x;
  std::optional<std::int32_t> y;
  std::uint32_t min_width = 600;
  std::uint32_t min_height = 400;
};

class MainWindow {
 public:
  virtual ~MainWindow() = default;

  virtual void set_title(std::string_view title) = 0;
  virtual double scale_factor() const = 0;
  // The drawing area's size in physical px.
  virtual std::array<std::uint32_t, 2> inner_size() const = 0;
  // The outer frame's rectangle in physical px, when the window system says.
  virtual std::optional<PhysicalRect> outer_rect() const = 0;
  // The work area of the monitor nearest to the window, physical px.
  virtual std::optional<PhysicalRect> nearest_work_area() const = 0;
  virtual void request_inner_size(std::uint32_t width, std::uint32_t height) = 0;
  virtual void set_outer_position(std::int32_t x, std::int32_t y) = 0;

  // What the renderer draws on (an X window id), made native and realised.
  virtual unsigned long native_surface() = 0;
  virtual void show_and_focus() = 0;
  virtual bool is_minimized() const = 0;
  // Still the active window of the window system.
  virtual bool is_active() const = 0;
  virtual bool is_fullscreen() const = 0;
  virtual void set_fullscreen(bool fullscreen) = 0;
  // Called at once, on the UI thread, whenever part of the drawing area must
  // be painted again, also while a modal dialog runs its own loop (where
  // queued events wait until it closes). Without a handler such a request
  // arrives as a RedrawRequested event.
  virtual void set_expose_handler(std::function<void()> handler) { (void)handler; }
  // The menu bar above the drawing area, owned by the window; none for a
  // window without one.
  virtual MenuBar* menu_bar() { return nullptr; }
  // Creates and shows the tutorial's pill over this window with its entry
  // animation; none where the window system has no such window.
  virtual std::unique_ptr<TutorialPill> create_tutorial_pill(const PillTexts& texts, std::shared_ptr<PillFlags> flags) {
    (void)texts;
    (void)flags;
    return nullptr;
  }
  // The popup menu over the text; none where the window system has none.
  virtual PopupMenu* popup_menu() { return nullptr; }
  // The maker of the panels' windows over this window; none where the
  // window system has no web views.
  virtual std::unique_ptr<PanelSystem> create_panel_system(PanelSystemServices services) {
    (void)services;
    return nullptr;
  }
};

// How the loop sleeps after a turn.
struct ControlFlow {
  // None: until the next event.
  std::optional<SteadyInstant> wait_until;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  virtual std::optional<MonitorInfo> primary_monitor() const = 0;
  virtual std::expected<std::unique_ptr<MainWindow>, std::string> create_window(const WindowAttributes& attributes) = 0;

  // Runs what is ready without blocking and hands over the events queued
  // since the last call, in order.
  virtual void drain(std::vector<WindowEvent>& events) = 0;
  // Blocks until an event arrives or the instant comes.
  virtual void wait(const ControlFlow& flow) = 0;
};

}  // namespace tessary::platform
