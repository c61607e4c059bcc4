/*
 * Answers geometric questions in two steps: find the visual line by offset or by height, then
 * search that line's glyphs. Carets and selections go from offset to line to x, while a pointer
 * hit goes from y to line to offset. The line searches halve the list, so line ends and line
 * bottoms must not decrease from one line to the next.
 */
#include "text_layout/query.h"

#include <algorithm>

#include "core/check.h"

namespace tessary::text_layout {

namespace {

constexpr const char* LOG_TARGET = "tessary::text_layout";

}  // namespace

std::size_t line_index_at(const TextLayout& layout, std::uint64_t offset) {
  const auto& lines = layout.lines;
  auto found = std::upper_bound(lines.begin(), lines.end(), offset,
                                [](std::uint64_t value, const LayoutLine& line) { return value < line.end; });
  // The 0 for an empty layout is no valid index, so callers check for lines before using it.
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

std::size_t line_index_at_y(const TextLayout& layout, float y) {
  const auto& lines = layout.lines;
  // A y exactly on a shared edge belongs to the lower line. The negated test also sends a NaN y to
  // the last line.
  auto found = std::partition_point(lines.begin(), lines.end(),
                                    [y](const LayoutLine& line) { return !(line.top + line.height > y); });
  if (found == lines.end()) return lines.empty() ? 0 : lines.size() - 1;
  return static_cast<std::size_t>(found - lines.begin());
}

GlyphRange glyph_range(const TextLayout& layout, const LayoutLine& line) {
  std::size_t count = layout.glyphs.size();
  TESSARY_PRECONDITION(line.first_glyph <= line.end_glyph && line.end_glyph <= count, LOG_TARGET);
  // The end is cut first and the start then cut to it, so the range cannot be inverted: with 5
  // glyphs, 7..9 becomes the empty range 5..5.
  std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(line.end_glyph, count));
  std::size_t first = static_cast<std::size_t>(std::min<std::uint64_t>(line.first_glyph, end));
  return {first, end};
}

float x_at_offset(const TextLayout& layout, std::size_t line_index, std::uint64_t offset) {
  if (line_index >= layout.lines.size()) return 0;
  GlyphRange range = glyph_range(layout, layout.lines[line_index]);
  if (range.empty()) return 0;
  // The glyphs of a line are in text order, so the first one at or after the
  // offset is found by halving; a selection over a chapter asks this twice
  // per line.
  auto first = layout.glyphs.begin() + static_cast<std::ptrdiff_t>(range.first);
  auto end = layout.glyphs.begin() + static_cast<std::ptrdiff_t>(range.end);
  // An offset inside a cluster gets the x of the next one: with glyphs at offsets 4 and 7, offset
  // 5 answers the pen x of the glyph at 7.
  auto found = std::partition_point(first, end, [offset](const LayoutGlyph& glyph) { return glyph.offset < offset; });
  if (found != end) return found->pen_x;
  const LayoutGlyph& last = *(end - 1);
  return last.pen_x + last.advance;
}

std::uint64_t offset_at_x(const TextLayout& layout, std::size_t line_index, float x) {
  if (line_index >= layout.lines.size()) return 0;
  const LayoutLine& line = layout.lines[line_index];
  GlyphRange range = glyph_range(layout, line);
  if (range.empty()) return line.start;
  for (std::size_t i = range.first; i < range.end; ++i) {
    // A glyph with pen x 10 and advance 8 has its midpoint at 14: x = 13 answers its offset, x =
    // 14 moves on to the next glyph.
    if (layout.glyphs[i].midpoint() > x) return layout.glyphs[i].offset;
  }
  return line.content_end();
}

CaretPosition caret_position(const TextLayout& layout, std::uint64_t offset, std::uint8_t affinity) {
  if (layout.lines.empty()) return {0, 0, 24};
  std::size_t index = visual_line_of(layout, offset, affinity);
  const LayoutLine& line = layout.lines[index];
  // The x must be taken on the line the affinity chose: at a soft wrap the same offset is the
  // right edge of one line and the left edge of the next.
  return {x_at_offset(layout, index, offset), line.top + line.leading / 2, line.height - line.leading};
}

std::vector<SelectionRect> selection_rects(const TextLayout& layout, std::uint64_t start, std::uint64_t end) {
  std::vector<SelectionRect> rects;
  if (start >= end || layout.lines.empty()) return rects;
  const std::size_t first = line_index_at(layout, start);
  std::size_t last = line_index_at(layout, end);
  if (last != 0 && end == layout.lines[last].start) --last;
  // Keeps the unsigned count below from wrapping round.
  if (last < first) return rects;
  rects.reserve(last - first + 1);
  for (std::size_t index = first; index <= last; ++index) {
    const LayoutLine& line = layout.lines[index];
    const std::uint64_t content_end = line.content_end();
    const float x0 = x_at_offset(layout, index, std::max(start, line.start));
    float x1 = x_at_offset(layout, index, std::min(content_end, end));
    // The selected line feed shows as a stub past the line's last glyph.
    if (end > content_end && line.has_newline != 0) x1 += line.height / 2;
    // A line with nothing to show is dropped. A blank line has x0 = x1 = 0 and shows only by its
    // line-feed stub, 12 px wide at a height of 24.
    if (x0 < x1) rects.push_back({x0, line.top, x1 - x0, line.height});
  }
  return rects;
}

float scroll_offset_for_anchor(const TextLayout& layout, std::uint64_t offset, float delta, float scale) {
  const float top = layout.lines.empty() ? 0.0f : layout.lines[line_index_at(layout, offset)].top;
  // The scale turns the logical delta into the layout's physical pixels: top 300, delta 50 and
  // scale 2 give 200.
  const float scroll = top - delta * scale;
  return scroll > 0 ? scroll : 0.0f;  // also 0 when the stored delta made it NaN
}

std::optional<std::uint64_t> hit_test(const TextLayout* layout, float x, float y, float scroll_offset) {
  if (layout == nullptr || layout->lines.empty()) return std::nullopt;
  // Positions above or below the text fall to the first or last line, so a layout with lines
  // always yields an offset.
  const std::size_t line = line_index_at_y(*layout, y + scroll_offset);
  return offset_at_x(*layout, line, x - layout->column_left_x);
}

}  // namespace tessary::text_layout
