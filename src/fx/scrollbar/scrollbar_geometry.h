#pragma once
// The thin overlay scrollbar at the right edge of the writing surface: the
// track and thumb rectangles, and the vertices that carry them to the
// scrollbar pipeline as stadium shapes.

#include <optional>
#include <vector>

#include "fx/quad/glyph_vertex.h"

namespace tessary::fx {

// Physical px; x from the surface's left edge, y from the viewport's top.
struct ScrollbarRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  bool operator==(const ScrollbarRect&) const = default;
};

struct ScrollbarThumbGeometry {
  ScrollbarRect track;
  ScrollbarRect thumb;
  bool operator==(const ScrollbarThumbGeometry&) const = default;
};

// Absent when the viewport is empty or the content is at most 0.5 px taller
// than it. `hover` in [0, 1] widens the bar from 7 to 11 px (scaled).
std::optional<ScrollbarThumbGeometry> scrollbar_thumb_geometry(float scroll_offset, float content_height,
                                                               float viewport_height, float surface_width,
                                                               float scale, float hover);

// Appends one rectangle (viewport coordinates) as four vertices and six
// indices. Each vertex carries its position in document space (y moved by
// the scroll offset so the scrolling projection keeps it still on screen),
// its offset from the centre in the uv slot and (luminance, alpha, half
// width, half height) in the colour slot.
void push_rounded_rect(const ScrollbarRect& rect, float scroll_offset, float luminance, float alpha,
                       std::vector<GlyphVertex>& vertices, std::vector<QuadIndex>& indices);

}  // namespace tessary::fx
