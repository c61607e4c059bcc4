#include "chrome/shell/per_turn.h"

#include "chrome/shell/app.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/autosave.h"
#include "chrome/shell/event_loop.h"
#include "chrome/shell/history.h"
#include "chrome/shell/panels.h"
#include "chrome/shell/render_failure.h"
#include "chrome/shell/rhythm_step.h"
#include "chrome/shell/spelling.h"
#include "chrome/shell/wakeup.h"
#include "platform/shell/menu_events.h"
#include "core/log.h"
#include "text_layout/pointer/pointer.h"

namespace tessary::chrome::shell {

namespace {

template <class Hook, class... Args>
void run(const Hook& hook, Args&... args) {
  if (hook) hook(args...);
}

// Step 17: while a drag selection is held near an edge, scroll a step and
// extend the selection to the text now under the pointer.
void drag_autoscroll(App& app) {
  if (!app.pointer.pressed_in_text || app.pointer.autoscroll_speed == 0) return;
  run(app.hooks.drag_autoscroll_traced, app);
  send_render_command(app, render_thread::ScrollBy{app.pointer.autoscroll_speed});
  const text_layout::LayoutView view = relayout_for_viewport(app);
  if (!app.editor) return;
  text_layout::drag_hit_test(app.pointer, *app.editor, view);
  if (!app.pointer.drag_announced) {
    app.pointer.drag_announced = true;
    send_render_command(app, render_thread::SetDragSelecting{true});
  }
  send_selection(app);
}

// The render thread lays every new document out for its first frame (at
// start-up, after an open or a mode switch); once that layout is published
// the UI thread takes it over instead of shaping the whole text again, so
// the next keystroke lays out one paragraph.
void adopt_render_layout(App& app) {
  if (!app.awaiting_render_layout) return;
  if (app.layout.params() || !app.editor || !app.render_feedback || !app.render_sender ||
      app.now() >= app.render_layout_given_up_at) {
    app.awaiting_render_layout = false;
    return;
  }
  if (app.layout.adopt_from_feedback(app.render_feedback.get(), *app.editor, layout_viewport_of(app))) {
    app.awaiting_render_layout = false;
    app.render_layout_stale = false;
    return;
  }
  // Published for this text but other parameters (the window changed size
  // meanwhile): the next edit lays the text out on the UI thread instead. A
  // layout of the document this one replaced is not the answer yet.
  std::shared_ptr<const render_thread::LaidOutDocument> laid_out = app.render_feedback->read(
      [](const render_thread::FeedbackValues& values) { return values.laid_out; });
  if (laid_out && laid_out->text == app.editor->text()) {
    app.awaiting_render_layout = false;
    app.render_layout_stale = false;
  }
}

void log_settled(App& app, bool wakeup_pending) {
  if (app.settled_logged || !app.window_shown || wakeup_pending || app.awaiting_render_layout) return;
  app.settled_logged = true;
  const auto since_start = app.now() - app.started_at.value_or(app.now());
  log::get("tessary::chrome::shell")
      ->info("start-up settled after {} ms",
             std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count());
}

// What the loop will sleep for, for the tests that watch a program idle (a
// trace line: nothing is formatted unless the target is traced).
void trace_wakeup(std::optional<SteadyInstant> wake, SteadyInstant now) {
  static const std::shared_ptr<spdlog::logger> wakeup_log = log::get("tessary::chrome::shell::wakeup");
  if (!wakeup_log->should_log(spdlog::level::trace)) return;
  if (!wake) {
    wakeup_log->trace("next wake-up: events only");
    return;
  }
  wakeup_log->trace("next wake-up: in {} ms", std::chrono::duration_cast<std::chrono::milliseconds>(*wake - now).count());
}

}  // namespace

void about_to_wait(App& app, EventLoop& loop) {
  if (loop.exiting()) return;                                           // 1
  run(app.hooks.menu_events, app, loop);                                // 2
  run(app.hooks.menu_loop_ended, app);                                  // 3
  run(app.hooks.quick_open_choice, app, loop);                          // 4
  run(app.hooks.recover_insertion, app);                                // 5
  if (app.hooks.reflection_closed && app.hooks.reflection_closed(app, loop)) return;  // 6
  run(app.hooks.update_result, app);                                    // 7
  run(app.hooks.manuscript_refresh, app);                               // 8
  run(app.hooks.find_bar_events, app, loop);                            // 9
  if (loop.exiting()) return;                                           // 10
  run(app.hooks.demonstration, app, loop);                              // 11
  run(app.hooks.tutorial_pill_click, app, loop);                        // 12
  run(app.hooks.goal_edits, app);                                       // 13.1
  run(app.hooks.export_request, app, loop);                             // 13.2
  run(app.hooks.find_results, app);                                     // 13.3
  run(app.hooks.sidebar_activation, app);                               // 13.4
  run(app.hooks.sidebar_events, app, loop);                             // 13.5
  run(app.hooks.scene_settings, app);                                   // 14
  run(app.hooks.rhythm_traced, app);
  rhythm_step(app);                                                     // 15
  run(app.hooks.autosave_traced, app);
  autosave(app);                                                        // 16
  drag_autoscroll(app);                                                 // 17
  run(app.hooks.spellcheck_results, app);                               // 18
  poll_spelling(app);
  run(app.hooks.history, app);                                          // 19
  history_step(app);
  run(app.hooks.spelling_menu, app);                                    // 20
  open_pending_spelling_menu(app);
  repaint_when_due(app);
  report_render_thread_end(app);
  adopt_render_layout(app);
  // A dialog pauses rendering inside its own loop and nothing else runs
  // until it closes. A menu of the bar is no such loop: the turns go on, and
  // autosave and the other timed steps must still wake them.
  if (app.render_paused && !platform::MENU_LOOP_OPEN.load()) {          // 21
    loop.set_control_flow({});
    return;
  }
  const SteadyInstant now = app.now();                                  // 22
  WakeupSlots slots = shell_wakeup_slots(app, now);
  run(app.hooks.wakeup_slots, std::as_const(app), slots);
  const std::optional<SteadyInstant> wake = wakeup_instant(slots, now);
  trace_wakeup(wake, now);
  loop.set_control_flow({wake});
  log_settled(app, wake.has_value());
  prewarm_panels_when_idle(app, wake.has_value());
}

}  // namespace tessary::chrome::shell
