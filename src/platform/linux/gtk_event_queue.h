#pragma once
// What the GTK handlers of the main window share with the window system: the
// queue they append to, and the toplevel that dialogs are made transient for.
// Handlers only append; the application takes the records in drain().

#include <gtk/gtk.h>

#include <vector>

#include "platform/shell/window_events.h"

namespace tessary::platform {

struct GtkEventQueue {
  std::vector<WindowEvent> events;
  // The main window's toplevel while it exists.
  GtkWindow* toplevel = nullptr;
};

}  // namespace tessary::platform
