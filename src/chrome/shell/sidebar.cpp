// Opening and closing the sidebar, its state in settings.toml, and the page
// built again when its goals pane no longer fits the open document.

#include "chrome/shell/sidebar.h"

#include "chrome/shell/app.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/layout_state.h"
#include "chrome/shell/render_commands.h"
#include "chrome/shell/sidebar_window.h"
#include "chrome/sidebar_panel/log_target.h"
#include "chrome/sidebar_panel/page.h"
#include "core/log.h"
#include "platform/shell/menu_events.h"
#include "settings/settings.h"

namespace tessary::chrome::shell {

namespace sp = sidebar_panel;

namespace {

// The viewport is worked out again from the app on each call, so the inset is applied to the
// present layout. A missing render sender or editor is handed on as a null pointer.
void set_inset(App& app, float inset, bool animate) {
  LayoutViewport viewport = layout_viewport_of(app);
  set_sidebar_inset(app.layout, app.render_sender ? &*app.render_sender : nullptr,
                    app.editor ? &*app.editor : nullptr, viewport, inset, animate);
}

// settings.toml's [sidebar] follows the open state and the pane, written
// only when the pair changed.
void store_sidebar_settings(App& app) {
  const bool visible = app.sidebar_open;
  // The value 2 stands for a visibility not known yet, since only 0 and 1 are written below; it
  // forces a write. Otherwise both halves of the pair must match: saved 1 with the goals pane, now
  // open on the structure pane, still differs and is stored.
  if (app.saved_sidebar_visible != 2 && (app.saved_sidebar_visible != 0) == visible &&
      app.saved_sidebar_pane == app.sidebar_pane_structure) {
    return;
  }
  // The file is loaded afresh and only its sidebar part replaced, so saving does not overwrite the
  // other settings with old values.
  settings::Settings stored = settings::load_settings();
  stored.sidebar = settings::SidebarState{
      visible, app.sidebar_pane_structure ? settings::SidebarPane::Structure : settings::SidebarPane::Goals};
  settings::save_settings(stored);
  app.saved_sidebar_visible = visible ? 1 : 0;
  app.saved_sidebar_pane = app.sidebar_pane_structure;
}

SidebarPane current_pane(const App& app) {
  return app.sidebar_pane_structure ? SidebarPane::Structure : SidebarPane::Goals;
}

std::optional<std::filesystem::path> saved_document(const App& app) { return app.document_path.file_path(); }

// A page is built for one such key. show_sidebar and refresh_sidebar_page compare it with the
// window's built_for() to tell whether the loaded page still fits or must be replaced.
GoalsPaneKey goals_key(const App& app) { return GoalsPaneKey{app.manuscript_config, app.document_path.is_file()}; }

// The goals pane's values; the totals become the shell's.
sp::GoalsPaneState goals_state(App& app) {
  std::optional<WordTotals> totals;
  // Stale totals are withheld, and their absence makes sidebar_stats count the manuscript's files
  // again instead of deriving the sum.
  if (!app.stats_stale) totals = app.word_totals;
  sp::GoalsPaneState state = sidebar_stats(app.neuro, *app.editor, saved_document(app), totals);
  // The order matters: words_from_totals subtracts the second entry from the first to get the
  // words of the other documents. Both come from the same state, so they describe one moment.
  app.word_totals = {state.manuscript_words, state.document_words};
  app.stats_stale = false;
  return state;
}

std::optional<platform::PhysicalRect> window_rect(const App& app) {
  if (!app.panel_system) return std::nullopt;
  const std::optional<platform::PhysicalRect> client = app.panel_system->owner_client_rect();
  if (!client) return std::nullopt;
  return sidebar_rect(*client);
}

// The page for the open document: the outline for the structure pane, an
// empty one for the goals pane (the outline is pushed when the writer
// switches).
std::optional<std::string> build_page(App& app, SidebarPane pane) {
  std::vector<sp::OutlineFile> outline;
  if (pane == SidebarPane::Structure) {
    outline = build_sidebar_outline(app);
  } else {
    // outline_files mirrors the outline the page holds. This page gets an empty one, so the paths
    // of an earlier outline must go too.
    app.outline_files.clear();
  }
  auto page = sp::sidebar_page(pane, goals_state(app), outline);
  if (!page) {
    log::get(sp::LOG_TARGET)->error("sidebar page: {}", page.error().message);
    return std::nullopt;
  }
  return std::move(*page);
}

bool sidebar_exists(const App& app) { return app.sidebar_window && app.sidebar_window->exists(); }

}  // namespace

void show_sidebar(App& app, SidebarPane pane, bool animate) {
  app.sidebar_pane_structure = pane == SidebarPane::Structure;
  // Without a window or an editor there is nothing to show, but the chosen pane is still
  // remembered. The open state stays as it was.
  if (!app.window || !app.editor) {
    store_sidebar_settings(app);
    return;
  }
  set_inset(app, SIDEBAR_INSET, animate);
  if (sidebar_exists(app)) {
    SidebarWindow& window = *app.sidebar_window;
    if (const std::optional<platform::PhysicalRect> rect = window_rect(app)) window.reveal(*rect);
    // A page built for another key is replaced as a whole. When the key still fits, the loaded
    // page is kept and only scripts bring it up to date.
    if (window.built_for() != goals_key(app)) {
      if (std::optional<std::string> page = build_page(app, pane)) window.load_page(std::move(*page), goals_key(app));
    } else {
      // Called for its effect on the app, the result is dropped: it renews word_totals, which
      // push_goals reads just below.
      goals_state(app);
      window.run_script(sp::select_pane_script(pane));
      if (pane == SidebarPane::Structure) {
        push_outline(app);
      } else {
        push_goals(app);
      }
    }
  } else {
    std::shared_ptr<SidebarWindow> made;
    const std::optional<platform::PhysicalRect> rect = window_rect(app);
    if (app.panel_hosts && rect) {
      if (std::optional<std::string> page = build_page(app, pane)) {
        // The window gets the address of app.manuscript_config, not a copy, and reads it at each
        // page message. The app's member must therefore stay in place for as long as messages can
        // arrive.
        made = SidebarWindow::open(*app.panel_hosts, *rect, std::move(*page), &app.manuscript_config,
                                   *app.services.clock, goals_key(app));
      }
    }
    // No hosts, no rectangle, a failed page and a failed window all end here. The text column was
    // already moved aside above, so it is moved back.
    if (!made) {
      set_inset(app, 0.0f, animate);
      store_sidebar_settings(app);
      return;
    }
    app.sidebar_window = std::move(made);
  }
  app.sidebar_open = true;
  // The goals pane may clear the flag as well, because select_sidebar_pane builds a fresh outline
  // when the writer switches.
  app.outline_stale = false;
  store_sidebar_settings(app);
}

void hide_sidebar(App& app) {
  set_inset(app, 0.0f, true);
  // The window object is kept after the fade, so the next show_sidebar can reveal it without
  // building a new one.
  if (app.sidebar_window) app.sidebar_window->fade_out();
  app.sidebar_open = false;
  // A sidebar on its way out no longer counts as active. The renderer is told at once, from the
  // main window's focus and the menu loop alone.
  if (app.sidebar_active) {
    app.sidebar_active = false;
    send_render_command(app, render_thread::SetInactive{!app.window_focused || platform::MENU_LOOP_OPEN.load()});
  }
  store_sidebar_settings(app);
}

void select_sidebar_pane(App& app, SidebarPane pane) {
  const bool structure = pane == SidebarPane::Structure;
  if (structure == app.sidebar_pane_structure) return;
  app.sidebar_pane_structure = structure;
  if (structure) {
    push_outline(app);
  } else if (app.editor) {
    push_goals(app);
  }
  store_sidebar_settings(app);
}

void position_sidebar(App& app) {
  if (!app.sidebar_open || !sidebar_exists(app)) return;
  if (const std::optional<platform::PhysicalRect> rect = window_rect(app)) app.sidebar_window->position(*rect);
}

// Assigned in place, because an existing SidebarWindow holds a pointer to this member and sees the
// new value with its next message. The page itself is not touched; refresh_sidebar_page does that.
void set_manuscript_config(App& app, std::optional<std::filesystem::path> config) {
  app.manuscript_config = std::move(config);
}

void refresh_sidebar_page(App& app) {
  // This asks for the window and not for sidebar_open, so a sidebar that has faded out but still
  // exists gets its new page too.
  if (!sidebar_exists(app) || !app.editor) return;
  if (app.sidebar_window->built_for() == goals_key(app)) return;
  if (std::optional<std::string> page = build_page(app, current_pane(app))) {
    app.sidebar_window->load_page(std::move(*page), goals_key(app));
    app.outline_stale = false;
  }
}

void refresh_sidebar_after_manuscript_refresh(App& app) {
  if (app.sidebar_open && app.manuscript_config) show_sidebar(app, current_pane(app), false);
}

void restore_saved_sidebar(App& app) {
  const settings::Settings stored = settings::load_settings();
  if (stored.sidebar && stored.sidebar->visible) {
    show_sidebar(app, stored.sidebar->pane == settings::SidebarPane::Structure ? SidebarPane::Structure
                                                                               : SidebarPane::Goals,
                 false);
  }
}

}  // namespace tessary::chrome::shell
