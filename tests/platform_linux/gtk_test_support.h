#pragma once
// Shared by the GTK tests: GTK started once per process, and key events put
// straight into GTK's event handling, so no test depends on which window of
// the shared X server has the focus.

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "platform/shell/window_shell.h"

namespace tessary::platform::testing {

// A small window away from the top-left corner, where the other X tests of
// the shared server put theirs and read their pixels back.
inline WindowAttributes titled(const std::string& title) {
  WindowAttributes attributes;
  attributes.title = title;
  attributes.width = 300;
  attributes.height = 200;
  attributes.min_width = 200;
  attributes.min_height = 150;
  attributes.x = 700;
  attributes.y = 600;
  return attributes;
}

// Starts GTK on the X display; false when there is none.
bool gtk_ready();

// A key press or release on `window` as the X server would report it, with
// the hardware key that types `key_of` (default: `keyval`) on the server's
// keymap.
void send_key(GdkWindow* window, unsigned keyval, unsigned state, bool pressed = true, unsigned key_of = 0);

// Runs `action` on the first toplevel whose title is `title`, once one is
// shown: from a timer, so it runs inside a dialog's nested loop.
void when_window_appears(const std::string& title, std::function<void(GtkWindow*)> action);

}  // namespace tessary::platform::testing
