#pragma once
// The drawable glyphs of one layout as the animations see them, and the
// snapshot that keeps them from one layout to the next.
//
// A glyph is identified across layouts by the byte offset of its cluster.
// Several glyphs can share one offset (a letter with a combining mark that has
// no precomposed form, a sequence drawn as missing-glyph boxes), so the
// identity is the offset together with the glyph's rank among the glyphs of
// that offset: every glyph of a cluster then animates as itself.

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "text_layout/glyph/glyph_records.h"
#include "text_layout/layout.h"

namespace tessary::fx::animation {

struct GlyphIdentity {
  std::uint64_t offset = 0;
  std::uint32_t ordinal = 0;  // rank among the layout's glyphs of this offset

  auto operator<=>(const GlyphIdentity&) const = default;
};

struct GlyphRect {
  float x = 0;  // relative to the text column's left edge
  float y = 0;  // document y
  float width = 0;
  float height = 0;

  bool operator==(const GlyphRect&) const = default;
};

// One drawable glyph of a layout.
struct GlyphInstance {
  std::array<float, 4> color{};  // RGBA
  std::uint64_t key = 0;         // the cluster's byte offset
  std::array<float, 4> uv{};     // in the glyph atlas, normalised to its edge
  GlyphRect rect;
  float advance = 0;
  text_layout::GlyphKey atlas_key;
  std::uint8_t strikethrough = 0;
  std::uint8_t highlight = 0;
  std::uint8_t code = 0;
  std::uint32_t ordinal = 0;

  GlyphIdentity identity() const { return {key, ordinal}; }
  // Two instances show the same glyph when their atlas keys are equal.
  bool same_glyph(const GlyphInstance& other) const { return atlas_key == other.atlas_key; }
};

struct KeyedIndex {
  GlyphIdentity identity;
  std::uint32_t index = 0;
};

// The instances of one layout in layout order, with their identities sorted
// for lookup. Layout glyphs come in document order, so the sorted identities
// normally list the instances in their own order.
struct GlyphSnapshot {
  std::vector<GlyphInstance> instances;
  std::vector<KeyedIndex> key_map;  // sorted by identity, one entry per instance
  float content_height = 0;
};

// Captures the glyphs that have an atlas entry with ink; `entries[i]` is the
// entry of `glyphs[i]` (nullptr when it has none), as the render-side layout
// looked them up when it built its quads.
GlyphSnapshot capture_glyph_instances(std::span<const text_layout::LayoutGlyph> glyphs,
                                      std::span<const text_layout::AtlasEntry* const> entries,
                                      float content_height);
// The same, looking each glyph up in the atlas.
GlyphSnapshot capture_glyph_instances(std::span<const text_layout::LayoutGlyph> glyphs,
                                      const text_layout::GlyphAtlasLookup& atlas, float content_height);

// A snapshot of instances already made (their ordinals are assigned here).
GlyphSnapshot make_glyph_snapshot(std::vector<GlyphInstance> instances, float content_height);

// The index of the instance with that identity.
std::optional<std::uint32_t> find_instance(const GlyphSnapshot& snapshot, GlyphIdentity identity);

// The position in the key map of the first identity with an offset ≥ offset.
std::size_t first_at_or_after(const std::vector<KeyedIndex>& key_map, std::uint64_t offset);

// The quad an instance draws, unchanged.
text_layout::GlyphQuad quad_from_instance(const GlyphInstance& instance);

}  // namespace tessary::fx::animation
