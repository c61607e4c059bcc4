#pragma once
// Range operations that change styles rather than text, and the styling of
// one document line for layout.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"

namespace tessary::document {

// One run of uniformly drawn text in a line; offsets relative to the line.
struct StyledRun {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::array<float, 4> color{};
  std::uint32_t size = 0;
  std::uint8_t face = 0;  // bit 0 bold, bit 1 italic, bit 2 monospace
  bool strikethrough = false;
  bool highlight = false;
  bool inline_code = false;  // inline code outside a code block
  bool operator==(const StyledRun&) const = default;
};

// The theme colours that styling a line needs. The caller reads the theme
// once (when it takes a style snapshot) and passes them in, so styling reads
// no process-wide value and a snapshot styles every line alike.
struct LinePalette {
  std::array<float, 4> highlight_text{};
  bool operator==(const LinePalette&) const = default;
};

// What styling one line yields for layout.
struct StyledLine {
  std::vector<StyledRun> runs;
  std::string text;  // without its LF
  BlockKind kind;
  std::uint64_t start = 0;  // the line's range in the document, LF excluded
  std::uint64_t end = 0;
  bool space_after = false;
  bool has_newline = false;
  std::uint8_t depth = 0;
};

// Each returns the spans of the range as they were, clipped to it: what undo
// records need to restore them.
std::vector<InlineSpan> set_attr_in_range(Document& document, std::uint64_t start, std::uint64_t end,
                                          InlineAttr attr, bool value);
std::vector<InlineSpan> clear_styles_in_range(Document& document, std::uint64_t start, std::uint64_t end);
std::vector<InlineSpan> toggle_attr_in_range(Document& document, std::uint64_t start, std::uint64_t end,
                                             InlineAttr attr);
bool range_has_attr(const Document& document, std::uint64_t start, std::uint64_t end, InlineAttr attr);

// Inserts each annotation before the first whose start is not less than its
// own. An annotation outside the text or not on character boundaries is
// refused, and with it the whole list.
void insert_annotations(Document& document, std::vector<Annotation> added);
// Removes the annotations overlapping [start, end) (for an empty range, those
// strictly containing the offset), then inserts the given ones (refused, with
// nothing removed, as insert_annotations refuses them).
void set_annotations(Document& document, std::uint64_t start, std::uint64_t end, std::vector<Annotation> replacement);

// Stores the block of a line and returns the old one.
Block set_block(Document& document, std::uint64_t line, Block block);

// The scaled font size of a heading line (levels 1 to 3), else the size.
std::uint32_t heading_size(const BlockKind& kind, std::uint32_t size);

StyledLine wysiwyg_style_line(const Rope& text, const BlockList& blocks, const SpanList& spans, std::uint64_t line,
                              std::uint32_t font_size, std::array<float, 4> base_color,
                              const LinePalette& palette);

}  // namespace tessary::document
