/*
 * Builds the frameless windows and cuts them to an outline made of pixel rows. The window comes
 * back neither sized nor shown, which is left to the caller.
 */
#include "platform/linux/gtk_popup_window.h"

namespace tessary::platform {

GtkWidget* create_popup_window(GtkWindow* owner, PopupKind kind, const char* title) {
  GtkWidget* window = gtk_window_new(kind == PopupKind::NeverFocused ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
  if (window == nullptr) return nullptr;
  GtkWindow* gtk_window = GTK_WINDOW(window);
  if (title != nullptr) gtk_window_set_title(gtk_window, title);
  if (owner != nullptr) gtk_window_set_transient_for(gtk_window, owner);
  gtk_window_set_destroy_with_parent(gtk_window, TRUE);
  gtk_window_set_skip_taskbar_hint(gtk_window, TRUE);
  gtk_window_set_skip_pager_hint(gtk_window, TRUE);
  if (kind == PopupKind::NeverFocused) {
    gtk_window_set_accept_focus(gtk_window, FALSE);
    gtk_window_set_focus_on_map(gtk_window, FALSE);
    gtk_window_set_type_hint(gtk_window, GDK_WINDOW_TYPE_HINT_TOOLTIP);
  } else {
    gtk_window_set_decorated(gtk_window, FALSE);
    gtk_window_set_type_hint(gtk_window, GDK_WINDOW_TYPE_HINT_UTILITY);
  }
  return window;
}

void set_window_shape(GtkWidget* window, std::span<const ShapeSpan> rows) {
  // A null region removes the shape, whereas an empty region would leave nothing visible or
  // clickable.
  if (rows.empty()) {
    gtk_widget_shape_combine_region(window, nullptr);
    gtk_widget_input_shape_combine_region(window, nullptr);
    return;
  }
  cairo_region_t* region = cairo_region_create();
  for (const ShapeSpan& row : rows) {
    // `end` is exclusive: a row from 3 to 7 gives a rectangle 4 px wide. An empty or reversed row
    // is skipped, as its width would be zero or negative.
    if (row.end <= row.begin) continue;
    const cairo_rectangle_int_t rectangle{row.begin, row.y, row.end - row.begin, 1};
    cairo_region_union_rectangle(region, &rectangle);
  }
  gtk_widget_shape_combine_region(window, region);
  // The same region limits input, so clicks outside the outline reach the window below.
  gtk_widget_input_shape_combine_region(window, region);
  cairo_region_destroy(region);
}

}  // namespace tessary::platform
