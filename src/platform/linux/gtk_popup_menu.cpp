#include "platform/linux/gtk_popup_menu.h"

#include <string>

namespace tessary::platform {

namespace {

struct MenuRun {
  GMainLoop* loop = nullptr;
  std::optional<std::size_t> chosen;
};

constexpr const char* INDEX_KEY = "tessary-popup-index";

void on_activate(GtkMenuItem* item, gpointer data) {
  auto* run = static_cast<MenuRun*>(data);
  run->chosen = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(item), INDEX_KEY));
}

// GTK deactivates the menu before it activates the chosen item, within the
// same event: the loop ends after both have run.
void on_deactivate(GtkMenuShell* /*menu*/, gpointer data) { g_main_loop_quit(static_cast<MenuRun*>(data)->loop); }

}  // namespace

GtkPopupMenu::~GtkPopupMenu() {
  if (trigger_ != nullptr) gdk_event_free(trigger_);
}

void GtkPopupMenu::keep_trigger(const GdkEventButton* press) {
  if (trigger_ != nullptr) gdk_event_free(trigger_);
  trigger_ = gdk_event_copy(reinterpret_cast<const GdkEvent*>(press));
}

std::optional<std::size_t> GtkPopupMenu::show(std::span<const PopupMenuItem> items) {
  if (trigger_ == nullptr || items.empty()) return std::nullopt;
  MenuRun run;
  GtkWidget* menu = gtk_menu_new();
  g_object_ref_sink(menu);
  gtk_menu_attach_to_widget(GTK_MENU(menu), area_, nullptr);
  for (std::size_t index = 0; index < items.size(); ++index) {
    const PopupMenuItem& item = items[index];
    GtkWidget* widget =
        item.separator ? gtk_separator_menu_item_new() : gtk_menu_item_new_with_label(item.text.c_str());
    if (!item.separator) {
      gtk_widget_set_sensitive(widget, item.enabled ? TRUE : FALSE);
      g_object_set_data(G_OBJECT(widget), INDEX_KEY, GSIZE_TO_POINTER(index));
      g_signal_connect(widget, "activate", G_CALLBACK(on_activate), &run);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
  }
  gtk_widget_show_all(menu);
  run.loop = g_main_loop_new(nullptr, FALSE);
  g_signal_connect(menu, "deactivate", G_CALLBACK(on_deactivate), &run);
  gtk_menu_popup_at_pointer(GTK_MENU(menu), trigger_);
  // A menu that could not take the pointer never shows; waiting for it
  // would hang the program.
  if (gtk_widget_get_visible(menu)) g_main_loop_run(run.loop);
  g_signal_handlers_disconnect_by_data(menu, &run);
  gtk_widget_destroy(menu);
  g_object_unref(menu);
  g_main_loop_unref(run.loop);
  return run.chosen;
}

}  // namespace tessary::platform
