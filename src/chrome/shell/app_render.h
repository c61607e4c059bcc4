#pragma once
// The shell's side of the render channel and of its own layout, for the
// application state: sending commands, pausing and resuming, the layout view
// the actions and the pointer work against, and the bookkeeping after every
// keystroke or edit.

#include <functional>

#include "platform/shell/dialogs.h"
#include "render_thread/render_command.h"
#include "text_layout/pointer/pointer.h"

namespace tessary::chrome::shell {

struct App;
struct LayoutViewport;

// Dropped without a render sender or once the render thread has ended.
void send_render_command(App& app, render_thread::RenderCommand command);
// SetSelection with the editor's anchor, head and affinity.
void send_selection(App& app);
void pause_rendering(App& app);
void resume_rendering(App& app);
// Sends the full frames still due after a modal dialog, when their time has
// come (a step of every turn).
void repaint_when_due(App& app);
// Shows a modal notice with the renderer paused around it, parented to the
// main window when there is one; nothing without dialogs.
void show_notice_paused(App& app, const std::function<void(platform::Dialogs&, bool parented)>& show);

LayoutViewport layout_viewport_of(const App& app);
text_layout::LayoutView relayout_for_viewport(const App& app);

// After every text insertion: rhythm, history instants, relayout, title.
void record_keystroke(App& app);
// After an edit that does not come from typing.
void relayout_after_edit(App& app);
// Lays the editor's text out again and sends it, with the editor's pending
// hint and break marker.
// `text_changed` false: only the layout is wanted (nothing was edited since
// the hint was last taken).
void relayout_pending_edit(App& app, bool text_changed = true);
void update_window_title(App& app);

}  // namespace tessary::chrome::shell
