// A small GTK program that the window harness is proven on: one window whose
// title follows a file's name and its edited state, a text view holding the
// file, Ctrl+S writing it back, a log line once the window has drawn, exit
// status 0 when closed and 3 on Escape.
//
//   fixture_window <file>

#include <gtk/gtk.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// main fills one FixtureWindow on its stack and passes its address to the signal handlers, which
// share it until gtk_main returns. The first edit sets edited, a successful save clears it, and
// update_title follows each change. Escape and closing the window both end the main loop, and main
// then returns exit_status, which stays 0 unless on_key sets it.
constexpr int ESCAPE_EXIT_STATUS = 3;

struct FixtureWindow {
  std::filesystem::path path;
  GtkWidget* window = nullptr;
  GtkTextBuffer* buffer = nullptr;
  bool edited = false;
  bool settled = false;
  int exit_status = 0;
};

void update_title(FixtureWindow& fixture) {
  // stem() drops the last extension: notes.txt with edits gives "notes — Edited — Fixture".
  std::string title = fixture.path.stem().string() + (fixture.edited ? " — Edited" : "") + " — Fixture";
  gtk_window_set_title(GTK_WINDOW(fixture.window), title.c_str());
}

void save(FixtureWindow& fixture) {
  GtkTextIter start;
  GtkTextIter end;
  gtk_text_buffer_get_bounds(fixture.buffer, &start, &end);
  gchar* text = gtk_text_buffer_get_text(fixture.buffer, &start, &end, FALSE);
  GError* error = nullptr;
  // -1 has the length taken from the terminating NUL. GLib writes a temporary file and renames it
  // over the old one, so a reader polling the path doesn't meet half a save.
  if (g_file_set_contents(fixture.path.c_str(), text, -1, &error)) {
    fixture.edited = false;
    update_title(fixture);
    std::fprintf(stderr, "saved %s\n", fixture.path.c_str());
  } else {
    std::fprintf(stderr, "save failed: %s\n", error->message);
    g_error_free(error);
  }
  g_free(text);
}

gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto& fixture = *static_cast<FixtureWindow*>(data);
  // Shift or Caps Lock turns the key value into S, so both are taken.
  if ((event->state & GDK_CONTROL_MASK) != 0 && (event->keyval == GDK_KEY_s || event->keyval == GDK_KEY_S)) {
    save(fixture);
    return TRUE;
  }
  if (event->keyval == GDK_KEY_Escape) {
    fixture.exit_status = ESCAPE_EXIT_STATUS;
    gtk_main_quit();
    return TRUE;
  }
  // Keys not handled here go on to the text view, so typing still works.
  return FALSE;
}

void on_changed(GtkTextBuffer*, gpointer data) {
  auto& fixture = *static_cast<FixtureWindow*>(data);
  // The signal comes with every edit; only the first since loading or saving changes the title.
  if (fixture.edited) return;
  fixture.edited = true;
  update_title(fixture);
}

gboolean on_drawn(GtkWidget*, cairo_t*, gpointer data) {
  auto& fixture = *static_cast<FixtureWindow*>(data);
  // A window is drawn again on later repaints; the flag keeps the log to one line.
  if (!fixture.settled) {
    fixture.settled = true;
    std::fprintf(stderr, "start-up settled\n");
  }
  return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer) {
  gtk_main_quit();
  // FALSE lets GTK go on to destroy the window.
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  // Gives WM_CLASS, whatever the binary is called.
  g_set_prgname("fixture_window");
  gtk_init(&argc, &argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: fixture_window <file>\n");
    return 2;
  }
  FixtureWindow fixture;
  fixture.path = argv[1];
  gchar* contents = nullptr;
  gsize length = 0;
  // A file that can't be read opens as empty text with length 0; only a save creates it.
  if (!g_file_get_contents(argv[1], &contents, &length, nullptr)) contents = g_strdup("");

  fixture.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(fixture.window), 800, 500);
  GtkWidget* view = gtk_text_view_new();
  // Large dark glyphs on white, so the tests' screenshots see them.
  GtkCssProvider* style = gtk_css_provider_new();
  gtk_css_provider_load_from_data(style, "textview, text { font: 28px monospace; color: #000; background: #fff; }",
                                  -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(style),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(style);
  fixture.buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  // Set before on_changed is connected, so loading doesn't count as an edit.
  gtk_text_buffer_set_text(fixture.buffer, contents, static_cast<gint>(length));
  g_free(contents);
  GtkTextIter start;
  gtk_text_buffer_get_start_iter(fixture.buffer, &start);
  // Typed text then goes before the file's own.
  gtk_text_buffer_place_cursor(fixture.buffer, &start);
  gtk_container_add(GTK_CONTAINER(fixture.window), view);
  update_title(fixture);

  g_signal_connect(fixture.buffer, "changed", G_CALLBACK(on_changed), &fixture);
  g_signal_connect(fixture.window, "key-press-event", G_CALLBACK(on_key), &fixture);
  g_signal_connect_after(view, "draw", G_CALLBACK(on_drawn), &fixture);
  g_signal_connect(fixture.window, "delete-event", G_CALLBACK(on_delete), nullptr);
  gtk_widget_show_all(fixture.window);
  gtk_widget_grab_focus(view);
  gtk_main();
  return fixture.exit_status;
}
