#pragma once
// What the layout engine keeps of each paragraph (one line of the text), and
// of the whole document. Both are immutable once built and shared between
// successive layouts and with the render thread behind shared pointers.
//
// A paragraph's glyphs are kept once and compactly: glyph id, cluster offset,
// pen x and the shaper's advance and offsets per glyph; face, pixel size,
// colour and flags per segment. The flat LayoutGlyph records the queries and
// the renderer read are made by build_text_layout, for a band only.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/types.h"
#include "text_layout/engine/paragraph_list.h"
#include "text_layout/layout.h"

namespace tessary::text_layout {

// 16 bytes: the x of a glyph is the sum of the advances before it on its
// line, and the shaper's offsets (zero for most Latin text, never more than a
// few pixels) are kept in 1/64 px.
struct ShapedGlyph {
  std::uint32_t glyph_id = 0;
  std::uint32_t offset = 0;  // byte offset of the glyph's cluster in the paragraph
  float advance = 0;
  std::int16_t x_offset_64 = 0;
  std::int16_t y_offset_64 = 0;

  float x_offset() const { return static_cast<float>(x_offset_64) / 64.0f; }
  float y_offset() const { return static_cast<float>(y_offset_64) / 64.0f; }
  bool operator==(const ShapedGlyph&) const = default;
};

// Consecutive glyphs shaped with one face at one size: part of a shaping run
// (styled runs of one face and size, merged), split where a character needs
// the fallback face.
struct ShapedSegment {
  std::uint32_t first_glyph = 0;
  std::uint32_t end_glyph = 0;
  std::uint32_t pixel_size = 0;
  std::uint8_t face_key = 0;
  bool operator==(const ShapedSegment&) const = default;
};

// The shaped text of a paragraph: depends only on the text and on the ranges
// of its faces and sizes (what paragraph_cache_key covers), so it is reused
// whenever those are unchanged, whatever the colours and flags.
struct ShapedParagraph {
  std::vector<ShapedGlyph> glyphs;
  std::vector<ShapedSegment> segments;
  bool operator==(const ShapedParagraph&) const = default;
};

// How a styled run is drawn: taken from the style source on every layout.
struct RunPaint {
  std::uint32_t start = 0;  // the run's range in the paragraph
  std::uint32_t end = 0;
  std::array<float, 4> color{};
  std::uint8_t strikethrough = 0;
  std::uint8_t highlight = 0;
  std::uint8_t code = 0;
  bool operator==(const RunPaint&) const = default;
};

struct ParagraphLayout {
  // First what placing the paragraphs and building a band read of every
  // paragraph of the document, together, so that each visit touches as few
  // cache lines as it can.
  // Offsets relative to the paragraph start, tops to the paragraph top; the
  // glyph range indexes `shaped->glyphs`. Each line starts at the indent.
  std::vector<LayoutLine> lines;
  float height = 0;
  float space_before = 0;
  float space_after = 0;
  std::uint8_t space_after_flag = 0;
  std::uint8_t depth = 0;
  document::BlockKind kind;
  std::shared_ptr<const ShapedParagraph> shaped;  // none for an empty paragraph
  std::vector<RunPaint> paints;                   // the styled runs, in order
  float line_height = 0;
  float baseline = 0;  // below a line's top
  float leading = 0;   // line height minus the natural height
  float indent = 0;
  std::vector<LayoutGlyph> marker_glyphs;  // ordered-list number, scene-break asterisks
  std::vector<LayoutRect> decorations;     // rules, quote bars
  std::vector<LayoutRect> bullets;
  std::uint64_t cache_key = 0;  // 0 for a paragraph without text
  std::uint64_t list_number = 0;  // the number shown by an ordered-list item, else 0

  // Field by field, the shaped glyphs by value.
  bool operator==(const ParagraphLayout& other) const;
};

// The theme colours a layout was styled and is drawn with, from one theme
// snapshot, with that snapshot's generation.
struct LayoutColors {
  std::uint64_t theme_generation = 0;
  std::array<float, 4> text{};
  std::array<float, 4> decoration{};
  std::array<float, 4> highlight_bg{};
  std::array<float, 4> code_bg{};
  bool operator==(const LayoutColors&) const = default;
};

struct DocumentLayout {
  ParagraphList paragraphs;
  std::vector<std::uint64_t> starts;
  std::vector<float> tops;
  float column_width = 0;
  float column_left_x = 0;
  float top_padding = 0;  // already multiplied by the scale
  float scale = 0;
  // What the paragraphs were made for, so that another engine can take them
  // over (LayoutEngine::adopt).
  std::uint32_t base_pixel_size = 0;
  float line_height_scale = 0;
  std::array<float, 4> base_text_color{};
  LayoutColors colors;
};

using SharedDocumentLayout = std::shared_ptr<const DocumentLayout>;

}  // namespace tessary::text_layout
