/*
 * Puts the shell's needs into render commands and reads back what the render thread shares.
 * Sending never fails towards the caller, so the functions here work the same with or without a
 * render thread. The take functions empty what they read from the editor, so each edit's hint and
 * marker reach layout once.
 */
#include "chrome/shell/render_commands.h"

#include <utility>

namespace tessary::chrome::shell {

void send_render_command(const RenderSender* sender, render_thread::RenderCommand command) {
  if (sender == nullptr) return;
  // A render thread that has ended takes nothing more; the writer's text
  // lives here, so the command is simply dropped.
  (void)sender->send(std::move(command));
}

void pause_rendering(bool& render_paused, const RenderSender* sender) {
  // Pauses do not nest: two pauses send one Pause, and the first resume ends both.
  if (render_paused) return;
  send_render_command(sender, render_thread::Pause{});
  render_paused = true;
}

void resume_rendering(bool& render_paused, const RenderSender* sender) {
  if (!render_paused) return;
  send_render_command(sender, render_thread::Resume{});
  render_paused = false;
}

void set_sidebar_inset(LayoutState& state, const RenderSender* sender, editor::Editor* editor,
                       LayoutViewport viewport, float inset, bool animate) {
  send_render_command(sender, render_thread::SetSidebarInset{inset, animate});
  if (editor == nullptr || sender == nullptr) return;
  // The viewport is the caller's copy, so the new inset counts for this layout alone.
  viewport.sidebar_inset = inset;
  // Only the column's place changes: no paragraph is laid out again.
  relayout(state, sender, *editor, viewport, editor::EditHint::restyled_lines(0, 0), std::nullopt);
}

editor::EditHint take_edit_hint(editor::Editor& editor) {
  if (editor::WysiwygEditor* rich = editor.rich()) return rich->take_edit_hint();
  // An editor that is not rich must be raw; the pointer is used unchecked.
  return editor.raw()->take_edit_hint();
}

BreakMarker take_break_marker(editor::Editor& editor) {
  if (editor::WysiwygEditor* rich = editor.rich()) return std::exchange(rich->scene_break_cue, std::nullopt);
  return std::nullopt;
}

rendering::BreakRecord break_record(const BreakMarker& marker) {
  if (!marker) return {};
  // A marker typed at offset 120 becomes {120, 1}, one made by a command {120, 0}.
  return {marker->offset, static_cast<std::uint8_t>(marker->typed ? 1 : 0)};
}

std::optional<rendering::ScrollbarGeometry> read_shared_frame_state(const render_thread::RenderFeedback* feedback) {
  if (feedback == nullptr) return std::nullopt;
  return feedback->read([](const render_thread::FeedbackValues& values) { return values.scrollbar; });
}

}  // namespace tessary::chrome::shell
