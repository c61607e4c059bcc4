#pragma once
// The UI thread's own layout of the document, beside the render thread's:
// caret and page motions, pointer hit tests and scripted input need a layout
// at once, without waiting for a frame. After every edit the text is laid
// out again on the UI thread's engine (only the paragraphs the edit hint
// names) and the result travels to the render thread with the document.
//
// A layout view is the band of that layout around the view; while the UI
// layout is missing or was made for other parameters, the render thread's
// published band is borrowed instead of laying out again.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "core/channel.h"
#include "editor/rich/wysiwyg_editor.h"
#include "editor/target.h"
#include "editor/undo/edit_hint.h"
#include "platform/shell/window_shell.h"
#include "render_thread/render_command.h"
#include "render_thread/render_feedback.h"
#include "text_layout/engine/font_faces.h"
#include "text_layout/engine/layout_engine.h"
#include "text_layout/pointer/pointer.h"

namespace tessary::chrome::shell {

inline constexpr std::string_view LOG_TARGET = "tessary::chrome::shell::layout";

// The room the open sidebar takes, logical px.
inline constexpr float SIDEBAR_INSET = 280.0f;

using RenderSender = Sender<render_thread::RenderCommand>;

// The window as layout sees it.
struct LayoutViewport {
  float width = 0;   // inner size, physical px
  float height = 0;  // inner size, physical px
  float scale = 1;
  float scroll_offset = 0;  // the render thread's, physical px
  float sidebar_inset = 0;  // logical px
  bool operator==(const LayoutViewport&) const = default;
};

// What the last full layout was made for. Neither the height nor the scroll
// offset: a full layout covers the whole document.
struct LayoutParams {
  float width = 0;
  float scale = 1;
  float sidebar_inset = 0;
  float font_size = 0;
  float line_height_scale = 0;
  bool operator==(const LayoutParams&) const = default;
};

// The rich editor's break line of the last command, if it made one. The raw
// editor never has one.
using BreakMarker = std::optional<editor::SceneBreakCue>;

class LayoutState {
 public:
  // An engine with the shaping faces of its own.
  LayoutState();
  // An engine over shaping faces shared with other engines.
  explicit LayoutState(std::shared_ptr<const text_layout::ShapingFaces> faces);

  // None until the first relayout or adoption, and after every reset.
  const std::optional<LayoutParams>& params() const { return params_; }
  // The layout last sent to the render thread.
  const text_layout::SharedDocumentLayout& published() const { return published_; }
  const text_layout::LayoutCounters& counters() const { return engine_.counters(); }
  bool has_cached_band() const { return band_.has_value(); }

  // Takes over the render thread's last full layout instead of laying the
  // same text out again: only while this state has no layout of its own,
  // and only when that layout was made from the editor's current text for
  // the viewport's width, scale and inset and the current text size and
  // line-height scale. True when it did. A later relayout then lays out
  // only what its edit hint names.
  bool adopt_from_feedback(const render_thread::RenderFeedback* feedback, const editor::Editor& editor,
                           const LayoutViewport& viewport);

 private:
  friend void relayout(LayoutState& state, const RenderSender* sender, editor::Editor& editor,
                       const LayoutViewport& viewport, const editor::EditHint& hint, const BreakMarker& marker);
  friend text_layout::SharedTextLayout update_layout_viewport(const LayoutState& state,
                                                              const LayoutViewport& viewport);
  friend void reset_layout_state(LayoutState& state);

  // The band last made, with what it was made for. The viewport height is
  // no part of the key: a band serves any height it still covers.
  struct CachedBand {
    LayoutParams params;
    text_layout::LayoutBand band;
    text_layout::SharedTextLayout layout;
  };

  // FreeType faces are bound to one thread and cannot move; the state can.
  std::unique_ptr<text_layout::FontFaces> fonts_;
  text_layout::LayoutEngine engine_;
  std::optional<LayoutParams> params_;
  text_layout::SharedDocumentLayout published_;
  // Filled by layout views, which only read the state otherwise.
  mutable std::optional<CachedBand> band_;
};

// The viewport of a window of `width` × `height` physical px: the window's
// scale (1 without a window), the render thread's scroll offset (0 before it
// shares one) and the sidebar's inset while it is open.
LayoutViewport layout_viewport(std::uint32_t width, std::uint32_t height, bool sidebar_open,
                               const platform::MainWindow* window,
                               const render_thread::ScrollOffsetCell* scroll_offset_cell);

// Lays the editor's text out for the viewport after the edit `hint`
// describes, keeps the result as the published layout with its parameters,
// drops the cached band and sends the document with the layout to the
// render thread as one DocumentChanged.
void relayout(LayoutState& state, const RenderSender* sender, editor::Editor& editor, const LayoutViewport& viewport,
              const editor::EditHint& hint, const BreakMarker& marker);

// Sends one DocumentChanged: the editor's styles, text and selection, the
// break marker, the hint and `layout`. Dropped without a render thread.
void publish_layout(const RenderSender* sender, editor::Editor& editor, const editor::EditHint& hint,
                    const BreakMarker& marker, text_layout::SharedDocumentLayout layout);

// The band of the published layout around the viewport, or none when there
// is no layout or it was made for other parameters (the caller falls back to
// the render thread's). The band last made is reused while the viewport
// stays at its scroll offset and inside what it covers.
text_layout::SharedTextLayout update_layout_viewport(const LayoutState& state, const LayoutViewport& viewport);

// The document was replaced: the engine forgets its paragraphs and the state
// its layout, parameters and band, until the next relayout or adoption.
void reset_layout_state(LayoutState& state);

// The render thread's band, its current scroll offset and its viewport height.
text_layout::LayoutView current_layout(const render_thread::RenderFeedback& feedback,
                                       const render_thread::ScrollOffsetCell& scroll_offset_cell);

// The layout a caret motion or a pointer works against: the UI thread's band
// when it is current, else the render thread's when it shares one, else no
// layout at offset 0 with the window's height.
text_layout::LayoutView layout_view_for(const LayoutState& state, const LayoutViewport& viewport,
                                        const render_thread::RenderFeedback* feedback,
                                        const render_thread::ScrollOffsetCell* scroll_offset_cell);

}  // namespace tessary::chrome::shell
