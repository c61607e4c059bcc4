#pragma once
// Small routines of the layout pipeline shared by layout and line styling.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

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

// One cluster of a shaped paragraph: the glyphs that show one grapheme (or
// one ligature), which always stay together on a line. `offset` is the byte
// offset of the cluster's first byte in the paragraph text; `x` is measured
// from the paragraph's start and `advance` is the sum of the cluster's glyph
// advances.
struct ShapedCluster {
  std::uint64_t offset = 0;
  float x = 0;
  float advance = 0;
};

// Where a new visual line starts: at cluster `cluster` of run `run` (indices
// into the spans given to break_lines). The clusters that follow are drawn
// `x` further left, so the new line starts at the column's edge.
struct LineBreak {
  std::uint64_t run = 0;
  std::uint64_t cluster = 0;
  float x = 0;
  bool operator==(const LineBreak&) const = default;
};

// Breaks one shaped paragraph into visual lines `width` wide, greedily, after
// spaces and tabs; a word longer than the line is broken between clusters.
// Trailing white space hangs at the end of the line it ends. The paragraph
// has one line more than there are breaks. Every break lies on a cluster, never
// before the first cluster of a line (a cluster wider than the line sits alone
// on it) and never at the end of the paragraph, so no line is empty. Runs may
// be empty; the clusters of all runs are in text order.
std::vector<LineBreak> break_lines(std::span<const std::span<const ShapedCluster>> runs, std::string_view text,
                                   float width);

}  // namespace tessary::text_layout
