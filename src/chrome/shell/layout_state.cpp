/*
 * Keeps a full layout of the document for the UI thread and cuts from it the band that caret and
 * pointer code work against. A layout gets in through relayout or adopt_from_feedback, and both
 * record the parameters it was made for. update_layout_viewport serves a band only while those
 * equal the window's and the settings' current values, so a changed text size outdates the layout
 * without any call here. After reset_layout_state, layout_view_for borrows the render thread's
 * band until a layout gets in again.
 */
#include "chrome/shell/layout_state.h"

#include <utility>

#include "chrome/shell/render_commands.h"
#include "settings/settings_globals.h"
#include "text_layout/engine/text_metrics.h"

namespace tessary::chrome::shell {

namespace {

// The text size's font size and the line-height scale as they are now,
// from one settings snapshot.
struct TextSizeNow {
  float font_size = 0;
  float line_height_scale = 0;
};

TextSizeNow text_size_now() {
  const std::shared_ptr<const settings::SettingsGlobals> globals = settings::settings_globals();
  return {text_layout::text_size_lengths(globals->text_size).font_size, globals->line_height_scale};
}

LayoutParams params_for(const LayoutViewport& viewport, const TextSizeNow& size) {
  return {viewport.width, viewport.scale, viewport.sidebar_inset, size.font_size, size.line_height_scale};
}

// The band build_text_layout makes reaches two viewport heights below the
// offset it was made for (and one above, never past the top), so it serves
// a viewport at that offset as long as the viewport ends inside it.
bool covers(const text_layout::LayoutBand& band, const LayoutViewport& viewport) {
  // With a band made at offset 1000 for a height of 800, the limit is 1000 + 1600 = 2600: a window
  // grown to 1500 ends at 2500 and reuses it, one grown to 1700 ends at 2700 and needs a new band.
  // Any change of offset needs a new one too.
  return band.scroll_offset == viewport.scroll_offset &&
         viewport.scroll_offset + viewport.height <= band.scroll_offset + 2 * band.viewport_height;
}

void send_document(const RenderSender* sender, const editor::Editor& editor,
                   std::unique_ptr<editor::StyleSnapshot> styles, Rope text, const editor::EditHint& hint,
                   const BreakMarker& marker, text_layout::SharedDocumentLayout layout) {
  send_render_command(sender, render_thread::DocumentChanged{std::move(styles), break_record(marker), hint,
                                                             std::move(text), editor.selection(), nullptr,
                                                             std::move(layout)});
}

}  // namespace

LayoutState::LayoutState() : LayoutState(std::make_shared<const text_layout::ShapingFaces>()) {}

// Only the shaping faces can be shared between states; the FontFaces are made anew for each.
LayoutState::LayoutState(std::shared_ptr<const text_layout::ShapingFaces> faces)
    : fonts_(std::make_unique<text_layout::FontFaces>()), engine_(std::move(faces)) {}

bool LayoutState::adopt_from_feedback(const render_thread::RenderFeedback* feedback, const editor::Editor& editor,
                                      const LayoutViewport& viewport) {
  // Recorded parameters mean the state has a layout of its own, which a published one must not
  // replace. The state is left untouched on every path that answers false, so the caller can
  // simply try again later.
  if (params_ || feedback == nullptr) return false;
  const std::shared_ptr<const render_thread::LaidOutDocument> laid_out =
      feedback->read([](const render_thread::FeedbackValues& values) { return values.laid_out; });
  if (!laid_out || !laid_out->layout) return false;
  const LayoutParams wanted = params_for(viewport, text_size_now());
  const LayoutParams made{laid_out->width, laid_out->scale, laid_out->sidebar_inset, laid_out->font_size,
                          laid_out->line_height_scale};
  // The comparison is exact: a layout made for a width of 800 is refused at 801. It also comes
  // before the text comparison, which can cost more.
  if (made != wanted) return false;
  // Equal ropes that share their tree compare at once; the layout is only
  // right for exactly this text.
  if (!(editor.text() == laid_out->text)) return false;
  // The engine gets the layout as well as published_, so that the next relayout can build on its
  // paragraphs instead of shaping the whole text.
  engine_.adopt(laid_out->layout);
  published_ = laid_out->layout;
  params_ = wanted;
  band_.reset();
  return true;
}

LayoutViewport layout_viewport(std::uint32_t width, std::uint32_t height, bool sidebar_open,
                               const platform::MainWindow* window,
                               const render_thread::ScrollOffsetCell* scroll_offset_cell) {
  LayoutViewport viewport;
  viewport.width = static_cast<float>(width);
  viewport.height = static_cast<float>(height);
  viewport.scale = window != nullptr ? static_cast<float>(window->scale_factor()) : 1.0f;
  viewport.scroll_offset =
      scroll_offset_cell != nullptr ? render_thread::load_scroll_offset(*scroll_offset_cell) : 0.0f;
  // The inset stays in logical px, 280 at any scale, while width and height are physical; it must
  // not be multiplied by the scale here.
  viewport.sidebar_inset = sidebar_open ? SIDEBAR_INSET : 0.0f;
  return viewport;
}

void relayout(LayoutState& state, const RenderSender* sender, editor::Editor& editor, const LayoutViewport& viewport,
              const editor::EditHint& hint, const BreakMarker& marker) {
  const text_layout::TextMetrics metrics = text_layout::text_metrics_for_size(viewport.sidebar_inset);
  Rope text = editor.text();
  std::unique_ptr<editor::StyleSnapshot> styles = editor.style_snapshot();
  // The engine lays out again only what the hint names, so the hint has to cover every change made
  // since the layout it last made or adopted.
  text_layout::SharedDocumentLayout layout = text_layout::layout_document(
      state.engine_, text, *styles, viewport.width, viewport.scale, *state.fonts_, metrics, hint);
  state.published_ = layout;
  // The font size and line-height scale are taken from the metrics just used, not read from the
  // settings again, so the record describes this layout even if the settings change meanwhile.
  state.params_ = LayoutParams{viewport.width, viewport.scale, viewport.sidebar_inset, metrics.font_size,
                               metrics.line_height_scale};
  // An edit can leave the parameters and the scroll offset as they were, so the old band would
  // still pass the reuse test and show the text before the edit.
  state.band_.reset();
  send_document(sender, editor, std::move(styles), std::move(text), hint, marker, std::move(layout));
}

// Takes no LayoutState: the published layout, its parameters and the cached band stay as they
// were.
void publish_layout(const RenderSender* sender, editor::Editor& editor, const editor::EditHint& hint,
                    const BreakMarker& marker, text_layout::SharedDocumentLayout layout) {
  // Nothing is copied for a command that would be dropped.
  if (sender == nullptr || !*sender) return;
  send_document(sender, editor, editor.style_snapshot(), editor.text(), hint, marker, std::move(layout));
}

// Stores the new band through a const state, so even two calls that look like plain reads must not
// run at the same time.
text_layout::SharedTextLayout update_layout_viewport(const LayoutState& state, const LayoutViewport& viewport) {
  if (!state.params_) return nullptr;
  const LayoutParams wanted = params_for(viewport, text_size_now());
  // Checked against the settings of this moment, not those of the last relayout; a mismatch yields
  // no band rather than one with outdated positions.
  if (*state.params_ != wanted) return nullptr;
  if (state.band_ && state.band_->params == wanted && covers(state.band_->band, viewport)) {
    return state.band_->layout;
  }
  if (!state.published_) return nullptr;
  const text_layout::LayoutBand band{viewport.scroll_offset, viewport.height};
  auto layout = std::make_shared<const text_layout::TextLayout>(text_layout::build_text_layout(*state.published_, band));
  state.band_ = LayoutState::CachedBand{wanted, band, layout};
  return layout;
}

void reset_layout_state(LayoutState& state) {
  // Clearing the cache keeps the old document's paragraphs out of the next layout. Emptying the
  // parameters below is what lets adopt_from_feedback accept a layout again.
  state.engine_.clear_cache();
  state.published_.reset();
  state.params_.reset();
  state.band_.reset();
}

text_layout::LayoutView current_layout(const render_thread::RenderFeedback& feedback,
                                       const render_thread::ScrollOffsetCell& scroll_offset_cell) {
  text_layout::LayoutView view = feedback.read([](const render_thread::FeedbackValues& values) {
    return text_layout::LayoutView{values.layout, 0.0f, values.viewport_height};
  });
  // Replaces the 0 filled in above: the offset lives in its own cell, apart from the feedback
  // values, and is read at the moment of the call.
  view.scroll_offset = render_thread::load_scroll_offset(scroll_offset_cell);
  return view;
}

text_layout::LayoutView layout_view_for(const LayoutState& state, const LayoutViewport& viewport,
                                        const render_thread::RenderFeedback* feedback,
                                        const render_thread::ScrollOffsetCell* scroll_offset_cell) {
  // The UI thread's band goes with the window's own offset and height; the borrowed one below
  // brings the render thread's. The last case has a null layout, which callers must expect.
  if (text_layout::SharedTextLayout band = update_layout_viewport(state, viewport)) {
    return {std::move(band), viewport.scroll_offset, viewport.height};
  }
  if (feedback != nullptr && scroll_offset_cell != nullptr) return current_layout(*feedback, *scroll_offset_cell);
  return {nullptr, 0.0f, viewport.height};
}

}  // namespace tessary::chrome::shell
