#pragma once
// What the renderer publishes of its overlay scrollbar, and the distances
// that keep the caret in view. The scrolling itself is done by the
// renderer's own operations (scrolling.cpp).

#include <cstdint>

namespace tessary::rendering {

// Physical px, y from the viewport's top. The UI thread's pointer code hit
// tests it: a press right of `hit_left` is on the scrollbar.
struct ScrollbarGeometry {
  float hit_left = 0;
  float track_top = 0;
  float track_height = 0;
  float thumb_top = 0;
  float thumb_height = 0;
  float max_scroll = 0;
  bool operator==(const ScrollbarGeometry&) const = default;
};

// The caret is kept this far (times the scale) below the viewport's top and,
// with the bottom padding added, above its bottom.
inline constexpr float CARET_MARGIN = 60.0f;
// The strip at the right edge where the pointer counts as over the
// scrollbar, and which the scrollbar's fade redraws (times the scale).
inline constexpr float SCROLLBAR_STRIP = 16.0f;

}  // namespace tessary::rendering
