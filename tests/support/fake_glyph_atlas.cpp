/*
 * Makes up atlas entries from glyph keys and places them on a grid of fixed cells, so layout code
 * can be tested without drawing anything. Entries are added by rasterising, looked up by key, and
 * rescaled in place when the atlas grows. Pointers handed out stay valid through both, because an
 * unordered_map does not move its elements.
 */
#include "support/fake_glyph_atlas.h"

namespace tessary::testing {

namespace {
constexpr std::uint32_t CELL_PX = 48;
// 20 cells of 48 pixels take 960, which fits the default edge of 1024. A smaller edge would give
// uv values above 1.
constexpr std::uint32_t CELLS_PER_ROW = 20;
}  // namespace

void FakeGlyphAtlas::rasterise(std::span<const text_layout::LayoutGlyph> glyphs, std::string_view text) {
  for (const text_layout::LayoutGlyph& glyph : glyphs) {
    const text_layout::GlyphKey key = text_layout::glyph_key_of(glyph);
    // The first glyph with a key decides its entry, including whether it is blank.
    if (entries_.contains(key)) continue;
    text_layout::AtlasEntry entry;
    entry.advance = glyph.advance;
    const bool blank = glyph.offset < text.size() && (text[glyph.offset] == ' ' || text[glyph.offset] == '\t');
    if (!blank) {
      entry.width = 3 + (glyph.glyph_id + key.face_key) % 9;
      entry.height = 4 + glyph.pixel_size * 2 / 3 + glyph.glyph_id % 5;
      entry.left_bearing = 0.5f + static_cast<float>(glyph.glyph_id % 3);
      entry.top_bearing = static_cast<float>(entry.height) - static_cast<float>(glyph.glyph_id % 4);
      // The 22nd inked glyph has placed_ 21 and lands at x 48, y 48. Blank glyphs use up no cell.
      const float x = static_cast<float>(placed_ % CELLS_PER_ROW * CELL_PX);
      const float y = static_cast<float>(placed_ / CELLS_PER_ROW * CELL_PX);
      const float edge = static_cast<float>(edge_);
      entry.uv = {x / edge, y / edge, (x + static_cast<float>(entry.width)) / edge,
                  (y + static_cast<float>(entry.height)) / edge};
      ++placed_;
    }
    entries_.emplace(key, entry);
  }
}

void FakeGlyphAtlas::grow() {
  const std::uint32_t new_edge = edge_ * 2;
  // The pixel positions stay the same while the edge doubles, so each uv value halves.
  const float factor = static_cast<float>(edge_) / static_cast<float>(new_edge);
  for (auto& [key, entry] : entries_) {
    for (float& value : entry.uv) value *= factor;
  }
  edge_ = new_edge;
}

const text_layout::AtlasEntry* FakeGlyphAtlas::entry_for(const text_layout::GlyphKey& key) const {
  auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : &found->second;
}

// Result i belongs to glyph i; a glyph that was not rasterised gives null.
std::vector<const text_layout::AtlasEntry*> FakeGlyphAtlas::entries_for(
    std::span<const text_layout::LayoutGlyph> glyphs) const {
  std::vector<const text_layout::AtlasEntry*> entries;
  entries.reserve(glyphs.size());
  for (const text_layout::LayoutGlyph& glyph : glyphs) entries.push_back(entry_for(text_layout::glyph_key_of(glyph)));
  return entries;
}

}  // namespace tessary::testing
