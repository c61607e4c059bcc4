#pragma once
// The menu tables' records: entries with their command, label, id and
// accelerator, and the top-level menus of the bar. Labels are views of the
// interface texts, which live as long as the program.

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "actions/action.h"
#include "keymap/binding.h"

namespace tessary::chrome::menu {

// A menu entry's accelerator; the same flags and key as a key binding.
struct KeyChord {
  bool primary = false;
  bool shift = false;
  bool alt = false;
  bool secondary = false;
  keymap::BindingKey key = keymap::BindingKey::character(0);

  friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

struct MenuEntry {
  struct Item {
    actions::Action action;
    std::string_view label;
    // Kebab-case, unique over all tables.
    std::string_view id;
    std::optional<KeyChord> accelerator;
  };
  struct Submenu {
    std::string_view title;
    std::vector<MenuEntry> entries;
  };
  struct Separator {};

  std::variant<Item, Submenu, Separator> value;
};

// Declaration order; the kind picks how the bar assembles the menu.
enum class MenuKind : std::uint8_t { FileMenu, EditMenu, FormatMenu, ViewMenu, ManuscriptMenu, HelpMenu };

struct TopLevelMenu {
  std::string_view title;
  std::vector<MenuEntry> entries;
  MenuKind kind;
};

}  // namespace tessary::chrome::menu
