#pragma once
// Closing the window and ending the writing session: unsaved work is
// protected first, then where the writer was (session.toml) and how the
// window stood (settings.toml) are recorded, and the session ends.

#include <cstdint>
#include <optional>

#include "platform/shell/window_shell.h"
#include "render_thread/render_feedback.h"
#include "settings/settings.h"

namespace tessary::chrome::shell {

struct App;
class EventLoop;

// True when the caller may discard the open document: it is clean, the
// writer chose Don't Save, or Save wrote it.
bool confirm_unsaved_changes(App& app);
void request_close(App& app, EventLoop& loop);
void end_session(App& app, EventLoop& loop);

void save_session_for_current(App& app);
void save_session_state(App& app, std::uint64_t content_hash);

// The logical geometry stored for a window with this outer position and
// client size in physical px: truncated toward zero, saturated.
settings::WindowGeometry close_geometry(const platform::PhysicalRect& outer, std::uint32_t client_width,
                                        std::uint32_t client_height, double scale);

// The line at the top of the view: its start byte and how far below the top
// edge it begins, in logical px (negative when the edge cuts it), for the
// current scroll offset (the one published with the layout when none is
// given). 0 and 0 without a published layout or one without lines.
struct ScrollAnchor {
  std::uint64_t byte = 0;
  float delta = 0;
};
ScrollAnchor scroll_anchor_of(const render_thread::RenderFeedback* feedback, std::optional<float> current_offset,
                              double scale);

}  // namespace tessary::chrome::shell
