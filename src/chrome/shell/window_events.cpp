/*
 * Turns each event of the main window into a render command, an action or a change of the App's
 * own state. window_event is the entry: a running script may take an event first, except a focus
 * change, and a visit by event type then picks the handler. A left press becomes a thumb drag, a
 * page scroll or a text click, and later moves and the release read app.thumb_drag and app.pointer
 * to know which one is under way. The flags for focus, occlusion and scrollbar hover are compared
 * before they are changed, so a repeated event sends nothing twice.
 */
#include "chrome/shell/sidebar.h"
#include "chrome/shell/window_events.h"

#include <variant>

#include "chrome/shell/app.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/closing.h"
#include "chrome/shell/demo_drive.h"
#include "chrome/shell/dispatch.h"
#include "chrome/shell/event_loop.h"
#include "chrome/shell/key_input.h"
#include "chrome/shell/layout_state.h"
#include "chrome/shell/render_commands.h"
#include "chrome/shell/spelling.h"
#include "text_layout/pointer/pointer.h"

namespace tessary::chrome::shell {

namespace {

// Width of the hover band at scale 1. At scale 2 and an inner width of 1000 the band is 32 wide
// and starts at x = 968.
constexpr float SCROLLBAR_BAND = 16.0f;
// Brings wheel deltas counted in lines to the unit of the other deltas: 3 lines become 120.
constexpr float WHEEL_LINE = 40.0f;

// Without a window the scale counts as 1.0, so callers need no check of their own.
double window_scale(const App& app) { return app.window ? app.window->scale_factor() : 1.0; }

// The end of a press in the text: no more drag, no more auto-scroll.
void end_text_press(App& app) {
  // Read before the flags are cleared: the render thread hears of the end only if it was told of
  // the drag, so a plain click sends nothing here.
  const bool announced = app.pointer.drag_announced;
  app.pointer.pressed_in_text = false;
  app.pointer.drag_announced = false;
  app.pointer.autoscroll_speed = 0;
  if (announced) send_render_command(app, render_thread::SetDragSelecting{false});
}

// Coming back does not always mean active: while the sidebar is active the render thread is still
// told to draw the main window as inactive.
void focus_gained(App& app) {
  if (app.window_focused) return;
  app.window_focused = true;
  send_render_command(app, render_thread::SetInactive{app.sidebar_active});
}

void on_focus(App& app, const platform::Focused& focus) {
  if (focus.focused) {
    focus_gained(app);
    return;
  }
  // A focus-out while the window system still calls the window active (a
  // popup of its own) is no loss.
  if (app.window && app.window->is_active()) {
    focus_gained(app);
    return;
  }
  // A second loss in a row stops here, so the drags are ended and the command is sent once.
  if (!app.window_focused) return;
  app.window_focused = false;
  // Both kinds of drag end with the focus. Otherwise a move after the return could go on scrolling
  // or selecting with no button held.
  app.thumb_drag.reset();
  end_text_press(app);
  send_render_command(app, render_thread::SetInactive{true});
}

// A thumb drag takes the move for itself, and the text sees the pointer only when none is under
// way. The hover state is updated first, in either case.
void on_cursor_moved(App& app, const platform::CursorMoved& moved) {
  update_scrollbar_hover(app, moved.x);
  if (app.thumb_drag) {
    const std::optional<rendering::ScrollbarGeometry> geometry = read_shared_frame_state(app.render_feedback.get());
    // Without a known geometry this move is skipped, but the drag stays alive for the next one.
    if (!geometry) return;
    // The distance the thumb's top can travel. At least 1, because a thumb as tall as the track
    // would otherwise make the division below one by zero.
    const float range = std::max(geometry->track_height - geometry->thumb_height, 1.0f);
    const float top = std::clamp(moved.y - *app.thumb_drag, geometry->track_top, geometry->track_top + range);
    // The thumb's place in its range gives the same share of the scroll range. With track_top 10,
    // range 400 and max_scroll 1200, a top of 210 gives 200 / 400 * 1200 = 600.
    send_render_command(app, render_thread::ScrollTo{(top - geometry->track_top) / range * geometry->max_scroll});
    return;
  }
  const text_layout::LayoutView view = relayout_for_viewport(app);
  if (!app.editor) {
    // The position is kept even without an editor, since a press and the hover command read it
    // from here.
    app.pointer.last_position = text_layout::PointerPosition{moved.x, moved.y};
    return;
  }
  text_layout::drag_select_to(app.pointer, moved.x, moved.y, *app.editor, view);
  // drag_select_to is called for moves without a press too; only a press that began in the text
  // goes on to announce a drag and send the selection.
  if (!app.pointer.pressed_in_text) return;
  // The drag is announced once, at the first move after the press, and end_text_press takes it
  // back.
  if (!app.pointer.drag_announced) {
    app.pointer.drag_announced = true;
    send_render_command(app, render_thread::SetDragSelecting{true});
  }
  send_selection(app);
}

// The layout is brought up to date before the click is handled, so the click is resolved against
// the current viewport. The clock and the shift state go along with it.
void text_click(App& app) {
  const text_layout::LayoutView view = relayout_for_viewport(app);
  if (!app.editor) return;
  send_render_command(app, render_thread::SetDragSelecting{false});
  text_layout::handle_text_click(app.pointer, *app.editor, view.layout.get(), view.scroll_offset,
                                 app.modifiers.shift, *app.services.clock);
  send_selection(app);
}

// Tries the thumb, then the rest of the track, then the text. A press in the scrollbar's column
// but above or below the track still counts as a text click, as does one made while no geometry or
// pointer position is known.
void left_press(App& app) {
  app.thumb_drag.reset();
  const std::optional<text_layout::PointerPosition> position = app.pointer.last_position;
  const std::optional<rendering::ScrollbarGeometry> geometry = read_shared_frame_state(app.render_feedback.get());
  if (position && geometry && geometry->hit_left <= position->x) {
    const float y = position->y;
    if (geometry->thumb_top <= y && y <= geometry->thumb_top + geometry->thumb_height) {
      // Keeps where inside the thumb it was grabbed, so that it does not jump to the pointer.
      // Grabbed at y = 230 with the thumb's top at 200, the offset is 30, and a move to 250 puts
      // the top at 220.
      app.thumb_drag = y - geometry->thumb_top;
      return;
    }
    if (geometry->track_top <= y && y <= geometry->track_top + geometry->track_height) {
      // The thumb itself was ruled out above, so y beyond its top means a press below it: true
      // there, false above the thumb.
      send_render_command(app, render_thread::ScrollPage{y > geometry->thumb_top});
      return;
    }
  }
  text_click(app);
}

void on_mouse_input(App& app, const platform::MouseInput& input) {
  if (input.button == platform::MouseButton::Right) {
    if (input.pressed) spelling_right_press(app);
    return;
  }
  if (input.button != platform::MouseButton::Left) return;
  if (input.pressed) {
    left_press(app);
    return;
  }
  // A press that grabbed the thumb never reached the text, so its release has no text press to
  // end.
  if (app.thumb_drag) {
    app.thumb_drag.reset();
    return;
  }
  end_text_press(app);
}

void on_occluded(App& app, bool occluded) {
  if (occluded == app.occluded) return;
  app.occluded = occluded;
  // A minimised window needs no frames, but the loop's deadlines (autosave,
  // spelling, snapshots) go on: occlusion is kept apart from a modal pause.
  if (occluded) {
    send_render_command(app, render_thread::Pause{});
  } else if (!app.render_paused) {
    // A window that becomes visible again during a modal pause stays paused; render_paused holds
    // the resume back.
    send_render_command(app, render_thread::Resume{});
  }
}

}  // namespace

void update_scrollbar_hover(App& app, float x) {
  const float band = SCROLLBAR_BAND * static_cast<float>(window_scale(app));
  const bool inside = x >= static_cast<float>(app.inner_size[0]) - band;
  // Only crossing the band's edge sends a command; moves within the band or outside it end here.
  if (inside == app.scrollbar_hover) return;
  app.scrollbar_hover = inside;
  if (inside) {
    // Only x is passed in, so y is the last stored position, or 0 before there is one.
    const float y = app.pointer.last_position ? app.pointer.last_position->y : 0.0f;
    send_render_command(app, render_thread::ScrollbarHover{x, y});
  } else {
    send_render_command(app, render_thread::ScrollbarUnhover{});
  }
}

// No further move tells that the pointer left the band once it is outside the window, so the hover
// must be ended here.
void on_cursor_left(App& app) {
  if (!app.scrollbar_hover) return;
  app.scrollbar_hover = false;
  send_render_command(app, render_thread::ScrollbarUnhover{});
}

void window_event(App& app, EventLoop& loop, const platform::WindowEvent& event) {
  // Focus first, also while a script runs; then the script sees keys and
  // presses before anything else.
  if (!std::holds_alternative<platform::Focused>(event) && intercept_script_event(app, event)) return;
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, platform::Focused>) {
          on_focus(app, e);
        } else if constexpr (std::is_same_v<E, platform::KeyboardInput>) {
          // Key releases stop here, though a running script has already been offered them.
          if (!e.key.pressed) return;
          // Escape belongs to the find bar while it is open; otherwise it
          // closes the sidebar, and does nothing else.
          if (e.key.named == platform::NamedKey::Escape && app.sidebar_open && !app.find_bar_open) {
            hide_sidebar(app);
            return;
          }
          handle_key_press(app, loop, e.key);
        } else if constexpr (std::is_same_v<E, platform::Resized>) {
          // The hover band is measured from this width, so it must follow each resize.
          app.inner_size = {e.width, e.height};
          send_render_command(app, render_thread::Resize{e.width, e.height});
          position_sidebar(app);
        } else if constexpr (std::is_same_v<E, platform::Moved>) {
          // The sidebar follows the window.
          position_sidebar(app);
        } else if constexpr (std::is_same_v<E, platform::CloseRequested>) {
          request_close(app, loop);
        } else if constexpr (std::is_same_v<E, platform::ModifiersChanged>) {
          // Kept for later events: a text click reads the shift state from here.
          app.modifiers = e.modifiers;
        } else if constexpr (std::is_same_v<E, platform::CursorMoved>) {
          on_cursor_moved(app, e);
        } else if constexpr (std::is_same_v<E, platform::CursorLeft>) {
          on_cursor_left(app);
        } else if constexpr (std::is_same_v<E, platform::MouseWheel>) {
          const float delta = e.in_lines ? e.delta_y * WHEEL_LINE : e.delta_y;
          send_render_command(app, render_thread::ScrollWheel{delta, static_cast<std::uint8_t>(e.phase)});
        } else if constexpr (std::is_same_v<E, platform::MouseInput>) {
          on_mouse_input(app, e);
        } else if constexpr (std::is_same_v<E, platform::ScaleFactorChanged>) {
          send_render_command(app, render_thread::ScaleFactorChanged{e.scale});
        } else if constexpr (std::is_same_v<E, platform::Occluded>) {
          on_occluded(app, e.occluded);
        } else if constexpr (std::is_same_v<E, platform::RedrawRequested>) {
          send_render_command(app, render_thread::Repaint{});
        } else if constexpr (std::is_same_v<E, platform::DroppedFile>) {
          // Documents are Markdown files; anything else dropped is ignored.
          if (e.path.extension() == ".md") dispatch_action(app, actions::Action::open_file(e.path), loop);
        }
      },
      event);
}

}  // namespace tessary::chrome::shell
