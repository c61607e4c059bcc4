#pragma once
// A private desktop (Xvfb and openbox) for the whole test process, with GTK
// started on it, an owner window like the program's main window, and the
// loop pumped by hand while a test waits.

#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <string>

#include "app_x11/x_session.h"

namespace tessary::testing {

// Starts the desktop and GTK once; none when either cannot start (the
// reason in `why`).
XSession* webview_desktop(std::string& why);

// Runs the GTK loop until `condition` holds; false at the deadline.
bool pump_until(const std::function<bool()>& condition, std::chrono::milliseconds deadline = WAIT_DEADLINE);
// Runs the GTK loop for a while.
void pump_for(std::chrono::milliseconds duration);

// A mapped toplevel standing in for the main window.
GtkWindow* make_owner_window(XSession& session);

}  // namespace tessary::testing
