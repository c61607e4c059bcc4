/*
 * Runs the UI loop on GLib's default main context. wait blocks for one iteration, until some
 * source is ready or the flow's deadline comes, and drain then dispatches what is pending and
 * hands the collected events to the caller. The events pass through one queue, which create_window
 * also gives to the window code and from which main_toplevel reads. init_gtk comes first: without
 * a display there is no monitor to report and create_window returns an error.
 */
#include "platform/linux/gtk_window_system.h"

#include <chrono>

#include "platform/linux/gtk_event_queue.h"
#include "platform/linux/gtk_main_window.h"

namespace tessary::platform {

namespace {

// A source that does nothing but become ready at the loop's deadline, so one
// blocking iteration of the main context returns then at the latest.
gboolean deadline_reached(GSource* /*source*/, GSourceFunc /*callback*/, gpointer /*data*/) { return G_SOURCE_REMOVE; }

// With no prepare and no check function, the source becomes ready by its ready time alone.
GSourceFuncs DEADLINE_FUNCS = {nullptr, nullptr, deadline_reached, nullptr, nullptr, nullptr};

// steady_clock and GLib's monotonic time both read CLOCK_MONOTONIC.
gint64 monotonic_microseconds(SteadyInstant instant) {
  return std::chrono::duration_cast<std::chrono::microseconds>(instant.time_since_epoch()).count();
}

// GDK gives logical units: 1920 x 1080 at scale 2 becomes 3840 x 2160 physical px.
PhysicalRect scaled(const GdkRectangle& rect, int scale) {
  return {rect.x * scale, rect.y * scale, rect.width * scale, rect.height * scale};
}

}  // namespace

void wake_main_loop() { g_main_context_wakeup(g_main_context_default()); }

bool init_gtk(int& argc, char**& argv) {
  gdk_set_allowed_backends("x11");
  g_set_prgname("tessary");
  return gtk_init_check(&argc, &argv) != FALSE;
}

GtkWindowSystem::GtkWindowSystem() : queue_(std::make_shared<GtkEventQueue>()) {}

GtkWindowSystem::~GtkWindowSystem() = default;

std::optional<MonitorInfo> GtkWindowSystem::primary_monitor() const {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // X11 may name no primary monitor, so the one at the origin stands in.
  if (monitor == nullptr) monitor = gdk_display_get_monitor_at_point(display, 0, 0);
  if (monitor == nullptr) return std::nullopt;
  GdkRectangle geometry{};
  gdk_monitor_get_geometry(monitor, &geometry);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  return MonitorInfo{scaled(geometry, scale), static_cast<double>(scale)};
}

std::expected<std::unique_ptr<MainWindow>, std::string> GtkWindowSystem::create_window(
    const WindowAttributes& attributes) {
  if (gdk_display_get_default() == nullptr) return std::unexpected("no display to open a window on");
  return GtkMainWindow::create(attributes, queue_);
}

void GtkWindowSystem::drain(std::vector<WindowEvent>& events) {
  GMainContext* context = g_main_context_default();
  while (g_main_context_iteration(context, FALSE) != FALSE) {
  }
  events = std::move(queue_->events);
  queue_->events.clear();
}

void GtkWindowSystem::wait(const ControlFlow& flow) {
  // Blocking with events still queued would hold them back until something else woke the loop.
  if (!queue_->events.empty()) return;
  GMainContext* context = g_main_context_default();
  if (!flow.wait_until) {
    g_main_context_iteration(context, TRUE);
    return;
  }
  const gint64 ready_time = monotonic_microseconds(*flow.wait_until);
  if (ready_time <= g_get_monotonic_time()) return;
  GSource* deadline = g_source_new(&DEADLINE_FUNCS, sizeof(GSource));
  g_source_set_ready_time(deadline, ready_time);
  g_source_attach(deadline, context);
  g_main_context_iteration(context, TRUE);
  // Another source may have ended the iteration early; a deadline left attached would wake a later
  // wait for nothing.
  g_source_destroy(deadline);
  g_source_unref(deadline);
}

GtkWindow* GtkWindowSystem::main_toplevel() const { return queue_->toplevel; }

}  // namespace tessary::platform
