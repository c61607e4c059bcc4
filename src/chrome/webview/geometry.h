#pragma once
// Sizes and places of panel windows, as pure functions of what the window
// system reports.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/shell/panel_window.h"

namespace tessary::chrome::webview {

// Panel windows are laid out at 96 dpi in the window system's logical px;
// it applies the window scale itself.
inline constexpr double PANEL_DPI = 96.0;

// The largest window side X can carry, and the smallest any window has.
inline constexpr std::int32_t MIN_PANEL_SIDE = 1;
inline constexpr std::int32_t MAX_PANEL_SIDE = 32767;

// logical × dpi / 96 in double precision, truncated toward zero and
// saturated to the 32-bit range; NaN gives 0 and a dpi of 0 counts as 96.
std::int32_t to_physical(double logical, double dpi);

// Keeps a side a page may have chosen between 1 and 32767.
std::int32_t clamp_panel_side(std::int64_t side);

// The outer rectangle of a dialog window: its client size plus the frame,
// centred on the owner's outer rectangle (halves truncated toward zero),
// then moved into the work area (left and top edge first, then right and
// bottom, so one larger than the work area has its right and bottom edges on
// the work area's). Without a work area the centred place stays.
platform::PhysicalRect dialog_outer_rect(const platform::PhysicalRect& owner, std::int32_t client_width,
                                         std::int32_t client_height, const platform::FrameExtents& frame,
                                         const std::optional<platform::PhysicalRect>& work_area);

// The client rectangle inside an outer rectangle.
platform::PhysicalRect client_inside(const platform::PhysicalRect& outer, const platform::FrameExtents& frame);

// The rows of a rounded rectangle from (0, 0) to (width + 1, height + 1)
// whose corners are quarter ellipses of the given width and height, clipped
// to a window of width × height: one span per row, top to bottom.
std::vector<platform::ShapeSpan> rounded_rect_rows(std::int32_t width, std::int32_t height,
                                                   std::int32_t ellipse_width, std::int32_t ellipse_height);

}  // namespace tessary::chrome::webview
