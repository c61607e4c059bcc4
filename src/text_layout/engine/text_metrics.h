#pragma once
// The lengths and colour layout takes from the current text size and theme.
// Both the UI thread and the render thread lay out, so both take them from
// here: lengths in logical pixels (the engine multiplies them by the scale).

#include <array>

#include "settings/settings.h"

namespace tessary::text_layout {

struct TextMetrics {
  std::array<float, 4> text_color{};  // the current theme's text colour
  float font_size = 0;
  float margin = 0;       // least distance between a window edge and the column
  float top_padding = 0;  // from the top of the document to its first line
  float sidebar_inset = 0;
  float line_height_scale = 0;
  bool operator==(const TextMetrics&) const = default;
};

// The font size, margin and top padding of a text size: larger text gets the
// smaller margin and the smaller top padding.
struct TextSizeLengths {
  float font_size = 0;
  float margin = 0;
  float top_padding = 0;
};
TextSizeLengths text_size_lengths(settings::TextSize size);

// The metrics of the current text size, theme and line-height scale, each
// read once from its published value (nothing is held across the reads),
// with the caller's sidebar inset.
TextMetrics text_metrics_for_size(float sidebar_inset);

}  // namespace tessary::text_layout
