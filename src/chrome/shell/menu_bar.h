#pragma once
// The main window's menu bar: built from the menu tables once the window is
// set up, its Open Recent and manuscript parts refilled as files change,
// chosen items run through the dispatcher, and rendering paused while one of
// its menus is open.

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/shell/menu_bar.h"

namespace tessary::chrome::shell {

struct App;
class EventLoop;

// The most files Open Recent lists.
inline constexpr std::size_t RECENT_MENU_FILES = 5;

// Fills the bar from the menu tables, hands it the theme's colours and the
// menu-loop handlers, and fills Open Recent. Quick Open and Import start
// disabled. Called once, when the window is set up.
void assemble_menu_bar(App& app, platform::MenuBar& bar);

// Open Recent again: the newest recent files other than the open one.
void rebuild_recent_menu(App& app);

// The Manuscript menu's documents: a separator and one item per document
// when a manuscript with documents is open; Quick Open and Import enabled
// exactly while a manuscript is open.
void rebuild_file_menu_section(App& app, const std::optional<std::vector<std::filesystem::path>>& documents);

// Runs the queued menu choices in the order chosen; ids the bar does not
// know are ignored.
void run_menu_events(App& app, EventLoop& loop);

// The colours of the current theme for the bar (after a theme change).
void menu_bar_set_colors(App& app);

// A menu of the bar opened or the last one closed (the bar's handlers).
void menu_loop_opened(App& app);
void menu_loop_closed(App& app);
// The turn after a menu closed: the text area's inactive state again.
void react_to_menu_loop_end(App& app);

}  // namespace tessary::chrome::shell
