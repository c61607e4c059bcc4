/*
 * Starts GTK for the tests and drives it from inside the process, so that input reaches a window
 * without focus. gtk_ready must have succeeded before the other helpers are used, as they need a
 * display. Key events are built by hand and dispatched synchronously, so their effects can be
 * drained as soon as send_key returns. Work on a window that opens later is left to a polling
 * timer, which owns its title and action until it is removed.
 */
#include "gtk_test_support.h"

#include <cstdlib>
#include <memory>

#include "platform/linux/gtk_key_translation.h"
#include "platform/linux/gtk_window_system.h"

namespace tessary::platform::testing {

bool gtk_ready() {
  // Computed at the first call and then kept, so a failed start is not tried again. The variables
  // must be set before GTK starts; the 0 leaves a value already in the environment alone.
  static const bool ready = [] {
    // No accessibility bus, settings daemon or virtual file systems: the
    // tests talk to the X server and nothing else.
    ::setenv("NO_AT_BRIDGE", "1", 0);
    ::setenv("GSETTINGS_BACKEND", "memory", 0);
    ::setenv("GIO_USE_VFS", "local", 0);
    int argc = 0;
    char** argv = nullptr;
    return init_gtk(argc, argv);
  }();
  return ready;
}

void send_key(GdkWindow* window, unsigned keyval, unsigned state, bool pressed, unsigned key_of) {
  GdkDisplay* display = gdk_window_get_display(window);
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  guint16 keycode = 0;
  guint8 group = 0;
  // Looks up the physical key for the symbol and takes the first entry. Giving key_of as 8 with
  // keyval asterisk yields the 8 key on any layout that has one. Without an entry, keycode and
  // group stay 0.
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), key_of != 0 ? key_of : keyval, &keys,
                                        &count) != FALSE &&
      count > 0) {
    keycode = static_cast<guint16>(keys[0].keycode);
    group = static_cast<guint8>(keys[0].group);
  }
  g_free(keys);
  GdkEvent* event = gdk_event_new(pressed ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
  // The extra reference is given up again by gdk_event_free.
  event->key.window = GDK_WINDOW(g_object_ref(window));
  event->key.time = GDK_CURRENT_TIME;
  event->key.keyval = keyval;
  event->key.state = state;
  event->key.hardware_keycode = keycode;
  event->key.group = group;
  event->key.is_modifier = is_modifier_keyval(keyval) ? 1 : 0;
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

namespace {

struct Watch {
  std::string title;
  std::function<void(GtkWindow*)> action;
};

gboolean look_for_window(gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  GList* toplevels = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* item = toplevels; item != nullptr && found == nullptr; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    const gchar* title = gtk_window_get_title(window);
    // The title can be null, and a window may exist before it is shown, so both are checked first.
    if (title != nullptr && watch->title == title && gtk_widget_get_mapped(GTK_WIDGET(window)) != FALSE) {
      found = window;
    }
  }
  g_list_free(toplevels);
  // Polls without a time limit; if the window does not come, the timer goes on.
  if (found == nullptr) return G_SOURCE_CONTINUE;
  // Runs once, because the source is removed right after. The watch is still alive during the call
  // and is deleted by free_watch when the source goes.
  watch->action(found);
  return G_SOURCE_REMOVE;
}

void free_watch(gpointer data) { delete static_cast<Watch*>(data); }

}  // namespace

void when_window_appears(const std::string& title, std::function<void(GtkWindow*)> action) {
  // GLib owns the watch from here and frees it through free_watch however the source ends.
  g_timeout_add_full(G_PRIORITY_DEFAULT, 20, look_for_window, new Watch{title, std::move(action)}, free_watch);
}

}  // namespace tessary::platform::testing

// Caches that GLib, fontconfig and GTK keep for the life of the process
// count as leaks at exit. They are the libraries' own, matched by library
// name; the program's code is never suppressed.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libgtk-3.so\n"
         "leak:libgdk-3.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libpangoft2-1.0.so\n"
         "leak:libdbus-1.so\n";
}
