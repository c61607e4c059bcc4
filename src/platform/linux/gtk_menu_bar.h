#pragma once
// The menu bar on GTK: a GtkMenuBar whose items carry no mnemonics and show
// their shortcut without owning it (no accelerator group: the keys stay with
// the key bindings), and whose "activate" only queues the item's id.

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/shell/menu_bar.h"

namespace tessary::platform {

// The GTK theme names that ask for the desktop's own colours.
bool is_high_contrast_theme(std::string_view theme_name);

// The stylesheet of the bar and its menus in these colours.
std::string menu_bar_css(const MenuBarColors& colors);

class GtkMenuBarWidget final : public MenuBar {
 public:
  GtkMenuBarWidget();
  ~GtkMenuBarWidget() override;
  GtkMenuBarWidget(const GtkMenuBarWidget&) = delete;
  GtkMenuBarWidget& operator=(const GtkMenuBarWidget&) = delete;

  std::string append_submenu(std::string_view parent, std::string_view title) override;
  std::string append_item(std::string_view parent, std::string_view label, bool enabled,
                          const std::optional<MenuAccelerator>& accelerator) override;
  std::string append_separator(std::string_view parent) override;
  void remove(std::string_view id) override;
  void set_enabled(std::string_view id, bool enabled) override;
  void set_colors(const std::optional<MenuBarColors>& colors) override;
  void set_menu_loop_handlers(std::function<void()> opened, std::function<void()> closed) override;

  GtkWidget* widget() const { return bar_; }
  // The stylesheet in use; none with the desktop's colours.
  bool custom_colors_applied() const { return applied_; }

  struct Handlers;

 private:
  struct Node {
    GtkWidget* item = nullptr;
    // The menu a submenu item opens.
    GtkWidget* menu = nullptr;
  };

  GtkMenuShell* shell_of(std::string_view parent) const;
  std::string add(std::string_view parent, Node node);
  void update_provider();
  void begin_loop();
  void end_loop();

  GtkWidget* bar_ = nullptr;
  GtkCssProvider* provider_ = nullptr;
  gulong theme_handler_ = 0;
  std::unordered_map<std::string, Node> nodes_;
  std::optional<MenuBarColors> colors_;
  bool applied_ = false;
  std::function<void()> opened_;
  std::function<void()> closed_;
  bool loop_open_ = false;
  unsigned next_id_ = 0;
};

}  // namespace tessary::platform
