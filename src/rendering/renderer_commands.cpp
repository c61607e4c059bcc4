// What the render thread's commands change in the renderer beyond a single
// store: direct scrolling, the scrollbar's hover, the selection's flash and
// the column's inset for the sidebar.

#include <algorithm>
#include <cmath>

#include "rendering/renderer.h"
#include "text_layout/query.h"

namespace tessary::rendering {

void Renderer::scroll_by(float delta) {
  // A jump owns the offset until it lands; the view is still written, so a
  // wheel during a jump costs one frame and nothing else.
  if (scroll_.phase() != fx::ScrollPhase::Jump && std::isfinite(delta)) scroll_.set_offset(scroll_.offset() - delta);
  write_view_uniform();
}

void Renderer::scroll_page(bool down) {
  const float page = 0.9f * viewport_height();
  scroll_to_offset(scroll_.offset() + (down ? page : -page));
}

void Renderer::restore_scroll_anchor(std::uint64_t byte, float delta) {
  if (!current_layout_) return;
  scroll_to_offset(text_layout::scroll_offset_for_anchor(*current_layout_, byte, delta, scale_factor_));
}

void Renderer::hover_scrollbar() {
  scrollbar_hovered_ = bottom_padding_ * scale_factor_ + content_height_ > viewport_height() + 0.5f;
  if (scrollbar_hovered_) wake_scrollbar_fade(scrollbar_fade_);
}

void Renderer::flash_selection() {
  selection_flash_ = {true, 0};
  pacer_.raise_rate(60);
}

void Renderer::restart_blink() { restart_caret_blink(caret_, clock_->steady_now()); }

void Renderer::set_sidebar_inset(float inset, bool animate) {
  if (!(std::fabs(inset - sidebar_inset_) >= 0.5f)) return;
  if (animate) {
    // From where the column is drawn now, slide included.
    const float drawn_x = (current_layout_ ? current_layout_->column_left_x : 0.0f) + content_offset_x_;
    set_pending_column_shift(drawn_x, inset > sidebar_inset_ ? SLIDE_OPEN_SECS : SLIDE_CLOSE_SECS);
  } else {
    sidebar_slide_.active = 0;
    content_slide_.reset();
    if (content_offset_x_ != 0) {
      content_offset_x_ = 0;
      write_view_uniform();
    }
  }
  sidebar_inset_ = inset;
}

}  // namespace tessary::rendering
