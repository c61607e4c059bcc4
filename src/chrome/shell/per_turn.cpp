#include "chrome/shell/per_turn.h"

#include "chrome/shell/app.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/event_loop.h"
#include "chrome/shell/render_failure.h"
#include "chrome/shell/wakeup.h"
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

// The render thread laid the first document out for the first frame; once
// that layout is published the UI thread takes it over instead of shaping
// the whole text again, so the first keystroke lays out one paragraph.
void adopt_first_layout(App& app) {
  if (!app.awaiting_first_layout) return;
  if (app.layout.params() || !app.editor || !app.render_feedback || !app.render_sender ||
      app.now() >= app.first_layout_given_up_at) {
    app.awaiting_first_layout = false;
    return;
  }
  if (app.layout.adopt_from_feedback(app.render_feedback.get(), *app.editor, layout_viewport_of(app))) {
    app.awaiting_first_layout = false;
    return;
  }
  // Published for other parameters (the window changed size meanwhile): the
  // next edit lays the text out on the UI thread instead.
  const bool published = app.render_feedback->read(
      [](const render_thread::FeedbackValues& values) { return values.laid_out != nullptr; });
  if (published) app.awaiting_first_layout = false;
}

void log_settled(App& app, bool wakeup_pending) {
  if (app.settled_logged || !app.window_shown || wakeup_pending || app.awaiting_first_layout) return;
  app.settled_logged = true;
  const auto since_start = app.now() - app.started_at.value_or(app.now());
  log::get("tessary::chrome::shell")
      ->info("start-up settled after {} ms",
             std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count());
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
  run(app.hooks.panel_messages, app, loop);                             // 13
  run(app.hooks.scene_settings, app);                                   // 14
  run(app.hooks.rhythm, app);                                           // 15
  run(app.hooks.autosave, app);                                         // 16
  drag_autoscroll(app);                                                 // 17
  run(app.hooks.spellcheck_results, app);                               // 18
  run(app.hooks.history, app);                                          // 19
  run(app.hooks.spelling_menu, app);                                    // 20
  report_render_thread_end(app);
  adopt_first_layout(app);
  if (app.render_paused) {                                              // 21
    loop.set_control_flow({});
    return;
  }
  const SteadyInstant now = app.now();                                  // 22
  WakeupSlots slots = shell_wakeup_slots(app, now);
  run(app.hooks.wakeup_slots, std::as_const(app), slots);
  const std::optional<SteadyInstant> wake = wakeup_instant(slots, now);
  loop.set_control_flow({wake});
  log_settled(app, wake.has_value());
}

}  // namespace tessary::chrome::shell
