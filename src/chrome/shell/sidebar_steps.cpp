// The sidebar's steps of the turn: the goals pane's edits, the window's
// activation, the page's events, a change of scene detection, and the
// upkeep after the word refresh.

#include <chrono>
#include <type_traits>

#include "chrome/shell/app.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/sidebar.h"
#include "chrome/shell/structure_commands.h"
#include "chrome/sidebar_panel/events.h"
#include "chrome/sidebar_panel/goal_edits.h"
#include "platform/shell/menu_events.h"
#include "settings/settings_globals.h"

namespace tessary::chrome::shell {

namespace sp = sidebar_panel;

namespace {

constexpr std::chrono::milliseconds OUTLINE_QUIET{500};

void apply_goal_edits(App& app) {
  const sp::AppliedGoalEdits applied = sp::apply_pending_goal_edits(app.neuro);
  if (applied.outcome == sp::GoalEditOutcome::NothingPending) return;
  app.goal_edits_applied = true;
  // A target written into another manuscript (the writer switched within
  // the turn) is not this document's.
  if (applied.outcome == sp::GoalEditOutcome::AppliedWithTarget && app.manuscript_config &&
      *app.manuscript_config == applied.target_config) {
    app.manuscript_word_target = applied.word_target;
  }
}

void take_activation(App& app) {
  const std::optional<bool> active = sp::take_sidebar_activation();
  if (!active || *active == app.sidebar_active) return;
  app.sidebar_active = *active;
  send_render_command(app, render_thread::SetInactive{!app.window_focused || app.sidebar_active ||
                                                      platform::MENU_LOOP_OPEN.load()});
}

void apply_event(App& app, EventLoop& loop, const sp::SidebarEvent& event) {
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, sp::sidebar_event::SelectPane>) {
          select_sidebar_pane(app, e.pane);
        } else if constexpr (std::is_same_v<E, sp::sidebar_event::Goto>) {
          goto_scene(app, e.file, e.index, loop);
        } else if constexpr (std::is_same_v<E, sp::sidebar_event::OpenFile>) {
          open_outline_file(app, e.file, loop);
        } else if constexpr (std::is_same_v<E, sp::sidebar_event::Reorder>) {
          reorder_scene(app, e.from_file, e.from, e.to_file, e.to);
        } else if constexpr (std::is_same_v<E, sp::sidebar_event::ReorderFile>) {
          reorder_file(app, e.from, e.to);
        } else if constexpr (std::is_same_v<E, sp::sidebar_event::ToggleScenes>) {
          toggle_scenes(app, e.file, e.show);
        } else if constexpr (std::is_same_v<E, sp::sidebar_event::Close>) {
          hide_sidebar(app);
        }
      },
      event);
}

void apply_events(App& app, EventLoop& loop) {
  for (const sp::SidebarEvent& event : sp::take_sidebar_events()) apply_event(app, loop, event);
}

void take_scene_settings(App& app) {
  if (!settings::take_scene_settings_changed()) return;
  app.outline_stale = true;
  // The cache is keyed by file, not by how scenes are found: every closed
  // document is read again under the new settings.
  app.structure_cache.entries.clear();
}

}  // namespace

void sidebar_upkeep(App& app, bool words_counted) {
  const bool applied = std::exchange(app.goal_edits_applied, false);
  if (!app.sidebar_open) return;
  if (!app.sidebar_pane_structure) {
    if (words_counted || applied) push_goals(app);
    return;
  }
  if (!app.outline_stale) return;
  if (!app.last_key_time || app.now() - *app.last_key_time > OUTLINE_QUIET) push_outline(app);
}

void install_sidebar(App& app) {
  app.hooks.goal_edits = apply_goal_edits;
  app.hooks.sidebar_activation = take_activation;
  app.hooks.sidebar_events = apply_events;
  app.hooks.scene_settings = take_scene_settings;
  app.hooks.push_outline = push_outline;
}

}  // namespace tessary::chrome::shell
