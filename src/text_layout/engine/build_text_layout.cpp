#include <algorithm>

#include "text_layout/engine/layout_engine.h"

namespace tessary::text_layout {

namespace {

using document::BlockTag;

// Every paragraph of the document is visited for its lines, and each visit
// starts with a cache miss on the paragraph's record: fetching the record
// this many paragraphs ahead keeps the walk from waiting on memory one
// paragraph at a time. (Fetching the lines ahead as well needs the record
// loaded first, and measured slower.)
constexpr std::size_t PREFETCH_AHEAD = 16;

// The flat glyph records of one paragraph's band lines.
void append_glyphs(const ParagraphLayout& paragraph, std::uint64_t start, float top, TextLayout& out) {
  const ShapedParagraph& shaped = *paragraph.shaped;
  std::size_t segment = 0;
  std::size_t paint_index = 0;
  static const RunPaint UNPAINTED{};
  for (std::size_t line_index = 0; line_index < paragraph.lines.size(); ++line_index) {
    const LayoutLine& line = paragraph.lines[line_index];
    float pen_x = paragraph.indent;
    for (std::uint64_t index = line.first_glyph; index < line.end_glyph; ++index) {
      while (segment + 1 < shaped.segments.size() && shaped.segments[segment].end_glyph <= index) ++segment;
      const ShapedSegment& seg = shaped.segments[segment];
      const ShapedGlyph& glyph = shaped.glyphs[index];
      // Glyph offsets never decrease, so the run of each is found walking on.
      while (paint_index < paragraph.paints.size() && paragraph.paints[paint_index].end <= glyph.offset) ++paint_index;
      const RunPaint& paint = paint_index < paragraph.paints.size() ? paragraph.paints[paint_index] : UNPAINTED;
      LayoutGlyph& out_glyph = out.glyphs.emplace_back();
      out_glyph.color = paint.color;
      out_glyph.offset = start + glyph.offset;
      out_glyph.pen_x = pen_x;
      out_glyph.draw_x = pen_x + glyph.x_offset();
      out_glyph.draw_y = paragraph.baseline + line.top + top - glyph.y_offset();
      pen_x += glyph.advance;
      out_glyph.advance = glyph.advance;
      out_glyph.pixel_size = seg.pixel_size;
      out_glyph.glyph_id = glyph.glyph_id;
      out_glyph.face_key = seg.face_key;
      out_glyph.strikethrough = paint.strikethrough;
      out_glyph.highlight = paint.highlight;
      out_glyph.code = paint.code;
    }
  }
}

// Rectangles under (highlight, inline code) or through (strike-through) the
// stretches of a line's glyphs that carry a flag.
void add_flag_rects(const LayoutLine& line, const LayoutColors& colors, TextLayout& out,
                    std::vector<CodeBackground>& inline_code) {
  const auto& glyphs = out.glyphs;
  auto stretches = [&](auto flag_of, auto emit) {
    std::uint64_t index = line.first_glyph;
    while (index < line.end_glyph) {
      if (!flag_of(glyphs[index])) {
        ++index;
        continue;
      }
      const std::uint64_t first = index;
      while (index < line.end_glyph && flag_of(glyphs[index])) ++index;
      const float end_x =
          index < line.end_glyph ? glyphs[index].pen_x : glyphs[index - 1].pen_x + glyphs[index - 1].advance;
      emit(glyphs[first], end_x);
    }
  };
  const float text_height = line.height - line.leading;
  stretches([](const LayoutGlyph& glyph) { return glyph.highlight != 0; },
            [&](const LayoutGlyph& first, float end_x) {
              out.highlight_rects.push_back(
                  {colors.highlight_bg, first.pen_x, line.top, end_x - first.pen_x, line.height});
            });
  stretches([](const LayoutGlyph& glyph) { return glyph.strikethrough != 0; },
            [&](const LayoutGlyph& first, float end_x) {
              const float thickness = std::max(1.0f, static_cast<float>(first.pixel_size) * 0.06f);
              out.strikethrough_rects.push_back({colors.text, first.pen_x,
                                                 line.top + line.leading / 2 + 0.35f * text_height,
                                                 end_x - first.pen_x, thickness});
            });
  stretches([](const LayoutGlyph& glyph) { return glyph.code != 0; },
            [&](const LayoutGlyph& first, float end_x) {
              const float extra = static_cast<float>(first.pixel_size) * 0.25f;
              inline_code.push_back({{colors.code_bg, first.pen_x - extra,
                                      line.top + line.leading / 2 + 0.1f * text_height,
                                      end_x - first.pen_x + 2 * extra, 0.8f * text_height},
                                     line.start,
                                     line.start});
            });
}

}  // namespace

TextLayout build_text_layout(const DocumentLayout& layout, std::optional<LayoutBand> band) {
  TextLayout out;
  const std::size_t count = layout.paragraphs.size();
  out.column_left_x = layout.column_left_x;
  out.column_width = layout.column_width;
  out.first_top = count > 0 ? layout.tops[0] : 0;

  // The band's paragraphs: from the last one starting above its top to the
  // first one starting at or below its bottom.
  std::size_t band_first = 0;
  std::size_t band_end = count;
  if (band) {
    const float top = std::max(band->scroll_offset - band->viewport_height, 0.0f);
    const float bottom = band->scroll_offset + 2 * band->viewport_height;
    if (top > 0) {
      const auto above = std::lower_bound(layout.tops.begin(), layout.tops.end(), top);
      band_first = above == layout.tops.begin() ? 0 : static_cast<std::size_t>(above - layout.tops.begin()) - 1;
    }
    band_end = static_cast<std::size_t>(std::lower_bound(layout.tops.begin(), layout.tops.end(), bottom) -
                                        layout.tops.begin());
    band_end = std::max(band_end, band_first);
  }

  // Most paragraphs of prose take one to three lines. Counting them first
  // would visit every paragraph twice.
  out.lines.reserve(2 * count);
  // The band's glyphs are counted first: its few paragraphs are visited
  // again below anyway, and the list then never grows by copying.
  std::size_t band_glyphs = 0;
  for (std::size_t index = band_first; index < band_end; ++index) {
    const ParagraphLayout& paragraph = *layout.paragraphs[index];
    if (paragraph.shaped) band_glyphs += paragraph.shaped->glyphs.size();
  }
  out.glyphs.reserve(band_glyphs);
  std::vector<CodeBackground> inline_code;
  // Runs of consecutive code paragraphs: whether they meet the band is
  // known once the band is.
  struct CodeRun {
    std::size_t first = 0;
    std::size_t last = 0;
    float bottom = 0;
  };
  std::vector<CodeRun> code_runs;
  bool any_in_band = false;
  for (std::size_t index = 0; index < count; ++index) {
    if (index + PREFETCH_AHEAD < count) __builtin_prefetch(layout.paragraphs[index + PREFETCH_AHEAD].get());
    const ParagraphLayout& paragraph = *layout.paragraphs[index];
    if (paragraph.kind.tag == BlockTag::CodeBlock) {
      if (code_runs.empty() || code_runs.back().last + 1 != index) code_runs.push_back({index, index, 0});
      code_runs.back().last = index;
      code_runs.back().bottom = layout.tops[index] + paragraph.height;
    }
    const std::uint64_t start = layout.starts[index];
    const float top = layout.tops[index];
    const bool in_band = index >= band_first && index < band_end;
    const std::size_t first_line = out.lines.size();
    const std::uint64_t glyph_base = out.glyphs.size();
    for (const LayoutLine& line : paragraph.lines) {
      LayoutLine& placed = out.lines.emplace_back(line);
      placed.start += start;
      placed.end += start;
      placed.top += top;
      if (in_band) {
        placed.first_glyph += glyph_base;
        placed.end_glyph += glyph_base;
      } else {
        placed.first_glyph = 0;
        placed.end_glyph = 0;
      }
    }
    if (!in_band) continue;
    if (!any_in_band) out.band_top = top;
    any_in_band = true;
    out.band_top = std::min(out.band_top, top);
    out.band_bottom = std::max(out.band_bottom, top + paragraph.height + paragraph.space_after);
    if (paragraph.shaped) append_glyphs(paragraph, start, top, out);
    for (const LayoutGlyph& marker : paragraph.marker_glyphs) {
      LayoutGlyph& placed = out.marker_glyphs.emplace_back(marker);
      placed.offset += start;
      placed.draw_y += top;
    }
    for (const LayoutRect& rect : paragraph.decorations) {
      out.decorations.push_back(rect);
      out.decorations.back().y += top;
    }
    for (const LayoutRect& rect : paragraph.bullets) {
      out.bullets.push_back(rect);
      out.bullets.back().y += top;
    }
    for (std::size_t line = first_line; line < out.lines.size(); ++line) {
      if (out.lines[line].has_glyphs()) add_flag_rects(out.lines[line], layout.colors, out, inline_code);
    }
  }

  if (count > 0) {
    const ParagraphLayout& last = *layout.paragraphs[count - 1];
    out.document_bottom = layout.tops[count - 1] + last.height + last.space_after;
    out.content_height = out.document_bottom + layout.top_padding;
  } else {
    out.content_height = 2 * layout.top_padding;
  }

  // Code blocks: one background per run of consecutive code paragraphs that
  // meets the band, spanning the gaps between them.
  const float s = layout.scale;
  for (const CodeRun& run : code_runs) {
    const float extent_top = layout.tops[run.first];
    const float extent_bottom = run.bottom;
    if (any_in_band && extent_bottom >= out.band_top && extent_top <= out.band_bottom) {
      out.code_backgrounds.push_back({{layout.colors.code_bg, -12 * s, extent_top - 6 * s,
                                       layout.column_width + 24 * s, extent_bottom - extent_top + 12 * s},
                                      layout.starts[run.first],
                                      layout.starts[run.last]});
    }
  }
  out.code_backgrounds.insert(out.code_backgrounds.end(), inline_code.begin(), inline_code.end());
  return out;
}

}  // namespace tessary::text_layout
