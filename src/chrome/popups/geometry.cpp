/*
 * Turns the owner's rectangle and a dpi into the resting place of a popup. Each length is scaled
 * by itself, and sums are made in 64 bits, then saturated to 32, so extreme owner positions do not
 * overflow.
 */
#include "chrome/popups/geometry.h"

#include <algorithm>

#include "chrome/popups/fade.h"

namespace tessary::chrome::popups {

std::int32_t scaled(std::int32_t logical, double dpi) {
  const double effective = dpi == 0.0 ? 96.0 : dpi;
  // At 120 dpi, 28 gives 35 and 6 gives 7, truncated from 7.5.
  return saturating_int(static_cast<double>(logical) * effective / 96.0);
}

OverlayPlacement overlay_placement(const OverlayMetrics& metrics, std::size_t entries,
                                   const platform::PhysicalRect& owner, double dpi) {
  // No entries still take one row, and 25 in quick open take 10. max_rows must be at least 1,
  // since std::clamp is undefined for crossed bounds.
  const std::size_t rows = std::clamp<std::size_t>(entries, 1, metrics.max_rows);
  const std::int32_t width = scaled(metrics.width, dpi);
  const std::int32_t padding = scaled(OVERLAY_PADDING, dpi);
  // Quick open with 3 rows at 96 dpi: 28 + 6 + 72 + 16 = 122.
  const std::int64_t height = static_cast<std::int64_t>(scaled(OVERLAY_FIELD, dpi)) + scaled(OVERLAY_GAP, dpi) +
                              static_cast<std::int64_t>(rows) * scaled(metrics.row_height, dpi) + 2LL * padding;
  const std::int64_t x = static_cast<std::int64_t>(owner.x) + (static_cast<std::int64_t>(owner.width) - width) / 2;
  const std::int64_t y = static_cast<std::int64_t>(owner.y) + scaled(OVERLAY_TOP_OFFSET, dpi);
  return OverlayPlacement{{saturating_int(static_cast<double>(x)), saturating_int(static_cast<double>(y)), width,
                           saturating_int(static_cast<double>(height))},
                          padding,
                          padding};
}

OverlayPlacement find_bar_placement(const platform::PhysicalRect& owner, double dpi) {
  const std::int32_t width = scaled(FIND_BAR_WIDTH, dpi);
  const std::int32_t height = scaled(FIND_BAR_HEIGHT, dpi);
  const std::int32_t margin = scaled(FIND_BAR_MARGIN, dpi);
  const std::int64_t right = static_cast<std::int64_t>(owner.x) + owner.width;
  // At 96 dpi, an owner at x 0 and 1000 wide gives 1000 - 380 - 12 = 608.
  const std::int64_t x = right - width - margin;
  const std::int64_t y = static_cast<std::int64_t>(owner.y) + margin;
  return OverlayPlacement{{saturating_int(static_cast<double>(x)), saturating_int(static_cast<double>(y)), width,
                           height},
                          scaled(OVERLAY_PADDING, dpi),
                          scaled(OVERLAY_PADDING, dpi)};
}

}  // namespace tessary::chrome::popups
