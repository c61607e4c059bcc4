#pragma once
// Read-only geometric queries over a TextLayout that caret motion needs: which
// visual line holds an offset, the x of an offset on a line, and where the
// caret is drawn.

#include <cstddef>
#include <cstdint>

#include "text_layout/layout.h"

namespace tessary::text_layout {

struct CaretPosition {
  float x = 0;
  float y = 0;  // top of the caret
  float height = 0;
  bool operator==(const CaretPosition&) const = default;
};

// The line that holds an offset: the first line whose end is greater than it,
// or the last line when there is none. The layout must have lines.
std::size_t line_index_at(const TextLayout& layout, std::uint64_t offset);

// As line_index_at, but an offset equal to a line's start belongs to the line
// before it when the affinity is 0 (the caret drawn at the earlier line's end).
std::size_t visual_line_of(const TextLayout& layout, std::uint64_t offset, std::uint8_t affinity);

// The glyph range of a line, cut to the glyph list so that a malformed layout
// can never lead to a read outside it.
struct GlyphRange {
  std::size_t first = 0;
  std::size_t end = 0;
  bool empty() const { return first >= end; }
};
GlyphRange glyph_range(const TextLayout& layout, const LayoutLine& line);

// The pen x of the line's first glyph at or after the offset; the right edge of
// its last glyph when every glyph lies before the offset; 0 without glyphs.
float x_at_offset(const TextLayout& layout, std::size_t line_index, std::uint64_t offset);

// The caret's x, its top y (line top plus half the leading) and its height
// (line height minus leading). Without lines: (0, 0, 24).
CaretPosition caret_position(const TextLayout& layout, std::uint64_t offset, std::uint8_t affinity);

}  // namespace tessary::text_layout
