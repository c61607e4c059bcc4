#pragma once
// Where the popups sit over the main window. Lengths are logical px scaled
// on their own by dpi / 96 (truncated toward zero; a dpi of 0 counts as 96).
// The reference is the main window's outer rectangle, its frame included.

#include <cstddef>
#include <cstdint>

#include "platform/shell/physical_rect.h"

namespace tessary::chrome::popups {

// The sizes of one kind of overlay list popup.
struct OverlayMetrics {
  std::int32_t width = 0;
  std::int32_t row_height = 0;
  std::size_t max_rows = 0;
};

inline constexpr OverlayMetrics QUICK_OPEN_METRICS{440, 24, 10};
inline constexpr OverlayMetrics RECOVER_METRICS{520, 44, 8};

// The field, the gap under it, the padding (also the corner radius and the
// slide distance) and the distance below the owner's top edge.
inline constexpr std::int32_t OVERLAY_FIELD = 28;
inline constexpr std::int32_t OVERLAY_GAP = 6;
inline constexpr std::int32_t OVERLAY_PADDING = 8;
inline constexpr std::int32_t OVERLAY_TOP_OFFSET = 80;

struct OverlayPlacement {
  // The resting rectangle; the popup starts `slide` px above it.
  platform::PhysicalRect rect;
  std::int32_t slide = 0;
  std::int32_t corner = 0;
  bool operator==(const OverlayPlacement&) const = default;
};

std::int32_t scaled(std::int32_t logical, double dpi);

// Room for `entries` rows, at least one and at most the kind's maximum,
// centred on the owner and `OVERLAY_TOP_OFFSET` below its top.
OverlayPlacement overlay_placement(const OverlayMetrics& metrics, std::size_t entries,
                                   const platform::PhysicalRect& owner, double dpi);

// The find bar: 380 × 40 at the owner's top right, 12 px in from its right
// and top edges, sliding 8 px.
inline constexpr std::int32_t FIND_BAR_WIDTH = 380;
inline constexpr std::int32_t FIND_BAR_HEIGHT = 40;
inline constexpr std::int32_t FIND_BAR_MARGIN = 12;
OverlayPlacement find_bar_placement(const platform::PhysicalRect& owner, double dpi);

}  // namespace tessary::chrome::popups
