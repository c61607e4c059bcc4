/*
 * Computes the sizes, places and shapes of panel windows by plain arithmetic, without any state.
 * to_physical and dialog_outer_rect work in wider types and clamp to 32 bits only at the end.
 * dialog_outer_rect adds the frame to a client size and places the result; client_inside takes the
 * same frame off again to find the client area. rounded_rect_rows is separate and describes a
 * window's shape row by row.
 */
#include "chrome/webview/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessary::chrome::webview {

std::int32_t to_physical(double logical, double dpi) {
  if (dpi == 0.0) dpi = PANEL_DPI;
  // 100.5 at 144 dpi is 150.75 and gives 150.
  const double physical = std::trunc(logical * dpi / PANEL_DPI);
  // Tested before the cast, because converting NaN to an integer is undefined. Infinities need no
  // test, since the clamp brings them to a limit.
  if (std::isnan(physical)) return 0;
  constexpr double low = std::numeric_limits<std::int32_t>::min();
  constexpr double high = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(physical, low, high));
}

std::int32_t clamp_panel_side(std::int64_t side) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(side, MIN_PANEL_SIDE, MAX_PANEL_SIDE));
}

platform::PhysicalRect dialog_outer_rect(const platform::PhysicalRect& owner, std::int32_t client_width,
                                         std::int32_t client_height, const platform::FrameExtents& frame,
                                         const std::optional<platform::PhysicalRect>& work_area) {
  // In 64 bits: a window at the edge of the coordinate range must not wrap.
  const std::int64_t width = std::int64_t{client_width} + frame.left + frame.right;
  const std::int64_t height = std::int64_t{client_height} + frame.top + frame.bottom;
  // An owner at x 100 with width 800 and a dialog 400 wide give 100 + 400 / 2 = 300. For a dialog
  // 1000 wide the difference is negative, and x is 100 - 100 = 0.
  std::int64_t x = owner.x + (std::int64_t{owner.width} - width) / 2;
  std::int64_t y = owner.y + (std::int64_t{owner.height} - height) / 2;
  if (work_area) {
    x = std::max<std::int64_t>(x, work_area->x);
    y = std::max<std::int64_t>(y, work_area->y);
    // The right and bottom limits come last and therefore win. With a work area from 0 to 1000 and
    // a width of 1200, x becomes min(0, -200) = -200, which puts the right edge at 1000.
    x = std::min<std::int64_t>(x, std::int64_t{work_area->x} + work_area->width - width);
    y = std::min<std::int64_t>(y, std::int64_t{work_area->y} + work_area->height - height);
  }
  const auto narrow = [](std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
  };
  return {narrow(x), narrow(y), narrow(width), narrow(height)};
}

platform::PhysicalRect client_inside(const platform::PhysicalRect& outer, const platform::FrameExtents& frame) {
  return {outer.x + frame.left, outer.y + frame.top, outer.width - frame.left - frame.right,
          outer.height - frame.top - frame.bottom};
}

std::vector<platform::ShapeSpan> rounded_rect_rows(std::int32_t width, std::int32_t height,
                                                   std::int32_t ellipse_width, std::int32_t ellipse_height) {
  std::vector<platform::ShapeSpan> rows;
  if (width <= 0 || height <= 0) return rows;
  // The rectangle reaches one past the window on the right and at the
  // bottom, so the window's own last column and row are cut like the first.
  const double right = double(width) + 1;
  const double bottom = double(height) + 1;
  // Half the ellipse is the corner's radius. The upper limit keeps opposite corners from
  // overlapping, and a negative size counts as 0, which gives square corners.
  const double rx = std::clamp(ellipse_width / 2.0, 0.0, right / 2);
  const double ry = std::clamp(ellipse_height / 2.0, 0.0, bottom / 2);
  rows.reserve(static_cast<std::size_t>(height));
  for (std::int32_t y = 0; y < height; ++y) {
    // The row's centre against the corner ellipses.
    const double centre = y + 0.5;
    double inset = 0;
    double dy = 0;
    if (centre < ry) {
      dy = ry - centre;
    } else if (centre > bottom - 1 - ry) {
      // bottom - 1 equals height, so the lower corners mirror the upper ones: the last row's
      // centre is 0.5 from the edge, like that of row 0.
      dy = centre - (bottom - 1 - ry);
    }
    if (ry > 0 && dy > 0) {
      const double t = std::min(1.0, dy / ry);
      // From the ellipse equation. With both radii 8, row 0 has dy 7.5 and t 0.9375, so the inset
      // is 8 * (1 - 0.348), about 5.22.
      inset = rx * (1 - std::sqrt(1 - t * t));
    }
    // The first column whose centre is not left of the inset: for 5.22 this is ceil(4.72) = 5,
    // with its centre at 5.5.
    const auto begin = static_cast<std::int32_t>(std::ceil(inset - 0.5));
    const std::int32_t end = std::min(width, width + 1 - begin);
    // A row with no column left adds no span.
    if (end > begin) rows.push_back({y, std::max(0, begin), end});
  }
  return rows;
}

}  // namespace tessary::chrome::webview
