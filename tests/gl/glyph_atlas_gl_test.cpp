// The glyph atlas on real GL: a new atlas is all zero, FreeType's bitmaps
// land texel for texel, and a growth keeps every glyph where its uvs say.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "gl/gl_fixture.h"
#include "rendering/glyph_atlas.h"

namespace tessary::testing {
namespace {

using rendering::GlyphAtlas;
using rendering::RasterisedGlyph;
using text_layout::FontFaces;
using text_layout::GlyphKey;

// Built on the first call and kept until the process ends, so the atlas and the direct
// rasterisation below draw from the same faces.
FontFaces& fonts() {
  static FontFaces faces;
  return faces;
}

class GlyphAtlasGlTest : public GlTest {
 protected:
  // Turns uvs back into texels by scaling them with the atlas's current edge, so `entry` has to be
  // looked up after the last growth. Rounding absorbs float error: texel 100 of 1024 has uv
  // 0.09765625 and comes back as 100. The read-back holds one byte per texel in rows of `edge`
  // bytes.
  std::vector<std::uint8_t> texels_under(const GlyphAtlas& atlas, const text_layout::AtlasEntry& entry) {
    auto bytes = read_bytes(atlas.texture());
    std::vector<std::uint8_t> out;
    auto edge = static_cast<float>(atlas.edge());
    auto x0 = static_cast<std::uint32_t>(std::lround(entry.uv[0] * edge));
    auto y0 = static_cast<std::uint32_t>(std::lround(entry.uv[1] * edge));
    for (std::uint32_t y = 0; y < entry.height; ++y)
      for (std::uint32_t x = 0; x < entry.width; ++x) out.push_back(bytes[std::size_t{y0 + y} * atlas.edge() + x0 + x]);
    return out;
  }
};

TEST_F(GlyphAtlasGlTest, NewAtlasReadsBackAllZero) {
  GlyphAtlas atlas(device());
  auto bytes = read_bytes(atlas.texture());
  ASSERT_EQ(bytes.size(), 1024u * 1024u);
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(GlyphAtlasGlTest, FreeTypeBitmapsSurviveAGrowthTexelForTexel) {
  GlyphAtlas atlas(device());
  // This face only maps characters to glyph indices, which don't depend on the size, so one face
  // serves all three sizes.
  FT_Face face = text_layout::face_for_size(*fonts().variant(0), 36).face;
  std::vector<GlyphKey> keys;
  for (char32_t c : std::u32string(U"Qgjy&@"))
    for (std::uint32_t size : {17u, 36u, 120u}) keys.push_back({size, FT_Get_Char_Index(face, c), 0});
  std::map<GlyphKey, std::vector<std::uint8_t>> bitmaps;
  for (const GlyphKey& key : keys) {
    ASSERT_TRUE(atlas.glyph(key, fonts()).has_value());
    auto bitmap = rendering::rasterise_with_freetype(fonts(), key);
    const RasterisedGlyph& glyph = **bitmap;
    auto& rows = bitmaps[key];
    // Rows start `pitch` bytes apart, which may be more than `width`, so just `width` bytes of
    // each are kept to match the packed rows from texels_under.
    for (std::uint32_t y = 0; y < glyph.rows; ++y)
      rows.insert(rows.end(), glyph.buffer + std::ptrdiff_t{glyph.pitch} * y,
                  glyph.buffer + std::ptrdiff_t{glyph.pitch} * y + glyph.width);
  }
  for (const GlyphKey& key : keys) EXPECT_EQ(texels_under(atlas, *atlas.entry_for(key)), bitmaps[key]);

  // Big glyphs until the atlas grows; the early ones read back the same.
  for (std::uint32_t id = 3; atlas.edge() == 1024; ++id) atlas.glyph({400, id, 0}, fonts());
  EXPECT_EQ(atlas.take_growths().size(), 1u);
  for (const GlyphKey& key : keys) EXPECT_EQ(texels_under(atlas, *atlas.entry_for(key)), bitmaps[key]);
}

}  // namespace
}  // namespace tessary::testing
