#pragma once
// The shell's side of the render channel: sending a command when there is a
// render thread to take it, pausing and resuming it, the sidebar inset, what
// an edit leaves for layout, and reading back the scrollbar it shares.

#include <optional>

#include "chrome/shell/layout_state.h"
#include "core/channel.h"
#include "editor/target.h"
#include "render_thread/render_command.h"
#include "render_thread/render_feedback.h"
#include "rendering/renderer.h"
#include "rendering/scrolling.h"

namespace tessary::chrome::shell {

// Queues the command. Without a render thread (not set up yet), or once it
// has ended, the command is dropped and nothing else happens.
void send_render_command(const RenderSender* sender, render_thread::RenderCommand command);

// Sends Pause unless rendering is paused already, and marks it paused.
void pause_rendering(bool& render_paused, const RenderSender* sender);
// Sends Resume only while rendering is paused, and marks it running.
void resume_rendering(bool& render_paused, const RenderSender* sender);

// Moves the column for a sidebar that opens (SIDEBAR_INSET) or closes (0):
// the render thread slides it there (`animate`), and with an open document
// the UI layout follows at the new inset (no paragraph is laid out again).
void set_sidebar_inset(LayoutState& state, const RenderSender* sender, editor::Editor* editor,
                       LayoutViewport viewport, float inset, bool animate);

// Hands the editor's edit hint over; the editor starts afresh from None.
editor::EditHint take_edit_hint(editor::Editor& editor);
// Hands the rich editor's break marker over; none for the raw editor.
BreakMarker take_break_marker(editor::Editor& editor);
// The marker as the render thread reads it: kind 0 made by a command,
// 1 typed as a shortcut, 2 none.
rendering::BreakRecord break_record(const BreakMarker& marker);

// The scrollbar the render thread last shared; none without a render thread
// or while it shows none.
std::optional<rendering::ScrollbarGeometry> read_shared_frame_state(const render_thread::RenderFeedback* feedback);

}  // namespace tessary::chrome::shell
