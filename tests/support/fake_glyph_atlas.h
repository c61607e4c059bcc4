#pragma once
// A glyph atlas without a GPU: every glyph key gets an entry of a size made
// up from the key, placed on a fixed grid, so that two atlases given the same
// glyphs hold the same entries whatever their edge. Glyphs whose cluster is a
// space or a tab get no ink, like in the real atlas.

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text_layout/glyph/glyph_records.h"

namespace tessary::testing {

class FakeGlyphAtlas final : public text_layout::GlyphAtlasLookup {
public:
  explicit FakeGlyphAtlas(std::uint32_t edge = 1024) : edge_(edge) {}

  // Adds the entries the glyphs lack; `text` is the document text the glyphs'
  // offsets point into (empty: every glyph has ink).
  void rasterise(std::span<const text_layout::LayoutGlyph> glyphs, std::string_view text = {});
  // Doubles the edge and rescales every entry's uv rectangle.
  void grow();

  const text_layout::AtlasEntry* entry_for(const text_layout::GlyphKey& key) const override;
  std::uint32_t edge() const override { return edge_; }

  // The entry of each glyph, as the render-side layout keeps them.
  std::vector<const text_layout::AtlasEntry*> entries_for(std::span<const text_layout::LayoutGlyph> glyphs) const;
  std::size_t size() const { return entries_.size(); }

private:
  std::unordered_map<text_layout::GlyphKey, text_layout::AtlasEntry, text_layout::GlyphKeyHash> entries_;
  std::uint32_t edge_;
  std::uint32_t placed_ = 0;
};

}  // namespace tessary::testing
