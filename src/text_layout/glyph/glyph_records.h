#pragma once
// The records that connect a layout's glyphs with the glyph atlas and with
// the quads the renderer draws. They sit below both the atlas and the glyph
// animations, so either side can use them without depending on the other.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "text_layout/layout.h"

namespace tessary::text_layout {

// What identifies one rasterised glyph: two layout glyphs with equal keys
// share one atlas entry.
struct GlyphKey {
  std::uint32_t pixel_size = 0;
  std::uint32_t glyph_id = 0;
  std::uint8_t face_key = 0;  // bit 0 bold, bit 1 italic, bit 2 monospace

  auto operator<=>(const GlyphKey&) const = default;
};

inline GlyphKey glyph_key_of(const LayoutGlyph& glyph) {
  return {glyph.pixel_size, glyph.glyph_id, glyph.face_key};
}

struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& key) const noexcept {
    const std::uint64_t packed = (std::uint64_t{key.pixel_size} << 40) ^ (std::uint64_t{key.face_key} << 32) ^
                                 std::uint64_t{key.glyph_id};
    return std::hash<std::uint64_t>{}(packed);
  }
};

// One glyph in the atlas. The uv rectangle is normalised to the atlas edge at
// the time it is read: when the atlas grows, every entry is rescaled by
// old edge / new edge, and so must be every uv copied out of it.
struct AtlasEntry {
  std::array<float, 4> uv{};  // left u, top v, right u, bottom v
  float advance = 0;          // px
  float left_bearing = 0;     // px from the pen position to the bitmap's left edge
  float top_bearing = 0;      // px from the baseline up to the bitmap's top edge
  std::uint32_t width = 0;    // bitmap size in px; both 0 for glyphs without ink
  std::uint32_t height = 0;

  bool has_ink() const { return width != 0 && height != 0; }
};

// One drawable glyph. x is relative to the text column's left edge (added when
// the vertices are written), y is in document coordinates.
struct GlyphQuad {
  std::array<float, 4> color{};  // RGBA
  std::array<float, 4> uv{};
  std::uint64_t key = 0;  // the glyph's byte offset
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  bool operator==(const GlyphQuad&) const = default;
};

// Where a glyph's bitmap is drawn: at its draw position moved by the entry's
// bearings (y grows downwards, the top bearing upwards).
inline GlyphQuad glyph_quad_from_entry(const LayoutGlyph& glyph, const AtlasEntry& entry) {
  return {glyph.color,
          entry.uv,
          glyph.offset,
          glyph.draw_x + entry.left_bearing,
          glyph.draw_y - entry.top_bearing,
          static_cast<float>(entry.width),
          static_cast<float>(entry.height)};
}

// Read access to the atlas's entries: the entry of a key that has been
// rasterised already, or nullptr. It never rasterises, so it can be used
// after the rasterisation pass of a layout without touching the GPU. The
// pointer is valid until the atlas is next changed.
class GlyphAtlasLookup {
public:
  virtual ~GlyphAtlasLookup() = default;
  virtual const AtlasEntry* entry_for(const GlyphKey& key) const = 0;
  // The texture's edge in px; the uv rectangles are normalised to it.
  virtual std::uint32_t edge() const = 0;
};

}  // namespace tessary::text_layout
