/*
 * Works out where the scrollbar's track and thumb lie in the viewport, and turns such a rectangle
 * into an indexed quad appended to shared vertex and index lists.
 */
#include "fx/scrollbar/scrollbar_geometry.h"

#include <algorithm>

namespace tessary::fx {

std::optional<ScrollbarThumbGeometry> scrollbar_thumb_geometry(float scroll_offset, float content_height,
                                                               float viewport_height, float surface_width,
                                                               float scale, float hover) {
  float scrollable = content_height - viewport_height;
  // The negated comparisons also reject NaN, and they keep the divisions below away from zero.
  if (!(viewport_height > 0.0f) || !(scrollable > 0.5f)) return std::nullopt;
  float inset = 4.0f * scale;
  float track_length = std::max(viewport_height - 2.0f * inset, 1.0f);
  float min_thumb = std::min(32.0f * scale, track_length);
  float width = (7.0f + 4.0f * std::clamp(hover, 0.0f, 1.0f)) * scale;
  // The right edge stays 3 px (scaled) from the surface edge, so hovering widens the bar
  // leftwards.
  float x = surface_width - 3.0f * scale - width;
  // At scale 1, a viewport of 800 over content of 4000 gives a track of 792 and a thumb of 158.4.
  float thumb_length = std::min(track_length, std::max(min_thumb, viewport_height / content_height * track_length));
  // Overscroll is clamped away, so the thumb stays inside its track.
  float progress = std::min(scrollable, std::max(scroll_offset, 0.0f)) / scrollable;
  float thumb_y = inset + (track_length - thumb_length) * progress;
  return ScrollbarThumbGeometry{{x, inset, width, track_length}, {x, thumb_y, width, thumb_length}};
}

void push_rounded_rect(const ScrollbarRect& rect, float scroll_offset, float luminance, float alpha,
                       std::vector<GlyphVertex>& vertices, std::vector<QuadIndex>& indices) {
  float half_width = rect.width / 2.0f;
  float half_height = rect.height / 2.0f;
  float left = rect.x;
  float right = rect.x + rect.width;
  float top = rect.y + scroll_offset;
  float bottom = top + rect.height;
  std::array<float, 4> params = {luminance, alpha, half_width, half_height};
  // Must be read before the vertices are appended: with 8 already present, the indices become 8,
  // 9, 10, 10, 11, 8.
  auto base = static_cast<QuadIndex>(vertices.size());
  vertices.push_back({{left, top}, {-half_width, -half_height}, params});
  vertices.push_back({{right, top}, {half_width, -half_height}, params});
  vertices.push_back({{right, bottom}, {half_width, half_height}, params});
  vertices.push_back({{left, bottom}, {-half_width, half_height}, params});
  for (QuadIndex corner : QUAD_CORNER_ORDER) indices.push_back(base + corner);
}

}  // namespace tessary::fx
