#pragma once
// The fixed menu tables, one per menu, labelled in the interface language.
// Each is built on its first use (safely from any thread) and never changes.

#include <vector>

#include "chrome/menu/menu_entry.h"

namespace tessary::chrome::menu {

// The six top-level menus in bar order: File, Edit, View, Format,
// Manuscript, Help.
const std::vector<TopLevelMenu>& menu_bar_items();

const std::vector<MenuEntry>& menu_file_items();
// The File menu's Export submenu.
const std::vector<MenuEntry>& menu_export_items();
const std::vector<MenuEntry>& menu_edit_items();
const std::vector<MenuEntry>& menu_view_items();
const std::vector<MenuEntry>& menu_format_items();
// The Manuscript menu.
const std::vector<MenuEntry>& menu_panels_items();
const std::vector<MenuEntry>& menu_help_items();

}  // namespace tessary::chrome::menu
