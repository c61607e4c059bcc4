#pragma once
// The popup menu over the text on GTK. GTK shows a popup only for the event
// that triggered it, and the shell opens its menu outside GTK's event
// dispatch (on a later turn, once suggestions are there), so the window
// keeps a copy of the last right-button press on the drawing area and hands
// it over as the trigger.

#include <gtk/gtk.h>

#include <optional>

#include "platform/shell/menu_bar.h"

namespace tessary::platform {

class GtkPopupMenu final : public PopupMenu {
 public:
  explicit GtkPopupMenu(GtkWidget* area) : area_(area) {}
  ~GtkPopupMenu() override;
  GtkPopupMenu(const GtkPopupMenu&) = delete;
  GtkPopupMenu& operator=(const GtkPopupMenu&) = delete;

  // Keeps a copy of a right-button press as the next menu's trigger.
  void keep_trigger(const GdkEventButton* press);

  // Runs a nested main loop while the menu is up; its handlers only record
  // the choice, so the application's state is never re-entered. Without a
  // kept press, or when the menu did not appear, none at once.
  std::optional<std::size_t> show(std::span<const PopupMenuItem> items) override;

 private:
  GtkWidget* area_;
  GdkEvent* trigger_ = nullptr;
};

}  // namespace tessary::platform
