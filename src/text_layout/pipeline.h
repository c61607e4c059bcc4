#pragma once
// Small routines of the layout pipeline shared by layout and line styling.

#include <array>
#include <cstdint>

namespace tessary::text_layout {

// The inline styles that change how a run is drawn. The document's own style
// record maps onto this one, so that the pipeline knows nothing of the model.
struct RunStyleFlags {
  bool bold = false;
  bool italic = false;
  bool code = false;
  bool strikethrough = false;
  bool highlight = false;
};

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

// Highlighted text takes the highlight text colour given (the theme's, taken
// by the caller); struck text keeps 35% of its alpha (both apply together).
RunDrawAttributes run_draw_attributes(const RunStyleFlags& flags, std::array<float, 4> base_color,
                                      std::array<float, 4> highlight_text_color);

}  // namespace tessary::text_layout
