/*
 * Builds a GTK menu bar out of nodes named by string ids, queues the id of an activated item and
 * styles the bar with its own stylesheet. Callers append under a parent's id and get a new id
 * back, so a submenu has to exist before its children. A map from id to widgets serves later
 * lookups. Colour changes and theme changes both end in one function that attaches or detaches the
 * stylesheet. A top-level menu being shown starts a menu loop and the bar's "deactivate" ends it,
 * with the owner's callbacks told of both.
 */
#include "platform/linux/gtk_menu_bar.h"

#include <fmt/format.h>

#include "platform/shell/menu_events.h"

namespace tessary::platform {

namespace {

// The style classes that scope the stylesheet to this bar and its menus.
constexpr const char* BAR_CLASS = "tessary-menu-bar";
constexpr const char* MENU_CLASS = "tessary-menu";
// The label of an item's shortcut, and the room before it.
constexpr const char* SHORTCUT_CLASS = "shortcut";
constexpr int SHORTCUT_GAP = 32;

// The lowest byte is red, so the bytes are taken from the bottom up: 0x00332211 gives "#112233".
// The top byte is ignored.
std::string css_colour(std::uint32_t bgr) {
  return fmt::format("#{:02x}{:02x}{:02x}", bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

std::string current_gtk_theme() {
  // GTK_THEME wins over the setting when GTK picks its theme ("Name" or
  // "Name:variant").
  if (const gchar* forced = g_getenv("GTK_THEME"); forced != nullptr && *forced != '\0') return forced;
  // g_object_get hands over a newly allocated copy of the string, which is why it is freed once
  // the std::string has its own.
  gchar* name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-theme-name", &name, nullptr);
  std::string theme = name != nullptr ? name : "";
  g_free(name);
  return theme;
}

}  // namespace

// A prefix test, so that variants match too: "HighContrastInverse" and "HighContrast:dark" both
// count. It is case-sensitive.
bool is_high_contrast_theme(std::string_view theme_name) { return theme_name.starts_with("HighContrast"); }

std::string menu_bar_css(const MenuBarColors& colors) {
  const std::string background = css_colour(colors.background);
  const std::string hot_background = css_colour(colors.hot_background);
  const std::string text = css_colour(colors.text);
  const std::string hot_text = css_colour(colors.hot_text);
  const std::string disabled_text = css_colour(colors.disabled_text);
  // Doubled braces come out as single ones in the CSS. The hover and disabled rules have equal
  // specificity, so the later one wins: the disabled rules must stay below the hover rules, or a
  // greyed item would light up under the pointer. Labels get rules of their own because a theme
  // may colour them directly, which would beat a colour inherited from the item.
  return fmt::format(
      "menubar.{0}, menu.{1}, .{1} {{ background-color: {2}; background-image: none; border-color: {2}; "
      "box-shadow: none; }}\n"
      ".{0} menuitem, .{1} menuitem {{ background-color: {2}; background-image: none; box-shadow: none; color: {3}; }}\n"
      ".{0} menuitem label, .{1} menuitem label, .{1} menuitem accelerator {{ color: {3}; }}\n"
      ".{0} menuitem:hover, .{1} menuitem:hover {{ background-color: {4}; color: {5}; }}\n"
      ".{0} menuitem:hover label, .{1} menuitem:hover label, .{1} menuitem:hover accelerator {{ color: {5}; }}\n"
      ".{0} menuitem:disabled, .{1} menuitem:disabled {{ background-color: {2}; color: {6}; }}\n"
      ".{0} menuitem:disabled label, .{1} menuitem:disabled label, .{1} menuitem:disabled accelerator "
      "{{ color: {6}; }}\n"
      ".{1} separator {{ background-color: {6}; }}\n",
      BAR_CLASS, MENU_CLASS, background, text, hot_background, hot_text, disabled_text);
}

struct GtkMenuBarWidget::Handlers {
  // The id is a heap string owned by the signal's closure. free_id deletes it when GLib drops the
  // closure, so the string lives as long as the connection does.
  static void activate(GtkMenuItem* /*item*/, gpointer id) { push_menu_event(*static_cast<std::string*>(id)); }
  static void free_id(gpointer id, GClosure* /*closure*/) { delete static_cast<std::string*>(id); }
  static void menu_shown(GtkWidget* /*menu*/, gpointer self) { static_cast<GtkMenuBarWidget*>(self)->begin_loop(); }
  static void deactivate(GtkMenuShell* /*shell*/, gpointer self) { static_cast<GtkMenuBarWidget*>(self)->end_loop(); }
  static void theme_changed(GObject* /*settings*/, GParamSpec* /*spec*/, gpointer self) {
    static_cast<GtkMenuBarWidget*>(self)->update_provider();
  }
};

GtkMenuBarWidget::GtkMenuBarWidget() {
  bar_ = gtk_menu_bar_new();
  // Turns the floating reference into one this object owns, so the bar stays valid even if its
  // container lets it go first. The destructor gives it back.
  g_object_ref_sink(bar_);
  gtk_style_context_add_class(gtk_widget_get_style_context(bar_), BAR_CLASS);
  g_signal_connect(bar_, "deactivate", G_CALLBACK(Handlers::deactivate), this);
  provider_ = gtk_css_provider_new();
  theme_handler_ = g_signal_connect(gtk_settings_get_default(), "notify::gtk-theme-name",
                                    G_CALLBACK(Handlers::theme_changed), this);
  gtk_widget_show(bar_);
}

GtkMenuBarWidget::~GtkMenuBarWidget() {
  // The settings object belongs to GTK and outlives this bar; a handler left connected would be
  // called with a dangling pointer.
  if (theme_handler_ != 0) g_signal_handler_disconnect(gtk_settings_get_default(), theme_handler_);
  if (applied_) {
    // The screen holds its own reference to an attached provider, so the unref below would not
    // take the styles away by itself.
    gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider_));
  }
  g_object_unref(provider_);
  for (auto& [id, node] : nodes_) {
    // The handlers go before the widgets are destroyed, so no "show" or "deactivate" raised on the
    // way down can reach a half-destroyed object.
    if (node.menu != nullptr) g_signal_handlers_disconnect_by_data(node.menu, this);
  }
  g_signal_handlers_disconnect_by_data(bar_, this);
  gtk_widget_destroy(bar_);
  g_object_unref(bar_);
}

// Gives null for an unknown id and for a node that has no menu, such as a plain item or a
// separator.
GtkMenuShell* GtkMenuBarWidget::shell_of(std::string_view parent) const {
  if (parent == BAR) return GTK_MENU_SHELL(bar_);
  const auto found = nodes_.find(std::string(parent));
  if (found == nodes_.end() || found->second.menu == nullptr) return nullptr;
  return GTK_MENU_SHELL(found->second.menu);
}

std::string GtkMenuBarWidget::add(std::string_view parent, Node node) {
  // The counter is raised before use, so the first id is "menu-node-1". Removing a node does not
  // lower it, which keeps an old id from naming a newer node.
  std::string id = fmt::format("menu-node-{}", ++next_id_);
  if (GtkMenuShell* shell = shell_of(parent); shell != nullptr) {
    // The shell takes over the item's floating reference. The map keeps plain pointers and owns
    // nothing.
    gtk_menu_shell_append(shell, node.item);
  }
  gtk_widget_show(node.item);
  nodes_.emplace(id, node);
  return id;
}

std::string GtkMenuBarWidget::append_submenu(std::string_view parent, std::string_view title) {
  Node node;
  node.item = gtk_menu_item_new_with_label(std::string(title).c_str());
  node.menu = gtk_menu_new();
  gtk_style_context_add_class(gtk_widget_get_style_context(node.menu), MENU_CLASS);
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(node.item), node.menu);
  // Only menus directly on the bar report being shown: a nested one opens from a menu that is
  // already up, inside a running loop.
  if (parent == BAR) g_signal_connect(node.menu, "show", G_CALLBACK(Handlers::menu_shown), this);
  return add(parent, node);
}

std::string GtkMenuBarWidget::append_item(std::string_view parent, std::string_view label, bool enabled,
                                          const std::optional<MenuAccelerator>& accelerator) {
  Node node;
  // With a label, not a mnemonic: a file named "my_novel.md" keeps its
  // underscore.
  node.item = gtk_menu_item_new_with_label(std::string(label).c_str());
  if (accelerator) {
    // The shortcut in the words the program uses everywhere ("Ctrl+Shift+8",
    // "Ctrl+Enter"): an accel label would write "Shift+Ctrl+8" and
    // "Ctrl+Return". Nothing owns the keys: they reach the window.
    GtkWidget* title = gtk_bin_get_child(GTK_BIN(node.item));
    // The item holds the sole reference to its label, so removing the label without this extra one
    // would free it before it could be packed into the row.
    g_object_ref(title);
    gtk_container_remove(GTK_CONTAINER(node.item), title);
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_hexpand(title, TRUE);
    gtk_box_pack_start(GTK_BOX(row), title, TRUE, TRUE, 0);
    g_object_unref(title);
    GtkWidget* shortcut = gtk_label_new(menu_accelerator_text(*accelerator).c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(shortcut), SHORTCUT_CLASS);
    gtk_style_context_add_class(gtk_widget_get_style_context(shortcut), GTK_STYLE_CLASS_DIM_LABEL);
    gtk_widget_set_margin_start(shortcut, SHORTCUT_GAP);
    gtk_box_pack_end(GTK_BOX(row), shortcut, FALSE, FALSE, 0);
    // The row and its labels have to be shown here, because add shows the item itself and not what
    // it contains.
    gtk_widget_show_all(row);
    gtk_container_add(GTK_CONTAINER(node.item), row);
  }
  gtk_widget_set_sensitive(node.item, enabled ? TRUE : FALSE);
  std::string id = add(parent, node);
  // Connected after add, since the id the closure carries is made there.
  g_signal_connect_data(node.item, "activate", G_CALLBACK(Handlers::activate), new std::string(id),
                        Handlers::free_id, GConnectFlags{});
  return id;
}

std::string GtkMenuBarWidget::append_separator(std::string_view parent) {
  return add(parent, Node{gtk_separator_menu_item_new(), nullptr});
}

void GtkMenuBarWidget::remove(std::string_view id) {
  const auto found = nodes_.find(std::string(id));
  if (found == nodes_.end()) return;
  if (found->second.menu != nullptr) g_signal_handlers_disconnect_by_data(found->second.menu, this);
  // Destroying the item also takes it out of its shell and drops its "activate" closure, which
  // frees the id string.
  gtk_widget_destroy(found->second.item);
  nodes_.erase(found);
}

void GtkMenuBarWidget::set_enabled(std::string_view id, bool enabled) {
  if (const auto found = nodes_.find(std::string(id)); found != nodes_.end()) {
    gtk_widget_set_sensitive(found->second.item, enabled ? TRUE : FALSE);
  }
}

void GtkMenuBarWidget::set_colors(const std::optional<MenuBarColors>& colors) {
  colors_ = colors;
  // Loaded even while a high-contrast theme keeps the provider off the screen, so a later theme
  // change only has to attach it. If it is attached already, loading restyles the widgets in
  // place.
  if (colors_) gtk_css_provider_load_from_data(provider_, menu_bar_css(*colors_).c_str(), -1, nullptr);
  update_provider();
}

// One provider for the bar and its menus; none while the GTK theme is a
// high-contrast one, which the writer chose to be read.
void GtkMenuBarWidget::update_provider() {
  // Compared with applied_, so the provider is added or removed only on a change. With colours
  // set, going from "Adwaita" to "HighContrast" removes it, and going back adds it again without a
  // reload.
  const bool wanted = colors_.has_value() && !is_high_contrast_theme(current_gtk_theme());
  GdkScreen* screen = gdk_screen_get_default();
  if (wanted && !applied_) {
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider_),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  } else if (!wanted && applied_) {
    gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider_));
  }
  applied_ = wanted;
}

void GtkMenuBarWidget::set_menu_loop_handlers(std::function<void()> opened, std::function<void()> closed) {
  opened_ = std::move(opened);
  closed_ = std::move(closed);
}

void GtkMenuBarWidget::begin_loop() {
  // Sliding along the bar from one open menu to the next shows another menu within the same loop;
  // the owner hears of the first one only.
  if (loop_open_) return;
  loop_open_ = true;
  if (opened_) opened_();
}

void GtkMenuBarWidget::end_loop() {
  if (!loop_open_) return;
  loop_open_ = false;
  // GTK's grab has consumed the click that closed the menu (this comes on
  // its release); only a left button still held over this window here
  // belongs to that click.
  GtkWidget* toplevel = gtk_widget_get_toplevel(bar_);
  // For a widget outside a window, gtk_widget_get_toplevel returns the topmost ancestor, which may
  // be the bar itself, hence the test before its GdkWindow is used.
  GdkWindow* own = gtk_widget_is_toplevel(toplevel) ? gtk_widget_get_window(toplevel) : nullptr;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (own != nullptr && pointer != nullptr) {
    GdkModifierType mask{};
    gdk_device_get_state(pointer, own, nullptr, &mask);
    // Null when the pointer is over another program's window.
    GdkWindow* under = gdk_device_get_window_at_position(pointer, nullptr, nullptr);
    // The window under the pointer may be a child, such as a drawing area with its own window, so
    // its toplevel is compared. Another toplevel of this program does not match.
    if ((mask & GDK_BUTTON1_MASK) != 0 && under != nullptr && gdk_window_get_toplevel(under) == own) {
      // Set before closed_ runs, so the flag is already in place for whatever the callback does.
      SWALLOW_MENU_CLICK.store(true);
    }
  }
  if (closed_) closed_();
}

}  // namespace tessary::platform
