/*
 * Builds the menu bar from the menu tables and keeps a registry from item id to action, through
 * which queued choices reach the dispatcher. assemble_menu_bar fills a local MenuState and then
 * moves it into the app; the rebuild functions work on that state and do nothing while the bar or
 * their menu is missing. Items for files are taken out and appended anew at each rebuild, in the
 * bar and the registry together. Opening a menu pauses rendering, closing it resumes, and a flag
 * left at closing lets a later call restore the text area's state.
 */
#include "chrome/shell/menu_bar.h"

#include <string>
#include <variant>

#include "chrome/menu/accelerator.h"
#include "chrome/menu/labels.h"
#include "chrome/menu/menu_tables.h"
#include "chrome/shell/app.h"
#include "chrome/shell/dispatch.h"
#include "chrome/shell/app_render.h"
#include "core/log.h"
#include "core/utf8.h"
#include "i18n/ui_text.h"
#include "platform/shell/menu_events.h"
#include "theme/theme.h"

namespace tessary::chrome::shell {

namespace {

using actions::ActionKind;
using menu::MenuEntry;

// Registers an item the shell made; an id made again replaces its action.
void make_menu_item(MenuState& menus, const std::string& id, const actions::Action& action) {
  // Two records with different uses: the map answers which action an id stands for, the list keeps
  // table items in order so that one can be found by its action.
  menus.menu_actions.insert_or_assign(id, action);
  menus.menu_items.emplace_back(id, action);
}

// Returns the id the bar gave, which callers keep when they must enable or disable the item later.
std::string append_menu_item(MenuState& menus, std::string_view parent, const MenuEntry::Item& item) {
  std::optional<platform::MenuAccelerator> accelerator;
  if (item.accelerator) accelerator = menu::accelerator_for(*item.accelerator);
  std::string id = menus.bar->append_item(parent, item.label, true, accelerator);
  make_menu_item(menus, id, item.action);
  return id;
}

void build_submenu(MenuState& menus, std::string_view menu, const std::vector<MenuEntry>& entries) {
  for (const MenuEntry& entry : entries) {
    if (const auto* item = std::get_if<MenuEntry::Item>(&entry.value)) {
      append_menu_item(menus, menu, *item);
    } else if (const auto* submenu = std::get_if<MenuEntry::Submenu>(&entry.value)) {
      const std::string id = menus.bar->append_submenu(menu, submenu->title);
      // The new submenu's id becomes the parent for its own entries, so tables may nest to any
      // depth.
      build_submenu(menus, id, submenu->entries);
    } else {
      menus.bar->append_separator(menu);
    }
  }
}

// File: Open Recent right after Open, and Exit set apart.
void build_file_menu(MenuState& menus, std::string_view menu, const std::vector<MenuEntry>& entries) {
  std::optional<std::string> recent;
  for (const MenuEntry& entry : entries) {
    if (const auto* item = std::get_if<MenuEntry::Item>(&entry.value)) {
      // The separator is appended just before Quit because the bar is filled strictly from top to
      // bottom.
      if (item->action.kind == ActionKind::Quit) menus.bar->append_separator(menu);
      append_menu_item(menus, menu, *item);
      if (item->action.kind == ActionKind::Open) {
        // Appended in the same step as Open, so that it lands directly below it. It stays empty
        // here; rebuild_recent_menu fills it.
        recent = menus.bar->append_submenu(menu, i18n::ui_text().menu_open_recent);
      }
    } else if (const auto* submenu = std::get_if<MenuEntry::Submenu>(&entry.value)) {
      const std::string id = menus.bar->append_submenu(menu, submenu->title);
      build_submenu(menus, id, submenu->entries);
    } else {
      menus.bar->append_separator(menu);
    }
  }
  // Without an Open item there is no recent menu, and rebuild_recent_menu then returns at once.
  if (recent) menus.recent_menu = std::move(recent);
}

// Edit: the history, the clipboard, Select All and Preferences in groups.
void build_edit_menu(MenuState& menus, std::string_view menu, const std::vector<MenuEntry>& entries) {
  for (const MenuEntry& entry : entries) {
    if (const auto* item = std::get_if<MenuEntry::Item>(&entry.value)) {
      const ActionKind kind = item->action.kind;
      // Each of these kinds starts a new group: Cut, Copy, Select All comes out as separator, Cut,
      // Copy, separator, Select All.
      if (kind == ActionKind::SelectAll || kind == ActionKind::Cut || kind == ActionKind::ShowPreferences) {
        menus.bar->append_separator(menu);
      }
      append_menu_item(menus, menu, *item);
    } else {
      // Submenus and separators need no special care here, so the single entry goes through the
      // general builder.
      build_submenu(menus, menu, std::vector<MenuEntry>{entry});
    }
  }
}

void build_manuscript_menu(MenuState& menus, std::string_view menu, const std::vector<MenuEntry>& entries) {
  for (const MenuEntry& entry : entries) {
    const auto* item = std::get_if<MenuEntry::Item>(&entry.value);
    if (item == nullptr) {
      build_submenu(menus, menu, std::vector<MenuEntry>{entry});
      continue;
    }
    const std::string id = append_menu_item(menus, menu, *item);
    if (item->action.kind == ActionKind::QuickOpen) {
      // No manuscript is known while the bar is being built. The id is kept so that
      // rebuild_file_menu_section can enable the item.
      menus.bar->set_enabled(id, false);
      menus.quick_open_menu_item = id;
    }
  }
  // The menu's id is kept because the documents are appended to its end at each rebuild.
  menus.manuscript_menu = std::string(menu);
}

// One file item (Open Recent, the manuscript's documents): its name, and
// choosing it opens the file at no particular scene.
void append_recent_file_item(MenuState& menus, std::string_view menu, const std::filesystem::path& path,
                      std::vector<std::string>& into) {
  std::string id = menus.bar->append_item(menu, menu::file_item_label(path), true, std::nullopt);
  // File items go into the action map but not into menu_items, which holds table items only. The
  // id is also noted in the caller's list, from which remove_items later takes it.
  menus.menu_actions.insert_or_assign(id, actions::Action::open_file(path));
  into.push_back(std::move(id));
}

// Takes the items out of the bar and the registry.
void remove_items(MenuState& menus, std::vector<std::string>& items) {
  for (const std::string& id : items) {
    // With the action gone, a choice of this item still waiting in the queue is skipped by
    // run_menu_events.
    menus.menu_actions.erase(id);
    menus.bar->remove(id);
  }
  items.clear();
}

platform::MenuBarColors bar_colors(const theme::MenuBarColors& colors) {
  // The values are matched by position, so their order must follow the fields of the platform's
  // struct.
  return platform::MenuBarColors{colors.bar_background, colors.hot_background, colors.text, colors.hot_text,
                                 colors.disabled_text};
}

}  // namespace

// The app keeps a plain pointer to the bar, so the bar must outlive its use through app.menus.
void assemble_menu_bar(App& app, platform::MenuBar& bar) {
  MenuState menus;
  menus.bar = &bar;
  for (const menu::TopLevelMenu& top : menu::menu_bar_items()) {
    const std::string id = bar.append_submenu(platform::MenuBar::BAR, top.title);
    switch (top.kind) {
      case menu::MenuKind::FileMenu:
        build_file_menu(menus, id, top.entries);
        break;
      case menu::MenuKind::EditMenu:
        build_edit_menu(menus, id, top.entries);
        break;
      case menu::MenuKind::ManuscriptMenu:
        build_manuscript_menu(menus, id, top.entries);
        break;
      case menu::MenuKind::FormatMenu:
      case menu::MenuKind::ViewMenu:
      case menu::MenuKind::HelpMenu:
        build_submenu(menus, id, top.entries);
        break;
    }
  }
  // Import is looked up by action, so it may stand in whichever menu the tables put it. The first
  // match is taken.
  for (const auto& [id, action] : menus.menu_items) {
    if (action.kind == ActionKind::Import) {
      menus.import_menu_item = id;
      bar.set_enabled(id, false);
      break;
    }
  }
  // The state must be in the app before the calls below: menu_bar_set_colors and
  // rebuild_recent_menu read app.menus and would return without doing anything.
  app.menus = std::move(menus);
  menu_bar_set_colors(app);
  // The handlers hold the app by reference, so it must live as long as the bar can call them.
  bar.set_menu_loop_handlers([&app] { menu_loop_opened(app); }, [&app] { menu_loop_closed(app); });
  rebuild_recent_menu(app);
}

namespace {

// What the Manuscript menu now offers, for the log (and the window tests
// that read it).
void log_file_menu_section(const std::optional<std::vector<std::filesystem::path>>& documents) {
  std::string labels;
  if (documents) {
    for (const std::filesystem::path& path : *documents) {
      if (!labels.empty()) labels += ", ";
      // File names need not be valid UTF-8, so they are converted before they join the log text.
      labels += utf8::lossy(path.filename().string());
    }
  }
  const bool enabled = documents.has_value();
  log::get("tessary::chrome::shell")
      ->debug("manuscript menu: [{}], quick open {}, import {}", labels, enabled ? "enabled" : "disabled",
              enabled ? "enabled" : "disabled");
}

}  // namespace

void rebuild_recent_menu(App& app) {
  MenuState& menus = app.menus;
  if (menus.bar == nullptr || !menus.recent_menu) return;
  // The old items go first; otherwise each rebuild would add a second set below them.
  remove_items(menus, menus.recent_items);
  const std::optional<std::filesystem::path> open_file = app.document_path.file_path();
  for (const std::filesystem::path& path : session::recent_files(app.session, open_file, RECENT_MENU_FILES)) {
    append_recent_file_item(menus, *menus.recent_menu, path, menus.recent_items);
  }
}

void rebuild_file_menu_section(App& app, const std::optional<std::vector<std::filesystem::path>>& documents) {
  MenuState& menus = app.menus;
  if (menus.bar == nullptr || !menus.manuscript_menu) return;
  // The separator is not in manuscript_items and has no action, so it is removed on its own.
  if (menus.manuscript_separator) {
    menus.bar->remove(*menus.manuscript_separator);
    menus.manuscript_separator.reset();
  }
  remove_items(menus, menus.manuscript_items);
  // Either id may be missing when the tables lack the item. Pointers spare copying the optional
  // strings.
  for (const std::optional<std::string>* item : {&menus.quick_open_menu_item, &menus.import_menu_item}) {
    if (*item) menus.bar->set_enabled(**item, documents.has_value());
  }
  log_file_menu_section(documents);
  // An empty list ends here with Quick Open and Import enabled but no separator, which would have
  // nothing below it.
  if (!documents || documents->empty()) return;
  menus.manuscript_separator = menus.bar->append_separator(*menus.manuscript_menu);
  for (const std::filesystem::path& path : *documents) {
    append_recent_file_item(menus, *menus.manuscript_menu, path, menus.manuscript_items);
  }
}

void run_menu_events(App& app, EventLoop& loop) {
  for (const std::string& id : platform::take_menu_events()) {
    const auto found = app.menus.menu_actions.find(id);
    // The lookup is made anew for each event, so an item removed by an earlier choice in the same
    // batch is passed over.
    if (found == app.menus.menu_actions.end()) continue;
    // A copy: the action may rebuild the menus and drop its own entry.
    const actions::Action action = found->second;
    dispatch_action(app, action, loop);
  }
}

void menu_bar_set_colors(App& app) {
  if (app.menus.bar == nullptr) return;
  app.menus.bar->set_colors(bar_colors(theme::theme_menu_bar_colors(*theme::current_theme())));
}

void menu_loop_opened(App& app) {
  // The flag is set before the check for a renderer, so it holds for a window without one too.
  platform::MENU_LOOP_OPEN.store(true);
  if (!app.render_sender) return;
  // Sent ahead of the pause, so the text area is told to go inactive before rendering stops.
  send_render_command(app, render_thread::SetInactive{true});
  pause_rendering(app);
}

void menu_loop_closed(App& app) {
  platform::MENU_LOOP_OPEN.store(false);
  // Only leaves word that a menu closed; react_to_menu_loop_end picks it up and sends the state.
  platform::MENU_LOOP_ENDED.store(true);
  if (!app.render_sender) return;
  resume_rendering(app);
}

void react_to_menu_loop_end(App& app) {
  // Reading and clearing in one step means one closing is answered once, and a turn without one
  // sends nothing.
  if (!platform::MENU_LOOP_ENDED.exchange(false)) return;
  // Replaces the inactive state sent at opening with the one that holds now: a focused window with
  // the sidebar idle gives false, while lost focus or an active sidebar gives true.
  send_render_command(app, render_thread::SetInactive{!app.window_focused || app.sidebar_active});
}

}  // namespace tessary::chrome::shell
