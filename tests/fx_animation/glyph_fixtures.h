/*
 * Builds glyph lines with fixed geometry and shorthand edit hints, so that a test can state an
 * edit as an old line, a new line and a hint. Glyph ids follow the byte offset unless one is
 * given, and shifting a line keeps them, which lets a moved glyph be recognised as the same one.
 */
#pragma once
// Small hand-made glyph lines for the diff, policy and set tests.

#include <vector>

#include "editor/undo/edit_hint.h"
#include "fx/animation/glyph_instance.h"

namespace tessary::fx::animation::testing {

inline GlyphInstance glyph_at(std::uint64_t offset, float x, float y = 0, std::uint32_t glyph_id = 0) {
  GlyphInstance instance;
  instance.color = {0.1f, 0.2f, 0.3f, 1.0f};
  instance.key = offset;
  instance.uv = {0.01f * static_cast<float>(offset), 0.0f, 0.01f * static_cast<float>(offset) + 0.008f, 0.016f};
  instance.rect = {x, y, 8, 16};
  instance.advance = 10;
  // An id of 0 means "derive it": offset 3 gets id 103. Pass an explicit id for a glyph that must
  // match none of the line's own.
  instance.atlas_key = {20, glyph_id == 0 ? static_cast<std::uint32_t>(100 + offset) : glyph_id, 0};
  return instance;
}

// One glyph per byte, 10 px apart, on the line at y.
inline std::vector<GlyphInstance> line_of(std::uint64_t first_offset, std::size_t count, float y = 0,
                                          float first_x = 0) {
  std::vector<GlyphInstance> glyphs;
  for (std::size_t i = 0; i < count; ++i) {
    glyphs.push_back(glyph_at(first_offset + i, first_x + 10 * static_cast<float>(i), y));
  }
  return glyphs;
}

inline GlyphSnapshot snapshot_of(std::vector<GlyphInstance> glyphs) {
  return make_glyph_snapshot(std::move(glyphs), 1000);
}

// Shifts glyphs to new offsets keeping their glyph ids, as text after an edit.
inline std::vector<GlyphInstance> shifted(std::vector<GlyphInstance> glyphs, std::int64_t by_bytes, float by_x) {
  for (GlyphInstance& glyph : glyphs) {
    // The sum is made in signed arithmetic so that by_bytes may be negative: key 5 shifted by -3
    // becomes 2.
    glyph.key = static_cast<std::uint64_t>(static_cast<std::int64_t>(glyph.key) + by_bytes);
    glyph.rect.x += by_x;
  }
  return glyphs;
}

// Differs from pasted() only in the last flag.
inline editor::EditHint typed(std::uint64_t at, std::uint64_t length) {
  return editor::EditHint::inserted(at, length, 0, 0, 0, 0, true);
}
inline editor::EditHint pasted(std::uint64_t at, std::uint64_t length) {
  return editor::EditHint::inserted(at, length, 0, 0, 0, 0, false);
}
inline editor::EditHint backspace(std::uint64_t start, std::uint64_t end) {
  return editor::EditHint::deleted(start, end, 0, 0, true);
}
inline editor::EditHint full_change() { return editor::EditHint::restyled(); }
inline editor::EditHint no_animation() { return editor::EditHint::replaced(0, 1, 0, 0, 0, 0); }

}  // namespace tessary::fx::animation::testing
