#pragma once
// Small routines of the layout pipeline shared by layout and line styling.

#include <array>
#include <cstdint>

#include "document/types.h"

namespace tessary::text_layout {

// What the glyph pipeline needs to draw a run: its face (bit 0 bold, bit 1
// italic, bit 2 monospace), its colour after highlight and strike-through,
// and the decoration flags.
struct RunDrawAttributes {
  std::array<float, 4> color{};
  std::uint8_t face = 0;
  bool strikethrough = false;
  bool highlight = false;
  bool code = false;
  bool operator==(const RunDrawAttributes&) const = default;
};

// Highlighted text takes the current theme's highlight text colour; struck
// text keeps 35% of its alpha (both apply together).
RunDrawAttributes run_draw_attributes(const document::InlineStyle& style, std::array<float, 4> base_color);

}  // namespace tessary::text_layout
