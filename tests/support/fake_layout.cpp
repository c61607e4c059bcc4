/*
 * Cuts text into paragraphs at line feeds and each paragraph into visual lines of a fixed number
 * of characters, so positions follow from arithmetic alone. Offsets are in bytes but wrapping
 * counts UTF-8 characters, so each paragraph is first scanned for character starts, which the line
 * loop then indexes. A running top is carried from line to line and ends as the content height.
 */
#include "support/fake_layout.h"

#include <vector>

namespace tessary::testing {

using text_layout::LayoutGlyph;
using text_layout::LayoutLine;
using text_layout::TextLayout;

namespace {

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::shared_ptr<const TextLayout> build_fake_layout(std::string_view text, const FakeLayoutOptions& options) {
  auto layout = std::make_shared<TextLayout>();
  // Zero would divide by zero below, so it counts as 1.
  const std::size_t wrap = options.wrap_column == 0 ? 1 : options.wrap_column;
  float top = options.top;
  std::size_t paragraph = 0;
  std::size_t paragraph_start = 0;
  bool any_in_band = false;
  while (true) {
    std::size_t feed = text.find('\n', paragraph_start);
    bool has_feed = feed != std::string_view::npos;
    std::size_t paragraph_end = has_feed ? feed : text.size();
    bool in_band = paragraph >= options.band_first && paragraph < options.band_end;

    // Character starts of the paragraph.
    std::vector<std::size_t> characters;
    for (std::size_t i = paragraph_start; i < paragraph_end; ++i) {
      if (!is_continuation_byte(text[i])) characters.push_back(i);
    }
    // Rounds up: 25 characters at wrap 10 give 3 lines. An empty paragraph, such as the one after
    // a final feed, still gets one line.
    std::size_t visual_lines = characters.empty() ? 1 : (characters.size() + wrap - 1) / wrap;
    if (in_band) {
      if (!any_in_band) layout->band_top = top;
      any_in_band = true;
      layout->band_bottom = top + static_cast<float>(visual_lines) * options.line_height;
    }
    for (std::size_t v = 0; v < visual_lines; ++v) {
      LayoutLine line;
      std::size_t first_char = v * wrap;
      std::size_t end_char = std::min(characters.size(), first_char + wrap);
      bool last = v + 1 == visual_lines;
      line.start = characters.empty() ? paragraph_start : characters[first_char];
      // A line before the last ends where the next starts; the last takes in the feed. For
      // "ab\ncd" the lines are 0..3 and 3..5.
      line.end = last ? paragraph_end + (has_feed ? 1 : 0) : characters[end_char];
      line.has_newline = last && has_feed ? 1 : 0;
      line.top = top;
      line.height = options.line_height;
      line.leading = options.leading;
      if (in_band) {
        line.first_glyph = layout->glyphs.size();
        for (std::size_t c = first_char; c < end_char; ++c) {
          LayoutGlyph glyph;
          glyph.offset = characters[c];
          glyph.pen_x = static_cast<float>(c - first_char) * options.glyph_width;
          glyph.draw_x = glyph.pen_x;
          glyph.advance = options.glyph_width;
          layout->glyphs.push_back(glyph);
        }
        line.end_glyph = layout->glyphs.size();
      }
      layout->lines.push_back(line);
      top += options.line_height;
    }
    if (!has_feed) break;
    paragraph_start = feed + 1;
    ++paragraph;
  }
  layout->content_height = top;
  return layout;
}

}  // namespace tessary::testing
