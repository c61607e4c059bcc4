#include "rendering/decoration_layers.h"

#include <algorithm>

#include "text_layout/query.h"

namespace tessary::rendering {

namespace {

using fx::animation::DisplacedGlyph;
using text_layout::LayoutLine;
using text_layout::TextLayout;

// The line whose start is the last at or before the offset (the first line
// for an offset before every start).
std::size_t line_starting_at_or_before(const TextLayout& layout, std::uint64_t offset) {
  const auto after = std::upper_bound(layout.lines.begin(), layout.lines.end(), offset,
                                      [](std::uint64_t value, const LayoutLine& line) { return value < line.start; });
  return after == layout.lines.begin() ? 0 : static_cast<std::size_t>(after - layout.lines.begin()) - 1;
}

// How far the first displaced glyph of [start, end) is drawn from its place.
float displacement_in(std::span<const DisplacedGlyph> displaced, std::uint64_t start, std::uint64_t end) {
  for (const DisplacedGlyph& glyph : displaced) {
    if (glyph.key >= start && glyph.key < end) return glyph.dy;
  }
  return 0;
}

// The animated quads looked up by the offset of their glyph. They come in
// glyph order, so a lookup is a binary search; a list out of that order is
// searched from the front.
class QuadsByKey {
 public:
  explicit QuadsByKey(std::span<const text_layout::GlyphQuad> quads)
      : quads_(quads), sorted_(std::ranges::is_sorted(quads, {}, &text_layout::GlyphQuad::key)) {}

  // The first quad of the glyph at `key`, if one is drawn.
  const text_layout::GlyphQuad* find(std::uint64_t key) const {
    if (quads_.empty()) return nullptr;
    if (sorted_) {
      const auto found = std::ranges::lower_bound(quads_, key, {}, &text_layout::GlyphQuad::key);
      return found != quads_.end() && found->key == key ? &*found : nullptr;
    }
    const auto found = std::ranges::find(quads_, key, &text_layout::GlyphQuad::key);
    return found != quads_.end() ? &*found : nullptr;
  }

 private:
  std::span<const text_layout::GlyphQuad> quads_;
  bool sorted_ = true;
};

// The x of an offset on a line: an animated quad's when one starts there,
// else the layout's.
// Where an underline ends at `offset`: the caret x there, moved as far as the
// glyph there is drawn from its place at rest (a glyph's ink starts a bearing
// away from the caret x, so its own x would shift every underline end as
// soon as anything animates).
float x_of(const QuadsByKey& quads, const fx::animation::GlyphSnapshot* rest, const TextLayout& layout,
           std::size_t line, std::uint64_t offset) {
  const float at_rest = text_layout::x_at_offset(layout, line, offset);
  const text_layout::GlyphQuad* quad = quads.find(offset);
  if (quad == nullptr) return at_rest;
  if (rest == nullptr) return quad->x;
  const std::optional<std::uint32_t> index = fx::animation::find_instance(*rest, {offset, 0});
  return index ? at_rest + (quad->x - rest->instances[*index].rect.x) : at_rest;
}

// r over the side, 0.5 for a side of zero length (a degenerate rounding the
// program handles as a circle's).
float radius_ratio(float radius, float side) { return side > 0 ? radius / side : 0.5f; }

}  // namespace

std::pair<std::uint64_t, std::uint64_t> band_offsets(const text_layout::TextLayout& layout) {
  const auto& lines = layout.lines;
  // Lines outside the band carry no glyphs: nothing can be drawn on them.
  const auto first = std::partition_point(lines.begin(), lines.end(), [&](const LayoutLine& line) {
    return line.top + line.height <= layout.band_top;
  });
  const auto last = std::partition_point(first, lines.end(),
                                         [&](const LayoutLine& line) { return line.top < layout.band_bottom; });
  if (first == last) return {0, 0};
  return {first->start, std::prev(last)->end};
}

std::span<const text_offsets::ByteRange> ranges_in_band(std::span<const text_offsets::ByteRange> ranges,
                                                        std::uint64_t start, std::uint64_t end) {
  const auto first = std::partition_point(ranges.begin(), ranges.end(),
                                          [start](const text_offsets::ByteRange& range) { return range.second <= start; });
  const auto last = std::partition_point(first, ranges.end(),
                                         [end](const text_offsets::ByteRange& range) { return range.first < end; });
  return {first, last};
}

void build_block_decorations(const TextLayout& layout, std::span<const DisplacedGlyph> displaced, float column_x,
                             float corner_radius, gpu::Device& device, QuadLayer& layer, BuilderScratch scratch) {
  scratch.rects.clear();
  if (layout.code_backgrounds.empty() || layout.lines.empty()) {
    layer.index_count = 0;
    return;
  }
  for (const text_layout::CodeBackground& background : layout.code_backgrounds) {
    text_layout::LayoutRect rect = background.rect;
    if (!displaced.empty()) {
      const LayoutLine& first = layout.lines[line_starting_at_or_before(layout, background.start)];
      const LayoutLine& last = layout.lines[line_starting_at_or_before(layout, background.end)];
      const float dy_first = displacement_in(displaced, first.start, first.end);
      const float dy_last = displacement_in(displaced, last.start, last.end);
      rect.y += dy_first;
      rect.height += dy_last - dy_first;
    }
    scratch.rects.push_back(rect);
  }
  size_quad_lists(scratch.rects.size(), scratch.vertices, scratch.indices);
  const QuadUvs unit{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
  for (const text_layout::LayoutRect& rect : scratch.rects) {
    const float radius = std::min(corner_radius, rect.height / 2);
    const float x0 = rect.x + column_x;
    push_quad(x0, rect.y, x0 + rect.width, rect.y + rect.height, unit,
              {radius_ratio(radius, rect.width), radius_ratio(radius, rect.height), 0, 0}, scratch.vertices,
              scratch.indices);
  }
  ensure_glyph_buffers(layer, device, scratch.vertices, scratch.indices);
}

void build_range_decorations(std::span<const text_layout::GlyphQuad> animated_quads, const TextLayout& layout,
                             std::span<const DisplacedGlyph> displaced, std::span<const text_offsets::ByteRange> ranges,
                             float thickness, const std::array<float, 4>& color,
                             std::vector<text_layout::LayoutRect>& out, const fx::animation::GlyphSnapshot* rest) {
  if (layout.lines.empty()) return;
  const QuadsByKey quads(animated_quads);
  const auto [band_start, band_end] = band_offsets(layout);
  for (const auto& [a, b] : ranges_in_band(ranges, band_start, band_end)) {
    if (a >= b) continue;
    const std::size_t first = text_layout::line_index_at(layout, a);
    const std::size_t last = text_layout::line_index_at(layout, b - 1);
    for (std::size_t index = first; index <= last && index < layout.lines.size(); ++index) {
      const LayoutLine& line = layout.lines[index];
      const std::uint64_t lo = std::max(a, line.start);
      const std::uint64_t hi = std::min(b, line.end);
      if (lo >= hi) continue;
      const float dy = displacement_in(displaced, line.start, line.end);
      float x0 = x_of(quads, rest, layout, index, lo);
      float x1 = b < line.end ? x_of(quads, rest, layout, index, hi) : text_layout::x_at_offset(layout, index, hi);
      if (!(x0 < x1)) {
        x0 = text_layout::x_at_offset(layout, index, lo);
        x1 = text_layout::x_at_offset(layout, index, hi);
        if (!(x0 < x1)) continue;
      }
      out.push_back({color, x0, dy + line.top + line.leading / 2 + (line.height - line.leading) - thickness, x1 - x0,
                     thickness});
    }
  }
}

void draw_quads(gpu::Device& pass, const DrawnLayer& drawn) {
  if (!drawn.layer.vertices || !drawn.layer.indices) return;
  pass.draw_indexed(drawn.pipeline, drawn.group, drawn.layer.draw());
}

void draw_quad_buffers(gpu::Device& pass, const gpu::Pipeline& pipeline, const gpu::BindGroup& group,
                       const QuadLayer& layer) {
  if (layer.index_count == 0) return;
  draw_quads(pass, {pipeline, group, layer});
}

}  // namespace tessary::rendering
