#pragma once
// The windows that float over the main window without a frame: the
// tutorial's pill, which never takes the focus, and the panels' overlays,
// which may. Both are transient for the main window, destroyed with it and
// kept off the taskbar and the pager.

#include <gtk/gtk.h>

#include <span>

#include "platform/shell/panel_window.h"

namespace tessary::platform {

enum class PopupKind {
  // A GTK popup (override-redirect): never focused, placed exactly.
  NeverFocused,
  // A toplevel without decorations that the window manager may focus.
  Focusable,
};

GtkWidget* create_popup_window(GtkWindow* owner, PopupKind kind, const char* title);

// Sets the window's output and input shape to the given rows, in logical px;
// no rows remove the shape.
void set_window_shape(GtkWidget* window, std::span<const ShapeSpan> rows);

}  // namespace tessary::platform
