/*
 * Sets up the one X desktop that the window tests of a process share, and drives the GTK main loop
 * for them by hand. webview_desktop has to come first, as the owner window and the pumping need
 * GTK initialised on that display. The pumping runs on the calling thread, so callbacks of the
 * loop run inside the waits.
 */
#include "webview_x11/webview_desktop.h"

#include <gdk/gdkx.h>

#include <cstdlib>
#include <memory>
#include <thread>

namespace tessary::testing {

XSession* webview_desktop(std::string& why) {
  // The statics keep the session until exit and remember a failure, so later calls return the same
  // result and reason without another try.
  static std::unique_ptr<XSession> session;
  static std::string failure;
  static bool tried = false;
  if (!tried) {
    tried = true;
    auto started = XSession::start();
    if (!started) {
      failure = started.error();
    } else {
      session = std::move(*started);
      for (const std::string& entry : session->environment()) {
        // Splits at the first equals sign, so "A=b=c" sets A to "b=c". This must happen before GTK
        // starts, which reads the display from the environment.
        const auto equals = entry.find('=');
        if (equals != std::string::npos) setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
      }
      // Has to precede gtk_init_check. The X window ids used below exist only with the X11
      // backend.
      gdk_set_allowed_backends("x11");
      if (gtk_init_check(nullptr, nullptr) == FALSE) {
        failure = "GTK does not start on " + session->display_name();
        session.reset();
      }
    }
  }
  why = failure;
  return session.get();
}

bool pump_until(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  // The condition is tested before the clock, so one that already holds succeeds even with a
  // deadline of zero.
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    // The iteration does not block; the loop sleeps only when nothing was dispatched, which avoids
    // spinning and keeps the deadline in view.
    if (g_main_context_iteration(nullptr, FALSE) == FALSE) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void pump_for(std::chrono::milliseconds duration) {
  const auto until = std::chrono::steady_clock::now() + duration;
  // The condition is the end time itself; the extra second keeps the deadline from coming first.
  pump_until([&] { return std::chrono::steady_clock::now() >= until; }, duration + std::chrono::seconds(1));
}

// The caller ends the window with gtk_widget_destroy, as GTK itself holds the reference to a
// toplevel.
GtkWindow* make_owner_window(XSession& session) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Owner");
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_window_move(GTK_WINDOW(window), 200, 150);
  gtk_widget_show_all(window);
  pump_until([&] {
    GdkWindow* surface = gtk_widget_get_window(window);
    return surface != nullptr && gdk_window_is_viewable(surface) &&
           session.x().geometry(gdk_x11_window_get_xid(surface)).has_value();
  });
  // Let the window manager's frame arrive.
  pump_for(std::chrono::milliseconds(200));
  return GTK_WINDOW(window);
}

}  // namespace tessary::testing

// What the toolkit, WebKit and their libraries keep until exit counts as a
// leak there. The window tests' one suppressions file names them by
// library, never by our own frames; this process reads the same file.
extern "C" const char* __lsan_default_suppressions() {
  // Never freed, so the returned pointer stays valid when the leak check runs at exit.
  static const std::string* const suppressions =
      new std::string(tessary::testing::read_file_bytes(TESSARY_LSAN_SUPPRESSIONS));
  return suppressions->c_str();
}
