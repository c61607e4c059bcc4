#pragma once
// The default key bindings: the menus' accelerators (so a shortcut shown in
// a menu is the key that runs it), then the fixed editing and navigation
// keys, which therefore win over a menu accelerator of the same keys.

#include <vector>

#include "chrome/menu/menu_entry.h"
#include "keymap/binding.h"

namespace tessary::chrome::menu {

// Appends one binding (no context) per item with an accelerator, in table
// order, descending into submenus where they stand.
void collect_menu_bindings(const std::vector<MenuEntry>& entries, std::vector<keymap::KeyBinding>& out);

// The menu bindings of the bar's menus in bar order, then the fixed ones.
std::vector<keymap::KeyBinding> default_key_bindings();

}  // namespace tessary::chrome::menu
