/*
 * Compares two paragraph layouts by value, down to the single glyph, line and rectangle. Numbers
 * must match exactly, without a tolerance, so the smallest shift in a position makes two layouts
 * differ.
 */
#include "text_layout/engine/paragraph_layout.h"


namespace tessary::text_layout {

namespace {

// The records of layout.h have no equality of their own.
bool same_glyph(const LayoutGlyph& a, const LayoutGlyph& b) {
  return a.color == b.color && a.offset == b.offset && a.draw_x == b.draw_x && a.draw_y == b.draw_y &&
         a.pen_x == b.pen_x && a.advance == b.advance && a.pixel_size == b.pixel_size && a.glyph_id == b.glyph_id &&
         a.face_key == b.face_key && a.strikethrough == b.strikethrough && a.highlight == b.highlight &&
         a.code == b.code;
}

bool same_line(const LayoutLine& a, const LayoutLine& b) {
  return a.start == b.start && a.end == b.end && a.first_glyph == b.first_glyph && a.end_glyph == b.end_glyph &&
         a.top == b.top && a.height == b.height && a.leading == b.leading && a.has_newline == b.has_newline;
}

bool same_rect(const LayoutRect& a, const LayoutRect& b) {
  return a.color == b.color && a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Compares element by element with the given function, for records that lack an operator of their
// own. Order counts, and two empty lists are equal.
template <class T, class Same>
bool same_lists(const std::vector<T>& a, const std::vector<T>& b, Same same) {
  // Must come first: the loop indexes both lists by the length of the first.
  if (a.size() != b.size()) return false;
  for (std::size_t index = 0; index < a.size(); ++index) {
    if (!same(a[index], b[index])) return false;
  }
  return true;
}

}  // namespace

bool ParagraphLayout::operator==(const ParagraphLayout& other) const {
  // Layouts that share one shaped paragraph are settled by the pointer alone, without walking the
  // glyphs, and so are two that both have none. If just one has none, the null tests stop the
  // evaluation before anything is dereferenced, and the result is false.
  const bool same_shaped = shaped == other.shaped || (shaped && other.shaped && *shaped == *other.shaped);
  return same_shaped && paints == other.paints && line_height == other.line_height && baseline == other.baseline &&
         leading == other.leading && indent == other.indent && same_lists(lines, other.lines, same_line) &&
         same_lists(marker_glyphs, other.marker_glyphs, same_glyph) &&
         same_lists(decorations, other.decorations, same_rect) && same_lists(bullets, other.bullets, same_rect) &&
         kind == other.kind && cache_key == other.cache_key && list_number == other.list_number &&
         height == other.height && space_before == other.space_before && space_after == other.space_after &&
         space_after_flag == other.space_after_flag && depth == other.depth;
}

}  // namespace tessary::text_layout
