/*
 * A script is played by turning each tick of the demo driver into the editor calls, actions and
 * pointer handling a writer's own input would cause. Starting a script fills app.demo and installs
 * the per-turn hook; demo_turn then calls advance_demo until the script runs out and finish_script
 * clears it. Whether app.demo is set is what tells the rest that a script is running, so dropping
 * it stops everything. Selections are made by a simulated press whose state lives in app.pointer,
 * and it must be released when a glide arrives or is cut short.
 */
#include "chrome/shell/demo_drive.h"

#include <variant>

#include "chrome/shell/app.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/dispatch.h"
#include "chrome/shell/event_loop.h"
#include "chrome/shell/tutorial.h"
#include "core/log.h"
#include "text_layout/pointer/pointer.h"
#include "text_layout/query.h"

namespace tessary::chrome::shell {

namespace {

constexpr std::string_view EVENT_TARGET = "tessary::chrome::shell::event";
// Bottom room for the pill while the tutorial plays, px.
constexpr float TUTORIAL_BOTTOM_PADDING = 30.0f;
// Within this many px of the top or bottom edge a drag scrolls.
constexpr float AUTOSCROLL_EDGE = 40.0f;
constexpr float AUTOSCROLL_GAIN = 4.0f;

void install_script_steps(App& app) {
  // The hook may stay installed after the script ends, since demo_turn returns at once without a
  // driver.
  app.hooks.demonstration = demo_turn;
  app.hooks.tutorial_pill_click = tutorial_pill_click_turn;
}

std::size_t start_script(App& app) {
  DemoScript script = build_demo_script();
  // Counted before the script is moved into the driver.
  const std::size_t steps = script.size();
  app.demo = make_demo_driver(std::move(script), app.now(), demo_speed_from_environment());
  install_script_steps(app);
  return steps;
}

void type_char(App& app, char32_t c) {
  if (!app.editor) return;
  if (editor::WysiwygEditor* rich = app.editor->rich()) {
    rich->type_char(c);
  } else if (editor::RawEditor* raw = app.editor->raw()) {
    raw->insert_char(c);
  }
  // Scripted typing gets the same bookkeeping as real typing, including the last key time that
  // autosave waits on.
  record_keystroke(app);
}

// Nothing is selected here: this only sets up a glide between the two ends of the needle, and the
// selection grows as later ticks press and drag. If there is no current layout or the needle is
// missing, the step is skipped and the script goes on.
void select_text(App& app, std::string_view needle) {
  const text_layout::LayoutView view = relayout_for_viewport(app);
  if (!app.editor || !view.layout || !app.demo) return;
  const std::string text = app.editor->text().to_string();
  const std::size_t found = text.find(needle);
  if (found == std::string::npos) {
    log::get(DEMO_LOG_TARGET)->warn("Demo: select_text needle not found: {}", needle);
    return;
  }
  const text_layout::TextLayout& layout = *view.layout;
  const text_layout::CaretPosition start = text_layout::caret_position(layout, found, 1);
  const text_layout::CaretPosition end = text_layout::caret_position(layout, found + needle.size(), 1);
  // Caret positions are in layout coordinates, while the pointer works in the view's. The column's
  // left edge is added and the scroll offset taken off: a y of 500 with the view scrolled by 300
  // becomes 200.
  demo_pointer_move_duration(*app.demo, app.now(),
                             {start.x + layout.column_left_x, start.y - view.scroll_offset},
                             {end.x + layout.column_left_x, end.y - view.scroll_offset});
}

void run_step(App& app, EventLoop& loop, const DemoStep& step) {
  // A step type without a branch here compiles and does nothing, so a new one must be added to
  // this chain.
  std::visit(
      [&](const auto& s) {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, demo_step::TypeChar>) {
          type_char(app, s.ch);
        } else if constexpr (std::is_same_v<S, demo_step::Action>) {
          dispatch_action(app, s.action, loop);
        } else if constexpr (std::is_same_v<S, demo_step::MoveCaretTo>) {
          demo_move_to_needle(app, s.needle, false, s.offset);
        } else if constexpr (std::is_same_v<S, demo_step::MoveCaretAfter>) {
          demo_move_to_needle(app, s.needle, true, s.offset);
        } else if constexpr (std::is_same_v<S, demo_step::SelectText>) {
          select_text(app, s.needle);
        }
      },
      step);
}

// The speed grows with the depth into the edge zone, positive at the top and negative at the
// bottom. In a view 600 high, y = 10 gives (40 - 10) * 4 = 120, y = 590 gives -120 and y = 300
// gives 0. It is not capped beyond the edges.
float autoscroll_speed(float y, float height) {
  if (y < AUTOSCROLL_EDGE) return (AUTOSCROLL_EDGE - y) * AUTOSCROLL_GAIN;
  if (y > height - AUTOSCROLL_EDGE) return (y - (height - AUTOSCROLL_EDGE)) * -AUTOSCROLL_GAIN;
  return 0.0f;
}

// Drags the selection to (x, y) with the auto-scroll step of a drag.
void drag_to(App& app, const text_layout::LayoutView& view, DemoPoint at) {
  app.pointer.last_position = text_layout::PointerPosition{at[0], at[1]};
  text_layout::drag_hit_test(app.pointer, *app.editor, view);
  app.pointer.autoscroll_speed = autoscroll_speed(at[1], static_cast<float>(app.inner_size[1]));
}

void pointer_frame(App& app, DemoPoint at) {
  const text_layout::LayoutView view = relayout_for_viewport(app);
  if (!app.editor) return;
  // Until a press is held the frame acts as a click at the glide's start; from then on frames
  // drag.
  if (!app.pointer.pressed_in_text) {
    app.pointer.last_position = text_layout::PointerPosition{at[0], at[1]};
    text_layout::handle_text_click(app.pointer, *app.editor, view.layout.get(), view.scroll_offset, false,
                                   *app.services.clock);
  } else {
    drag_to(app, view, at);
  }
  send_selection(app);
}

void release_press(App& app) {
  app.pointer.pressed_in_text = false;
  app.pointer.drag_announced = false;
  // A speed left over from the last drag frame would otherwise outlive the press.
  app.pointer.autoscroll_speed = 0;
}

void pointer_arrived(App& app, DemoPoint at) {
  if (app.editor) {
    const text_layout::LayoutView view = relayout_for_viewport(app);
    // The driver reports arrival instead of a last frame, so this drag is what brings the
    // selection to the exact end point.
    if (app.pointer.pressed_in_text) drag_to(app, view, at);
    send_selection(app);
  }
  release_press(app);
}

void finish_script(App& app) {
  log::get(DEMO_LOG_TARGET)->info("Demo finished");
  // Dropped first, so that complete_tutorial runs with no script active.
  app.demo.reset();
  if (app.tutorial_active) complete_tutorial(app);
}

}  // namespace

void start_demonstration(App& app) {
  app.demo_requested = false;
  // The document is the empty one the window was just set up with; the
  // view starts at its top and the writing session with it.
  send_render_command(app, render_thread::ResetScroll{});
  neuro::restart_writing_session(app.neuro, app.editor ? app.editor->word_count() : 0);
  // Started after the resets, so the first step's delay counts from here.
  const std::size_t steps = start_script(app);
  log::get(DEMO_LOG_TARGET)->info("Demo started ({} steps)", steps);
}

void start_tutorial(App& app) {
  app.tutorial_requested = false;
  const std::size_t steps = start_script(app);
  log::get(EVENT_TARGET)->info("Tutorial started ({} steps)", steps);
  app.tutorial_active = true;
  // Makes confirm_unsaved_changes return true at once, although the script's typing modifies the
  // text.
  if (app.editor) app.discard_without_prompt = true;
  send_render_command(app, render_thread::SetBottomPadding{TUTORIAL_BOTTOM_PADDING});
  tutorial_pill_create(app);
}

void stop_script(App& app) {
  // A glide that has not started has pressed nothing, so the pointer state is left alone.
  if (app.demo && app.demo->glide && app.demo->glide->started) release_press(app);
  app.demo.reset();
}

bool advance_demo(App& app, EventLoop& loop) {
  while (app.demo) {
    // The tick owns its step, already taken off the queue, so the step stays valid even if running
    // it drops app.demo. The clock is read anew each time round, because a step may take a while.
    DemoTick tick = demo_tick_at(*app.demo, app.now());
    if (auto* step = std::get_if<demo_tick::Step>(&tick)) {
      run_step(app, loop, step->step);
      if (loop.exiting()) return false;
    } else if (const auto* frame = std::get_if<demo_tick::PointerAt>(&tick)) {
      pointer_frame(app, frame->at);
      return false;
    } else if (const auto* arrived = std::get_if<demo_tick::PointerArrived>(&tick)) {
      // Arrival does not end the turn: the loop goes on and may release the next step if it is
      // due.
      pointer_arrived(app, arrived->at);
    } else {
      return std::holds_alternative<demo_tick::Done>(tick);
    }
  }
  // The script was dropped from within a step. False keeps demo_turn from finishing it a second
  // time.
  return false;
}

void demo_turn(App& app, EventLoop& loop) {
  if (!app.demo) return;
  if (advance_demo(app, loop)) finish_script(app);
}

void demo_move_to_needle(App& app, std::string_view needle, bool after, std::int32_t offset) {
  if (!app.editor) return;
  const std::string text = app.editor->text().to_string();
  const std::size_t found = text.find(needle);
  if (found == std::string::npos) {
    log::get(DEMO_LOG_TARGET)->warn("Demo: move_to needle not found: {}", needle);
    return;
  }
  // The search gives a byte position, while the offset counts characters. For "one two", the end
  // of "two" is byte 7, and an offset of -1 leads to 6.
  const std::uint64_t target = demo_offset_by_chars(text, found + (after ? needle.size() : 0), offset);
  // Rich text gets a fixed affinity; the raw editor keeps the one it has.
  const std::uint8_t affinity = app.editor->rich() ? 1 : app.editor->selection().affinity;
  app.editor->set_selection(editor::Selection{target, target, affinity});
  send_selection(app);
}

bool intercept_script_event(App& app, const platform::WindowEvent& event) {
  if (!app.demo) return false;
  if (const auto* key = std::get_if<platform::KeyboardInput>(&event)) {
    // Releases pass through to the application; only presses are taken.
    if (!key->key.pressed) return false;
    if (app.tutorial_active) {
      complete_tutorial(app);
    } else if (key->key.named == platform::NamedKey::Escape) {
      stop_script(app);
      log::get(DEMO_LOG_TARGET)->info("Demo cancelled");
    }
    return true;
  }
  // A mouse press is swallowed without stopping the script.
  if (const auto* mouse = std::get_if<platform::MouseInput>(&event)) return mouse->pressed;
  return false;
}

}  // namespace tessary::chrome::shell
