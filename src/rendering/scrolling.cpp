// The renderer's scrolling: the view transform, direct offset changes,
// keeping the caret in view, the scrollbar's geometry and fade, and the
// band laid out afresh when the view nears the edge of the one it has.

#include <algorithm>
#include <cmath>
#include <limits>

#include "fx/animation/animation_set.h"
#include "fx/animation/glyph_instance.h"
#include "fx/scrollbar/scrollbar_geometry.h"
#include "rendering/renderer.h"
#include "text_layout/query.h"

namespace tessary::rendering {

float Renderer::viewport_height() const {
  return std::max(static_cast<float>(context_.config.height) - bottom_reserve_, 0.0f);
}

void Renderer::write_view_uniform() {
  Uniforms view =
      projection_for(context_.config.width, context_.config.height, scroll_.offset(), content_offset_x_);
  context_.device->write_buffer(*pipelines_.projection, 0, std::as_bytes(std::span(&view, 1)));
  pacer_.request_full_frame();
}

void Renderer::scroll_to_offset(float target) {
  scroll_.scroll_to(target);
  write_view_uniform();
}

void Renderer::reset_scroll() {
  scroll_.reset();
  write_view_uniform();
}

void Renderer::update_scroll_extent() {
  const float before = scroll_.offset();
  scroll_.set_extent(bottom_padding_ * scale_factor_ + content_height_, viewport_height());
  // The extent pulled the offset back (a shorter text with the view at its
  // end): every row moved on screen, not only the ones that changed.
  if (scroll_.offset() != before) pacer_.request_full_frame();
}

void Renderer::ensure_caret_visible(std::uint64_t head, std::uint8_t affinity, bool animated) {
  if (!animated) caret_snapped_ = true;
  if (!current_layout_) {
    if (animated) scroll_.stop_easing();
    return;
  }
  const float viewport = viewport_height();
  const float margin = CARET_MARGIN * scale_factor_;
  const float bottom_margin = margin + bottom_padding_ * scale_factor_;
  if (margin + bottom_margin > viewport) {
    if (animated) scroll_.stop_easing();
    return;
  }
  const text_layout::CaretPosition caret = text_layout::caret_position(*current_layout_, head, affinity);
  const float offset = scroll_.offset();
  float target = 0;
  if (offset + margin > caret.y) {
    target = caret.y - margin;
  } else if (caret.y + caret.height > offset + viewport - bottom_margin) {
    target = caret.y + caret.height - viewport + bottom_margin;
  } else {
    if (animated) scroll_.stop_easing();
    return;
  }
  target = std::clamp(target, 0.0f, scroll_.max_offset());
  if (!animated) {
    scroll_.scroll_to(target);
    // Not a scroll command: nothing else redraws the rows this moved.
    if (scroll_.offset() != offset) pacer_.request_full_frame();
    return;
  }
  // A jump further than 2400 px, a retargeted jump or a smooth follow; the
  // controller picks (and ends a rubber-band return first).
  scroll_.follow(target);
}

std::optional<ScrollbarGeometry> Renderer::scrollbar_geometry() const {
  const float extent = bottom_padding_ * scale_factor_ + content_height_;
  const float viewport = viewport_height();
  const float width = static_cast<float>(context_.config.width);
  const auto thumb = fx::scrollbar_thumb_geometry(scroll_.offset(), extent, viewport, width, scale_factor_, 1.0f);
  if (!thumb) return std::nullopt;
  return ScrollbarGeometry{width - SCROLLBAR_STRIP * scale_factor_,
                           thumb->track.y,
                           thumb->track.height,
                           thumb->thumb.y,
                           thumb->thumb.height,
                           std::max(extent - viewport, 0.0f)};
}

void Renderer::advance_scrollbar_fade(float dt) {
  if (!step_scrollbar_fade(scrollbar_fade_, scroll_.offset(), scrollbar_hovered_, std::min(dt, 0.1f))) return;
  pacer_.raise_rate(60);
  const float strip = SCROLLBAR_STRIP * scale_factor_;
  pacer_.add_damage_rect({static_cast<float>(context_.config.width) - strip, scroll_.offset(), strip,
                          viewport_height()});
}

bool Renderer::scroll_rebuild() {
  if (!current_layout_ || !document_layout_) return false;
  const float h = static_cast<float>(context_.config.height);
  const float margin = h / 2;
  const float offset = scroll_.offset();
  const text_layout::TextLayout& band = *current_layout_;
  const bool short_at_top = band.band_top > band.first_top && band.band_top + margin > offset;
  const bool short_at_bottom = band.band_bottom - margin < offset + h && band.band_bottom < band.document_bottom;
  if (!short_at_top && !short_at_bottom) return false;
  const bool outside = offset >= band.band_bottom || band.band_top >= offset + h;
  // Running glyph animations are only cut short when the view has left
  // their band altogether.
  if (fx::animation::has_running_animations(animations_) && !outside) return false;

  RenderLayout fresh = layout_band_for_render(*text_, *document_layout_, {offset, h});
  after_atlas_growth(fresh.growths);
  content_height_ = fresh.layout.content_height;

  fx::animation::clear_animations(animations_);
  fx::animation::plan_layout_animations(
      animations_,
      fx::animation::capture_glyph_instances(fresh.layout.glyphs, text_->atlas, fresh.layout.content_height),
      editor::EditHint::none(), offset, offset + h);
  marker_quads_ = std::move(fresh.marker_quads);
  write_static_glyph_layer(fresh.text_quads, fresh.layout.column_left_x);
  rebuild_text_group();
  // The new band's decorations and underlines; the band becomes current.
  build_decoration_layers(std::make_shared<const text_layout::TextLayout>(std::move(fresh.layout)));
  build_range_layers();

  quads_dirty_ = true;
  {
    // The same text at the same place: the scroll that led here paces it.
    auto motion = pacer_.motion_scope();
    pacer_.add_damage_rect({0, offset, static_cast<float>(context_.config.width), h});
  }
  update_scroll_extent();
  return true;
}

void Renderer::update_caret_target(std::uint64_t head, std::uint8_t affinity, bool drag_selecting) {
  if (!current_layout_) return;
  const text_layout::CaretPosition at = text_layout::caret_position(*current_layout_, head, affinity);
  const bool jumping = scroll_.phase() == fx::ScrollPhase::Jump;
  set_caret_target(caret_, at.x, at.y, at.height, current_layout_->column_left_x, take_caret_snapped(), drag_selecting,
                   {scroll_.offset(), static_cast<float>(context_.config.height), jumping, scroll_.jump_to()});
}


}  // namespace tessary::rendering
