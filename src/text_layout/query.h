#pragma once
// Read-only geometric queries over a TextLayout: which visual line holds an
// offset or a y, the x of an offset on a line and the offset nearest an x,
// where the caret is drawn, the rectangles a selection covers, where a
// remembered scroll anchor puts the view, and which offset a pointer hits.
// None allocates except selection_rects.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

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

// The line at a document y: the first line whose bottom lies below it, or the
// last line when there is none. The layout must have lines.
std::size_t line_index_at_y(const TextLayout& layout, float y);

// The glyph range of a line, cut to the glyph list so that a malformed layout
// can never lead to a read outside it (a range that needs cutting is reported
// as a violated precondition first).
struct GlyphRange {
  std::size_t first = 0;
  std::size_t end = 0;
  bool empty() const { return first >= end; }
};
GlyphRange glyph_range(const TextLayout& layout, const LayoutLine& line);

// The pen x of the line's first glyph at or after the offset; the right edge of
// its last glyph when every glyph lies before the offset; 0 without glyphs.
float x_at_offset(const TextLayout& layout, std::size_t line_index, std::uint64_t offset);

// The offset on a visual line nearest to x (column coordinates): that of the
// first glyph whose midpoint lies right of x, else the line's end before its
// line feed; the line's start when it has no glyphs, 0 for a line index past
// the end. The offset comes from the layout, which may be older than the text:
// callers clamp it to their text.
std::uint64_t offset_at_x(const TextLayout& layout, std::size_t line_index, float x);

// The caret's x, its top y (line top plus half the leading) and its height
// (line height minus leading). Without lines: (0, 0, 24).
CaretPosition caret_position(const TextLayout& layout, std::uint64_t offset, std::uint8_t affinity);

struct SelectionRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  bool operator==(const SelectionRect&) const = default;
};

// The rectangles, one per visual line, that cover the range [start, end). A
// range ending exactly at a line's start does not touch that line; a range
// that goes on past a line feed shows it as half a line height of width.
// Empty for an empty range and for a layout without lines.
std::vector<SelectionRect> selection_rects(const TextLayout& layout, std::uint64_t start, std::uint64_t end);

// The scroll offset that puts the line holding `offset` `delta` logical px
// below the top of the view; never negative.
float scroll_offset_for_anchor(const TextLayout& layout, std::uint64_t offset, float delta, float scale);

// The offset under a pointer at (x, y) in window px with the view scrolled by
// `scroll_offset`: offset_at_x on the line at the document y, with x taken
// relative to the column's left edge. None without a layout (or without
// lines). Like every offset read from a layout, it may lie past the text or
// inside a character of a newer text.
std::optional<std::uint64_t> hit_test(const TextLayout* layout, float x, float y, float scroll_offset);

}  // namespace tessary::text_layout
