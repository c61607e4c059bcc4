#pragma once
// The main window's native menu bar as the shell sees it: menus, items and
// separators named by unique string ids the bar gives them, the shortcut text
// beside an item, and the bar's colours. Choosing an item only queues its id
// (menu_events.h); the shell reads the queue on its next turn.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessary::platform {

// The shortcut shown beside an item. It is text only: the keys themselves
// reach the window and its key bindings.
struct MenuAccelerator {
  enum class Key : std::uint8_t { Character, Enter, F11 };
  Key key = Key::Character;
  // For Key::Character: 'a' to 'z', '0' to '9', ',', '-' or '.'.
  char character = 0;
  bool control = false;
  bool shift = false;
  bool alt = false;
  bool super = false;

  friend bool operator==(const MenuAccelerator&, const MenuAccelerator&) = default;
};

// The shortcut as the writer reads it beside the item: "Ctrl+Shift+8",
// "Ctrl+Enter", "Ctrl+S".
inline std::string menu_accelerator_text(const MenuAccelerator& accelerator) {
  std::string text;
  if (accelerator.control) text += "Ctrl+";
  if (accelerator.shift) text += "Shift+";
  if (accelerator.alt) text += "Alt+";
  if (accelerator.super) text += "Super+";
  switch (accelerator.key) {
    case MenuAccelerator::Key::Enter:
      return text + "Enter";
    case MenuAccelerator::Key::F11:
      return text + "F11";
    case MenuAccelerator::Key::Character:
      break;
  }
  const char c = accelerator.character;
  return text + (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
}

// Five colours as 0x00BBGGRR values.
struct MenuBarColors {
  // The bar and its items, normal and disabled.
  std::uint32_t background = 0;
  // An item under the pointer or opened.
  std::uint32_t hot_background = 0;
  std::uint32_t text = 0;
  std::uint32_t hot_text = 0;
  std::uint32_t disabled_text = 0;

  friend bool operator==(const MenuBarColors&, const MenuBarColors&) = default;
};

class MenuBar {
 public:
  // The id of the bar itself, as a parent.
  static constexpr std::string_view BAR = "";

  virtual ~MenuBar() = default;

  // Each gives the new node's id, unique for the bar's lifetime. A parent is
  // the bar or a submenu.
  virtual std::string append_submenu(std::string_view parent, std::string_view title) = 0;
  virtual std::string append_item(std::string_view parent, std::string_view label, bool enabled,
                                  const std::optional<MenuAccelerator>& accelerator) = 0;
  virtual std::string append_separator(std::string_view parent) = 0;
  // An unknown id is ignored.
  virtual void remove(std::string_view id) = 0;
  virtual void set_enabled(std::string_view id, bool enabled) = 0;
  // None: the desktop's own colours.
  virtual void set_colors(const std::optional<MenuBarColors>& colors) = 0;
  // `opened` runs when a menu of the bar opens, `closed` when the last one
  // has closed; both on the UI thread, at that moment.
  virtual void set_menu_loop_handlers(std::function<void()> opened, std::function<void()> closed) = 0;
};

// One line of a popup menu: an item with its text, greyed when not enabled,
// or a separator.
struct PopupMenuItem {
  std::string text;
  bool enabled = true;
  bool separator = false;

  friend bool operator==(const PopupMenuItem&, const PopupMenuItem&) = default;
};

// A menu shown at the pointer over the text, on the UI thread, until the
// writer chooses an item or dismisses it.
class PopupMenu {
 public:
  virtual ~PopupMenu() = default;
  // The index of the chosen item, or none when the menu was dismissed or
  // could not be shown.
  virtual std::optional<std::size_t> show(std::span<const PopupMenuItem> items) = 0;
};

}  // namespace tessary::platform
