/*
 * Turns one styled line into a finished paragraph layout: shaped glyphs, visual lines, paint
 * ranges, and the bar, bullet, number or rule of its block kind. A line without text takes a short
 * path through font metrics alone. A line with text first gets a cache key, then borrows shaped
 * glyphs and line breaks from earlier paragraphs where the key and measurements agree, and
 * computes them otherwise. List numbers are counted from the paragraphs before, so a later
 * renumbering can replace the marker and leave the text alone.
 */
#include "text_layout/engine/detail/layout_paragraph.h"

#include <algorithm>
#include <bit>
#include <string>

#include "text_layout/engine/layout_engine.h"
#include "text_layout/pipeline.h"

namespace tessary::text_layout::detail {

namespace {

using document::BlockTag;

constexpr float INDENT_PER_LEVEL = 28;
// The indent never leaves less than this many base pixel sizes of line, so a
// few words always fit however deep the nesting.
constexpr float LEAST_LINE_IN_SIZES = 4;

bool is_list_item(const document::BlockKind& kind) {
  return kind.tag == BlockTag::UnorderedListItem || kind.tag == BlockTag::OrderedListItem;
}

// A list item sits one level deeper than its depth, which makes room for the marker. At scale 2 an
// item of depth 1 wants 2 * 28 * 2 = 112; with a pixel size of 32, a column of 600 allows 472 and
// grants it, while a column of 200 allows only 200 - 128 = 72.
float indent_for(const ParagraphContext& context, const document::BlockKind& kind, std::uint8_t depth) {
  const float levels = static_cast<float>(depth) + (is_list_item(kind) ? 1.0f : 0.0f);
  const float wanted = levels * INDENT_PER_LEVEL * context.scale;
  const float most =
      std::max(context.column_width - LEAST_LINE_IN_SIZES * static_cast<float>(context.pixel_size), 0.0f);
  return std::min(wanted, most);
}

LayoutGlyph marker_glyph(const ShapedGlyph& glyph, float pen_x, float draw_y, std::uint32_t pixel_size,
                         const std::array<float, 4>& color) {
  LayoutGlyph marker;
  marker.color = color;
  marker.offset = 0;
  marker.pen_x = pen_x;
  marker.draw_x = pen_x + glyph.x_offset();
  // Glyph offsets grow upward while layout positions grow downward, hence the subtraction here and
  // the addition for x.
  marker.draw_y = draw_y - glyph.y_offset();
  marker.advance = glyph.advance;
  marker.pixel_size = pixel_size;
  marker.glyph_id = glyph.glyph_id;
  marker.face_key = 0;
  return marker;
}

void add_list_number(const ParagraphContext& context, ParagraphLayout& paragraph) {
  // A renumbered paragraph arrives as a copy that still holds the glyphs of its old number. Indent
  // and baseline must already be set, since the new glyphs are placed by them.
  paragraph.marker_glyphs.clear();
  if (context.faces == nullptr || paragraph.kind.tag != BlockTag::OrderedListItem) return;
  const std::string text = std::to_string(paragraph.list_number) + ".";
  const std::vector<ShapedGlyph> glyphs = shape_marker(*context.faces, *context.buffer, text, context.pixel_size);
  // The width is summed before anything is placed so that the numbers line up on their right edge.
  // With an indent of 28 a number 14 wide starts at 2, and one 20 wide starts at -4, left of the
  // column.
  float width = 0;
  for (const ShapedGlyph& glyph : glyphs) width += glyph.advance;
  // 12 px from the text, not scaled: the number hangs in the indent.
  float pen_x = paragraph.indent - width - 12;
  for (const ShapedGlyph& glyph : glyphs) {
    paragraph.marker_glyphs.push_back(
        marker_glyph(glyph, pen_x, paragraph.baseline, context.pixel_size, context.colors.decoration));
    pen_x += glyph.advance;
  }
}

void layout_empty(const ParagraphContext& context, const document::StyledLine& line, std::uint32_t pixel_size,
                  ParagraphLayout& paragraph) {
  const float natural = face_line_height(*context.fonts, 0, pixel_size);
  const float line_height = context.line_height_scale * natural;
  paragraph.line_height = line_height;
  // The extra height is split evenly above and below the text: a natural height of 20 at a line
  // height scale of 1.5 gives a line of 30, a leading of 10 and a baseline 5 below where it would
  // otherwise be.
  paragraph.leading = line_height - natural;
  paragraph.baseline = paragraph.leading / 2 + face_ascent(*context.fonts, 0, pixel_size);
  LayoutLine only;
  only.start = 0;
  // Offsets count from the paragraph's start, so the only line covers just the newline, or nothing
  // when the text ends here.
  only.end = line.has_newline ? 1 : 0;
  only.height = line_height;
  only.leading = paragraph.leading;
  only.has_newline = line.has_newline ? 1 : 0;
  paragraph.lines.push_back(only);
  paragraph.height = line_height;
  const float p = static_cast<float>(context.pixel_size);
  if (line.kind.tag == BlockTag::HorizontalRule) {
    // At least one pixel, so the rule stays visible at small sizes: a pixel size of 16 gives 0.64
    // and is raised to 1, while 50 gives 2.
    const float thickness = std::max(p * 0.04f, 1.0f);
    paragraph.decorations.push_back(
        {context.colors.decoration, 0, line_height / 2 - thickness / 2, context.column_width, thickness});
  } else if (line.kind.tag == BlockTag::SceneBreak && context.faces != nullptr) {
    const std::vector<ShapedGlyph> glyphs = shape_marker(*context.faces, *context.buffer, "* * *", context.pixel_size);
    float width = 0;
    for (const ShapedGlyph& glyph : glyphs) width += glyph.advance;
    const float natural_base = face_line_height(*context.fonts, 0, context.pixel_size);
    const float draw_y = face_ascent(*context.fonts, 0, context.pixel_size) +
                         (context.line_height_scale * natural_base - natural_base) / 2;
    // A row of stars wider than the column starts at its left edge instead of a negative position.
    float pen_x = std::max((context.column_width - width) / 2, 0.0f);
    for (const ShapedGlyph& glyph : glyphs) {
      paragraph.marker_glyphs.push_back(
          marker_glyph(glyph, pen_x, draw_y, context.pixel_size, context.colors.decoration));
      pen_x += glyph.advance;
    }
  }
}

}  // namespace

// Walks back from the paragraph before `index` and counts the ordered items of the same depth.
// Deeper items are passed over, so in a list of A, nested X, B the item B gets 2. A paragraph that
// is no list item, or a shallower item, ends the list. An unordered item of the same depth neither
// counts nor ends it.
std::uint64_t list_number_at(const std::function<KindAndDepth(std::size_t)>& paragraph_at, std::size_t index,
                             std::uint8_t depth) {
  std::uint64_t number = 1;
  for (std::size_t before = index; before-- > 0;) {
    const KindAndDepth paragraph = paragraph_at(before);
    // An entry not laid out yet ends the count, so the paragraphs before `index` must be in place
    // before it is numbered.
    if (paragraph.kind == nullptr) break;
    if (paragraph.kind->tag == BlockTag::OrderedListItem && paragraph.depth == depth) {
      ++number;
    } else if (!is_list_item(*paragraph.kind) || paragraph.depth < depth) {
      break;
    }
  }
  return number;
}

std::uint64_t list_number_at(const ParagraphList& paragraphs, std::size_t index, std::uint8_t depth) {
  return list_number_at(
      [&](std::size_t at) {
        const ParagraphLayout* paragraph = paragraphs[at].get();
        return paragraph == nullptr ? KindAndDepth{} : KindAndDepth{&paragraph->kind, paragraph->depth};
      },
      index, depth);
}

namespace {

bool is_empty_line(const document::StyledLine& line) { return line.start >= line.end || line.text.empty(); }

// The shaped text a paragraph with that key may reuse.
std::shared_ptr<const ShapedParagraph> reusable(const ParagraphContext& context, const ParagraphLayout* cached,
                                                std::uint64_t key) {
  // The entry at the same place is tried first, as it needs no index. The lookup by key then finds
  // text that has moved to another place. A key of 0 never matches.
  if (cached != nullptr && cached->cache_key != 0 && cached->cache_key == key && cached->shaped) return cached->shaped;
  if (context.replaced != nullptr) return context.replaced->shaped_by_key(key);
  return nullptr;
}

// Equal to the bit, so that a kept line never differs from a remade one,
// not even in the sign of a zero.
bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// Whether the cached paragraph's lines are those breaking this one would
// give: the same text with the same faces and sizes (the cache key), broken
// at the same width, with lines of the same height, ending alike.
bool lines_reusable(const ParagraphContext& context, const ParagraphLayout* cached, const ParagraphLayout& paragraph,
                    bool has_newline) {
  // The cached lines carry their height, their leading and an end that includes the newline, so
  // these must agree as well as the width available for breaking.
  return cached != nullptr && cached->cache_key != 0 && cached->cache_key == paragraph.cache_key && cached->shaped &&
         !cached->lines.empty() && same_bits(context.cached_column_width, context.column_width) &&
         same_bits(cached->indent, paragraph.indent) && same_bits(cached->line_height, paragraph.line_height) &&
         same_bits(cached->leading, paragraph.leading) && cached->lines.back().has_newline == (has_newline ? 1 : 0);
}

}  // namespace

std::shared_ptr<const ShapedParagraph> ReplacedParagraphs::shaped_by_key(std::uint64_t key) const {
  // Worker threads may ask at the same time, so the index is built exactly once, and only when
  // some paragraph first needs it. Its entries are plain pointers, valid only while paragraphs_
  // holds the paragraphs.
  std::call_once(indexed_, [this] {
    by_key_.reserve(paragraphs_.size());
    for (const SharedParagraphLayout& paragraph : paragraphs_) {
      if (paragraph && paragraph->shaped && paragraph->cache_key != 0) {
        by_key_.emplace_back(paragraph->cache_key, paragraph.get());
      }
    }
    // Stable: of several paragraphs with one key the first answers, as the
    // text they were shaped from is the same.
    std::stable_sort(by_key_.begin(), by_key_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  });
  // Lands on the first entry not below the key, so the key itself must still be compared: among 3,
  // 5, 5, 9 a search for 5 finds the first 5, and one for 4 stops there too but is a miss.
  auto found = std::lower_bound(by_key_.begin(), by_key_.end(), key,
                                [](const auto& entry, std::uint64_t wanted) { return entry.first < wanted; });
  if (found == by_key_.end() || found->first != key) return nullptr;
  return found->second->shaped;
}

namespace {

// Needs the shaped text, indent, line height and leading to be set. Each break names the cluster
// that opens the next line, and its first glyph closes the current one. For 11 bytes of text
// broken at offset 6 the lines are 0 to 6 and 6 to 11, or 6 to 12 with a newline.
void break_into_lines(const ParagraphContext& context, std::string_view text, bool has_newline,
                      ParagraphLayout& paragraph) {
  const ShapedParagraph& shaped = *paragraph.shaped;
  SegmentClusters& clusters = context.buffer->clusters();
  clusters_of(shaped, clusters);
  std::vector<std::span<const ShapedCluster>>& spans = context.buffer->cluster_spans();
  // The spans point into the buffer's clusters, which must stay unchanged until the breaks are
  // found.
  spans.assign(clusters.clusters.begin(), clusters.clusters.end());
  const std::vector<LineBreak> breaks = break_lines(spans, text, context.column_width - paragraph.indent);

  LayoutLine current;
  current.height = paragraph.line_height;
  current.leading = paragraph.leading;
  for (const LineBreak& line_break : breaks) {
    const std::uint32_t glyph = clusters.first_glyph[line_break.run][line_break.cluster];
    current.end = shaped.glyphs[glyph].offset;
    current.end_glyph = glyph;
    paragraph.lines.push_back(current);
    current.start = current.end;
    current.first_glyph = glyph;
    current.top += paragraph.line_height;
  }
  // The loop leaves the last line open. Without breaks this is the whole paragraph, so text always
  // gets at least one line.
  current.end = text.size() + (has_newline ? 1 : 0);
  current.end_glyph = shaped.glyphs.size();
  current.has_newline = has_newline ? 1 : 0;
  paragraph.lines.push_back(current);
}

}  // namespace

// The order of steps matters: the key decides whether shaped text is reused, indent and line
// height must be known before lines are reused or broken, and the baseline before a number is
// placed. `cached` may be null, and `list_number` is read only for ordered items.
SharedParagraphLayout layout_paragraph(const ParagraphContext& context, const document::StyledLine& line,
                                       const ParagraphLayout* cached, std::uint64_t list_number) {
  auto paragraph = std::make_shared<ParagraphLayout>();
  paragraph->kind = line.kind;
  paragraph->depth = line.depth;
  paragraph->space_after_flag = line.space_after ? 1 : 0;
  paragraph->indent = indent_for(context, line.kind, line.depth);
  const std::uint32_t size = document::heading_size(line.kind, context.pixel_size);
  if (line.kind.tag == BlockTag::Heading) {
    paragraph->space_before = 0.5f * static_cast<float>(size);
    paragraph->space_after = 0.3f * static_cast<float>(size);
  }
  // Returns before a key, paints or a list marker are set, so an empty list item keeps its indent
  // but shows no bullet or number.
  if (is_empty_line(line)) {
    layout_empty(context, line, size, *paragraph);
    return paragraph;
  }

  const std::string_view text = line.text;
  const std::vector<document::StyledRun> runs = runs_on_boundaries(text, line.runs);
  // The key is taken from the shaping runs alone, while the full runs supply the paints below. A
  // change of colour thus keeps the key and still reaches the new paragraph.
  const std::vector<document::StyledRun> shaping = shaping_runs(runs);
  paragraph->cache_key = paragraph_cache_key(text, shaping);
  paragraph->shaped = reusable(context, cached, paragraph->cache_key);
  if (!paragraph->shaped) {
    paragraph->shaped = std::make_shared<const ShapedParagraph>(
        shape_paragraph(*context.faces, *context.buffer, text, shaping));
    // Workers share this counter, and only its total matters, so relaxed order is enough.
    if (context.paragraphs_shaped != nullptr) context.paragraphs_shaped->fetch_add(1, std::memory_order_relaxed);
  }
  paragraph->paints.reserve(runs.size());
  for (const document::StyledRun& run : runs) {
    paragraph->paints.push_back({static_cast<std::uint32_t>(run.start), static_cast<std::uint32_t>(run.end),
                                 run.color, static_cast<std::uint8_t>(run.strikethrough),
                                 static_cast<std::uint8_t>(run.highlight),
                                 static_cast<std::uint8_t>(run.inline_code)});
  }

  // The tallest run sets the line height of every line of the paragraph.
  float ascent = 0;
  // The two maxima may come from different runs: ascents of 15 and 18 with heights of 20 and 19
  // give 18 and 20.
  float natural = 0;
  if (shaping.empty()) {
    ascent = face_ascent(*context.fonts, 0, size);
    natural = face_line_height(*context.fonts, 0, size);
  }
  for (const document::StyledRun& run : shaping) {
    ascent = std::max(ascent, face_ascent(*context.fonts, run.face, run.size));
    natural = std::max(natural, face_line_height(*context.fonts, run.face, run.size));
  }
  const float line_height = context.line_height_scale * natural;
  paragraph->line_height = line_height;
  paragraph->leading = line_height - natural;
  paragraph->baseline = paragraph->leading / 2 + ascent;

  // Compares the key, indent, line height and leading set above, so it cannot move further up.
  if (lines_reusable(context, cached, *paragraph, line.has_newline)) {
    paragraph->lines = cached->lines;
  } else {
    break_into_lines(context, text, line.has_newline, *paragraph);
  }
  paragraph->height = static_cast<float>(paragraph->lines.size()) * line_height;

  const float s = context.scale;
  switch (line.kind.tag) {
    // At scale 2 the bar runs from -14 to -8, which leaves a gap of 8 before the column.
    case BlockTag::Blockquote:
      // The bar stays at the column's edge whatever the depth.
      paragraph->decorations.push_back({context.colors.decoration, -(3 * s + 4 * s), 0, 3 * s, paragraph->height});
      break;
    // The bullet is a square centred on the first line, ending 12 scaled pixels before the text:
    // at scale 1 with an indent of 28 and a line height of 30 it spans 4 to 16 across and 9 to 21
    // down.
    case BlockTag::UnorderedListItem:
      paragraph->bullets.push_back(
          {context.colors.decoration, paragraph->indent - 24 * s, line_height / 2 - 6 * s, 12 * s, 12 * s});
      break;
    case BlockTag::OrderedListItem:
      paragraph->list_number = list_number;
      add_list_number(context, *paragraph);
      break;
    default:
      break;
  }
  return paragraph;
}

SharedParagraphLayout renumber_paragraph(const ParagraphContext& context, const ParagraphLayout& paragraph,
                                         std::uint64_t list_number) {
  // Works on a copy because the old paragraph may belong to a layout already handed out. The
  // shaped text is shared with it, and only the marker is shaped again.
  auto renumbered = std::make_shared<ParagraphLayout>(paragraph);
  renumbered->list_number = list_number;
  add_list_number(context, *renumbered);
  return renumbered;
}

}  // namespace tessary::text_layout::detail
