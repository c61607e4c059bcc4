/*
 * A close request runs through a fixed order: the unsaved text is settled, session state and
 * window geometry are stored, a history snapshot is taken, and end_session follows at once or
 * after the reflection panel. Refusing at the first stage leaves everything as it was, since
 * nothing has been stored yet. Session state is gathered from the editor, the scroll cell and the
 * render feedback, so it has to be saved before the render thread is told to shut down.
 */
#include "chrome/shell/closing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app_actions/apply_action.h"
#include "app_actions/save.h"
#include "app_actions/dialogs.h"
#include "chrome/shell/app.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/dialog_panels.h"
#include "chrome/shell/event_loop.h"
#include "chrome/shell/history.h"
#include "core/content_hash.h"
#include "core/log.h"

namespace tessary::chrome::shell {

namespace {

constexpr std::string_view SHELL_TARGET = "tessary::chrome::shell";

// Converting a double outside the target range is undefined behaviour in C++, so NaN becomes 0 and
// both ends are clamped before the cast. Truncation goes toward zero: -66.7 becomes -66.
std::int32_t saturate_i32(double value) {
  if (std::isnan(value)) return 0;
  value = std::trunc(value);
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(value);
}

std::uint32_t saturate_u32(double value) {
  if (std::isnan(value) || value <= 0) return 0;
  value = std::trunc(value);
  if (value >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  return static_cast<std::uint32_t>(value);
}

// The writer chose Save in the unsaved-changes question.
bool save_before_discarding(App& app) {
  std::optional<std::filesystem::path> target;
  if (const std::optional<std::filesystem::path> path = app.document_path.file_path()) {
    target = *path;
  } else {
    // The services are dereferenced unchecked: confirm_unsaved_changes has already returned when
    // there are no dialogs.
    target = app_actions::pick_save_path(*app.services.dialogs);
  }
  // No path was picked, which counts as not saved, so the document stays open.
  if (!target) return false;
  std::expected<std::uint64_t, std::string> written = app_actions::write_document_to_path(
      *app.editor, *target, app.document_path, app.last_key_time);
  if (!written) {
    // Shown directly rather than through show_save_failed, whose own resume would end the pause
    // confirm_unsaved_changes still holds.
    app_actions::show_save_failed_notice(*app.services.dialogs, app.window != nullptr, *target, written.error());
    return false;
  }
  update_window_title(app);
  return !app.editor->is_modified();
}

void save_window_geometry(App& app) {
  if (!app.window) return;
  const std::optional<platform::PhysicalRect> outer = app.window->outer_rect();
  if (!outer) return;
  const std::array<std::uint32_t, 2> client = app.window->inner_size();
  // The stored settings are loaded first and only the window part is replaced, so the other
  // settings survive the write.
  settings::Settings stored = settings::load_settings();
  stored.window = close_geometry(*outer, client[0], client[1], app.window->scale_factor());
  settings::save_settings(stored);
}

}  // namespace

settings::WindowGeometry close_geometry(const platform::PhysicalRect& outer, std::uint32_t client_width,
                                        std::uint32_t client_height, double scale) {
  // Written as a negation so that NaN is caught along with zero and negative scales. At scale 1.5
  // a client width of 1200 is stored as 800.
  if (!(scale > 0)) scale = 1;
  return settings::WindowGeometry{
      .x = saturate_i32(outer.x / scale),
      .y = saturate_i32(outer.y / scale),
      .width = saturate_u32(client_width / scale),
      .height = saturate_u32(client_height / scale),
  };
}

ScrollAnchor scroll_anchor_of(const render_thread::RenderFeedback* feedback, std::optional<float> current_offset,
                              double scale) {
  if (!feedback) return {};
  // Only the layout and its offset are copied out, under the lock.
  const auto [layout, published_offset] = feedback->read([](const render_thread::FeedbackValues& values) {
    return std::pair{values.layout, values.scroll_offset};
  });
  if (!layout || layout->lines.empty()) return {};
  const std::vector<text_layout::LayoutLine>& lines = layout->lines;
  const float offset = current_offset.value_or(published_offset);
  auto first_below = std::partition_point(lines.begin(), lines.end(), [&](const text_layout::LayoutLine& line) {
    return line.top + line.height <= offset;
  });
  // An offset past the last line anchors to that line, which keeps the iterator valid to read.
  if (first_below == lines.end()) first_below = std::prev(lines.end());
  if (!(scale > 0)) scale = 1;
  return ScrollAnchor{first_below->start, static_cast<float>((first_below->top - offset) / scale)};
}

bool confirm_unsaved_changes(App& app) {
  if (!app.editor || !app.editor->is_modified() || app.discard_without_prompt) return true;
  // Without dialogs the question cannot be asked, so modified text is kept and the caller is
  // refused.
  if (!app.services.dialogs) return false;
  pause_rendering(app);
  bool result = false;
  // Each choice sets the result instead of returning, so the resume below is reached whichever one
  // is made.
  switch (app_actions::ask_save_changes(*app.services.dialogs, app.window != nullptr)) {
    case app_actions::SaveChoice::Discard: result = true; break;
    case app_actions::SaveChoice::Cancel: result = false; break;
    case app_actions::SaveChoice::Save: result = save_before_discarding(app); break;
  }
  resume_rendering(app);
  return result;
}

void request_close(App& app, EventLoop& loop) {
  // A further close request while the reflection panel is up is ignored, so the question and the
  // saves do not run again.
  if (app.reflection_shown) return;
  if (!confirm_unsaved_changes(app)) return;
  save_session_for_current(app);
  save_window_geometry(app);
  snapshot_before_close(app);
  // With a reflection due, the session ends once its panel has closed.
  if (show_reflection_before_end(app)) return;
  end_session(app, loop);
}

void end_session(App& app, EventLoop& loop) {
  log_history_counts(app);
  // Recorded again because the caret or the view may have moved since request_close saved, for
  // instance while the reflection panel was up.
  save_session_for_current(app);
  neuro::summarize_session(app.neuro);
  stop_history(app);
  send_render_command(app, render_thread::Shutdown{});
  loop.exit();
}

void save_session_for_current(App& app) {
  if (!app.document_path.file_path() || !app.editor) return;
  // Hashes the editor's current markdown, where autosave passes on the value its write returned.
  save_session_state(app, compute_content_hash(app.editor->to_markdown()));
}

void save_session_state(App& app, std::uint64_t content_hash) {
  const std::optional<std::filesystem::path> path = app.document_path.file_path();
  if (!path || !app.editor) return;
  const double scale = app.window ? app.window->scale_factor() : 1.0;
  std::optional<float> offset;
  // Without a scroll cell the offset stays empty, and scroll_anchor_of falls back to the one
  // published with the layout.
  if (app.scroll_offset_cell) offset = render_thread::load_scroll_offset(*app.scroll_offset_cell);
  const ScrollAnchor anchor = scroll_anchor_of(app.render_feedback.get(), offset, scale);
  session::record_file_state(app.session, *path, app.editor->selection().head, anchor.byte, anchor.delta, content_hash,
                             *app.services.clock);
  session::save_session(app.session);
  log::get(SHELL_TARGET)->debug("session state saved for {}", path->string());
}

}  // namespace tessary::chrome::shell
