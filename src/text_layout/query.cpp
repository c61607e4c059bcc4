#include "text_layout/query.h"

#include <algorithm>

namespace tessary::text_layout {

std::size_t line_index_at(const TextLayout& layout, std::uint64_t offset) {
  const auto& lines = layout.lines;
  auto found = std::upper_bound(lines.begin(), lines.end(), offset,
                                [](std::uint64_t value, const LayoutLine& line) { return value < line.end; });
  if (found == lines.end()) return lines.empty() ? 0 : lines.size() - 1;
  return static_cast<std::size_t>(found - lines.begin());
}

std::size_t visual_line_of(const TextLayout& layout, std::uint64_t offset, std::uint8_t affinity) {
  std::size_t index = line_index_at(layout, offset);
  if (index != 0 && affinity == 0 && index < layout.lines.size() && offset == layout.lines[index].start) {
    return index - 1;
  }
  return index;
}

GlyphRange glyph_range(const TextLayout& layout, const LayoutLine& line) {
  std::size_t count = layout.glyphs.size();
  std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(line.end_glyph, count));
  std::size_t first = static_cast<std::size_t>(std::min<std::uint64_t>(line.first_glyph, end));
  return {first, end};
}

float x_at_offset(const TextLayout& layout, std::size_t line_index, std::uint64_t offset) {
  if (line_index >= layout.lines.size()) return 0;
  GlyphRange range = glyph_range(layout, layout.lines[line_index]);
  if (range.empty()) return 0;
  for (std::size_t i = range.first; i < range.end; ++i) {
    if (layout.glyphs[i].offset >= offset) return layout.glyphs[i].pen_x;
  }
  const LayoutGlyph& last = layout.glyphs[range.end - 1];
  return last.pen_x + last.advance;
}

CaretPosition caret_position(const TextLayout& layout, std::uint64_t offset, std::uint8_t affinity) {
  if (layout.lines.empty()) return {0, 0, 24};
  std::size_t index = visual_line_of(layout, offset, affinity);
  const LayoutLine& line = layout.lines[index];
  return {x_at_offset(layout, index, offset), line.top + line.leading / 2, line.height - line.leading};
}

}  // namespace tessary::text_layout
