#pragma once
// What the shell keeps of the main window's menu bar: the bar, the map from
// an item's id to its action, and the parts that change while the program
// runs (Open Recent and the manuscript's documents).

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "actions/action.h"
#include "platform/shell/menu_bar.h"

namespace tessary::chrome::shell {

struct MenuState {
  // The window's bar; absent before set-up and for a window without one.
  platform::MenuBar* bar = nullptr;
  // Every item the shell made, by the id the bar gave it.
  std::unordered_map<std::string, actions::Action> menu_actions;
  // The items of the menu tables with their actions, in the order made.
  std::vector<std::pair<std::string, actions::Action>> menu_items;
  std::optional<std::string> recent_menu;
  std::vector<std::string> recent_items;
  std::optional<std::string> manuscript_menu;
  std::optional<std::string> manuscript_separator;
  std::vector<std::string> manuscript_items;
  std::optional<std::string> quick_open_menu_item;
  std::optional<std::string> import_menu_item;
};

}  // namespace tessary::chrome::shell
