#pragma once
// The records of a laid-out band of the document. A TextLayout is built once
// by the layout engine and then only read: it is shared between the UI thread
// and the render thread as std::shared_ptr<const TextLayout>, so caret motion,
// hit testing and drawing all see one consistent picture.
//
// Coordinates: x relative to the left edge of the text column, y in document
// coordinates, both in physical pixels. Offsets are absolute UTF-8 byte
// offsets into the document text.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tessary::text_layout {

// One positioned glyph.
struct LayoutGlyph {
  std::array<float, 4> color{};  // RGBA
  std::uint64_t offset = 0;      // start of the text the glyph shows (its cluster)
  float draw_x = 0;              // pen x plus the shaper's x offset
  float draw_y = 0;              // baseline y minus the shaper's y offset
  float pen_x = 0;               // left edge, relative to the column
  float advance = 0;
  std::uint32_t pixel_size = 0;
  std::uint32_t glyph_id = 0;
  std::uint8_t face_key = 0;  // bit 0 bold, bit 1 italic, bit 2 monospace
  std::uint8_t strikethrough = 0;
  std::uint8_t highlight = 0;
  std::uint8_t code = 0;

  float midpoint() const { return pen_x + advance / 2; }
};

// One visual line. Lines are kept in text order; their glyphs are the
// contiguous range [first_glyph, end_glyph) of the layout's glyph list.
struct LayoutLine {
  std::uint64_t start = 0;  // offset of the first character
  // Offset after the last character. On the last visual line of a text line
  // that a line feed follows, the line feed is included.
  std::uint64_t end = 0;
  std::uint64_t first_glyph = 0;
  std::uint64_t end_glyph = 0;  // exclusive; equal to first_glyph when the line has no glyphs
  float top = 0;
  float height = 0;
  float leading = 0;
  // 1 when the visual line ends with its text line's line feed; 0 at a soft
  // wrap and at the end of the text. It is the length of the line break.
  std::uint8_t has_newline = 0;

  // The end without the line feed: where a caret sent to the line's end goes.
  std::uint64_t content_end() const {
    return end >= start + has_newline ? end - has_newline : start;
  }
  bool has_glyphs() const { return end_glyph > first_glyph; }
};

struct LayoutRect {
  std::array<float, 4> color{};
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

struct CodeBackground {
  LayoutRect rect;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

// The layout of a vertical band of the document. Every visual line of the
// document is present so that line queries work everywhere; only the lines of
// the band's paragraphs have glyphs (the others have the range 0..0).
struct TextLayout {
  std::vector<LayoutGlyph> glyphs;
  std::vector<LayoutGlyph> marker_glyphs;  // list numbers, scene-break asterisks
  std::vector<LayoutLine> lines;
  std::vector<LayoutRect> highlight_rects;
  std::vector<LayoutRect> strikethrough_rects;
  std::vector<LayoutRect> decorations;
  std::vector<LayoutRect> bullets;
  std::vector<CodeBackground> code_backgrounds;  // code blocks first, then inline code
  float content_height = 0;
  float column_left_x = 0;
  float column_width = 0;
  float band_top = 0;
  float band_bottom = 0;
  float first_top = 0;
  float document_bottom = 0;
};

using SharedTextLayout = std::shared_ptr<const TextLayout>;

}  // namespace tessary::text_layout
