#pragma once
// The steps of the per-turn work that belong to later parts of the shell
// (menus, panels, the rhythm, autosave, spelling, history, the
// demonstration). Each is empty until its part exists; an empty step costs a
// test. The order in which they run is fixed by the per-turn work.

#include <filesystem>
#include <functional>
#include <string>
#include <optional>

#include "core/clock.h"

namespace tessary::chrome::shell {

struct App;
class EventLoop;
struct WakeupSlots;

struct TurnHooks {
  std::function<void(App&, EventLoop&)> menu_events;          // 2
  std::function<void(App&)> menu_loop_ended;                  // 3
  std::function<void(App&, EventLoop&)> quick_open_choice;    // 4
  std::function<void(App&)> recover_insertion;                // 5
  // 6: true when the reflection panel has closed and the session ended.
  std::function<bool(App&, EventLoop&)> reflection_closed;
  std::function<void(App&)> update_result;                    // 7
  std::function<void(App&)> manuscript_refresh;               // 8
  std::function<void(App&, EventLoop&)> find_bar_events;      // 9
  std::function<void(App&, EventLoop&)> demonstration;        // 11
  std::function<void(App&, EventLoop&)> tutorial_pill_click;  // 12
  // 13: the panels' messages, in this order: the goals pane's edits, the
  // export form's request, the find matches and counter, the sidebar's
  // activation change and the sidebar's events.
  std::function<void(App&)> goal_edits;                       // 13.1
  std::function<void(App&, EventLoop&)> export_request;       // 13.2
  std::function<void(App&)> find_results;                     // 13.3
  std::function<void(App&)> sidebar_activation;               // 13.4
  std::function<void(App&, EventLoop&)> sidebar_events;       // 13.5
  std::function<void(App&)> scene_settings;                   // 14
  std::function<void(App&)> spellcheck_results;               // 18
  std::function<void(App&)> history;                          // 19
  std::function<void(App&)> spelling_menu;                    // 20
  // The wake-up slots of the steps above (demonstration, spelling,
  // snapshot), filled before the next wake-up is computed.
  std::function<void(const App&, WakeupSlots&)> wakeup_slots;
  // The rhythm (15), autosave (16) and drag auto-scroll (17) steps are the
  // shell's own; these record them for tests of the turn's order.
  std::function<void(App&)> rhythm_traced;
  std::function<void(App&)> autosave_traced;
  std::function<void(App&)> drag_autoscroll_traced;

  // Collaborators of the manuscript refresh and the scene moves outside the
  // turn's steps. Rebuilding the structure outline and handing it to the
  // sidebar (it also refills `outline_files`):
  std::function<void(App&)> push_outline;
  // The manuscript's ignored words changed (the spell checker's list):
  std::function<void(App&)> ignored_words_changed;
};

}  // namespace tessary::chrome::shell
