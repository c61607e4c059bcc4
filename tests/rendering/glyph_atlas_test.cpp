// The glyph atlas on the recording GPU, with real FreeType glyphs and with a
// stand-in rasteriser where a test needs many or failing glyphs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "rendering/glyph_atlas.h"
#include "support/fake_gpu.h"
#include "support/log_capture.h"

namespace tessary::rendering {
namespace {

using testing::FakeGpu;
using testing::TargetLogCapture;
using text_layout::FontFaces;
using text_layout::GlyphKey;

// Drives GlyphAtlas through a fake GPU that records writes, copies and live textures, and checks
// its caching, its growth and its handling of glyphs that fail or do not fit. Tests with real
// fonts compare the atlas texture, read back through texels_under, with FreeType's own bitmaps.
// Tests of filling and growth swap in a rasteriser whose texel values follow from the glyph id, so
// a misplaced glyph shows up as a wrong byte. The last test exercises SkylinePacker alone, with no
// GPU or fonts.
std::uint32_t glyph_id(FontFaces& fonts, std::uint8_t face_key, char32_t character) {
  FT_Face face = text_layout::face_for_size(*fonts.variant(face_key), 18).face;
  return FT_Get_Char_Index(face, character);
}

// The atlas's texels under an entry's uv rectangle, read back from the GPU.
std::vector<std::uint8_t> texels_under(gpu::Device& device, const GlyphAtlas& atlas,
                                       const text_layout::AtlasEntry& entry) {
  // A failed read returns an empty vector, which cannot equal the non-empty bitmaps the callers
  // expect, so the failure still shows in the test.
  auto bytes = device.read_texture(atlas.texture());
  std::vector<std::uint8_t> out;
  if (!bytes) return out;
  auto edge = static_cast<float>(atlas.edge());
  // Turns the normalised origin back into a whole pixel; rounding absorbs float error that
  // truncation would turn into a column or row off by one. Only the origin comes from the uv, the
  // size comes from the entry itself.
  auto x0 = static_cast<std::uint32_t>(std::lround(entry.uv[0] * edge));
  auto y0 = static_cast<std::uint32_t>(std::lround(entry.uv[1] * edge));
  for (std::uint32_t y = 0; y < entry.height; ++y)
    for (std::uint32_t x = 0; x < entry.width; ++x)
      out.push_back(static_cast<std::uint8_t>((*bytes)[std::size_t{y0 + y} * atlas.edge() + x0 + x]));
  return out;
}

// Square bitmaps of `side` px whose texels name their glyph, counting calls.
struct StandInRasteriser {
  std::uint32_t side = 200;
  // A pointer, so copies of this functor all add to the test's one counter.
  int* calls;
  std::vector<unsigned char> buffer;
  std::expected<std::optional<RasterisedGlyph>, std::string> operator()(FontFaces&, const GlyphKey& key) {
    ++*calls;
    // Maps ids to 1..250, so texels are never zero and cannot be mistaken for blank atlas space:
    // id 7 fills with 8, id 26 with 27. Ids 250 apart share a value.
    buffer.assign(std::size_t{side} * side, static_cast<unsigned char>(key.glyph_id % 250 + 1));
    // The result points into buffer, so its pixels last only until the next call refills it. The
    // pitch equals the side, meaning rows have no padding.
    return RasterisedGlyph{10, 1, 12, side, side, static_cast<std::int32_t>(side), buffer.data()};
  }
};

class GlyphAtlasTest : public ::testing::Test {
 protected:
  // Built on first use and shared by the tests of this fixture, whereas gpu is new for each test,
  // so recorded writes and copies start from nothing.
  static FontFaces& fonts() {
    static FontFaces faces;
    return faces;
  }
  FakeGpu gpu;
};

TEST_F(GlyphAtlasTest, NewAtlasIsEmptyAndOneThousandTwentyFourWide) {
  GlyphAtlas atlas(gpu);
  EXPECT_EQ(atlas.edge(), 1024u);
  EXPECT_EQ(atlas.entry_count(), 0u);
  auto textures = gpu.live(testing::FakeObjectKind::Texture, "glyph atlas");
  ASSERT_EQ(textures.size(), 1u);
  EXPECT_EQ(textures[0]->width, 1024u);
  EXPECT_EQ(textures[0]->format, gpu::TextureFormat::R8Unorm);
  EXPECT_EQ(textures[0]->usage, gpu::TEXTURE_COPY_SRC | gpu::TEXTURE_COPY_DST | gpu::TEXTURE_SAMPLED);
}

TEST_F(GlyphAtlasTest, SpaceHasItsAdvanceButNoInk) {
  GlyphAtlas atlas(gpu);
  auto entry = atlas.glyph({18, glyph_id(fonts(), 0, U' '), 0}, fonts());
  ASSERT_TRUE(entry.has_value());
  // A glyph without ink still counts as a successful lookup, because layout needs its advance.
  // Nothing is uploaded for it and its uv stays all zero.
  EXPECT_FALSE(entry->has_ink());
  EXPECT_GT(entry->advance, 2.0f);
  EXPECT_EQ(entry->uv, (std::array<float, 4>{}));
  EXPECT_TRUE(gpu.writes.empty());
}

TEST_F(GlyphAtlasTest, EachKeyIsRasterisedOnceAndItsTexelsAreFreeTypesBitmap) {
  GlyphAtlas atlas(gpu);
  const std::uint32_t g = glyph_id(fonts(), 0, U'g');
  // A glyph index belongs to the face and not to the size, so g serves both 18 and 36. Face 3
  // needs its own lookup because its indices may differ.
  const std::vector<GlyphKey> keys{{18, g, 0}, {36, g, 0}, {18, glyph_id(fonts(), 3, U'g'), 3}};
  for (const GlyphKey& key : keys) ASSERT_TRUE(atlas.glyph(key, fonts()).has_value());
  EXPECT_EQ(atlas.entry_count(), 3u) << "two sizes and two faces are separate entries";
  EXPECT_EQ(gpu.writes.size(), 3u);
  for (const GlyphKey& key : keys) atlas.glyph(key, fonts());
  EXPECT_EQ(gpu.writes.size(), 3u) << "a known key is not rasterised again";

  for (const GlyphKey& key : keys) {
    const text_layout::AtlasEntry* entry = atlas.entry_for(key);
    ASSERT_NE(entry, nullptr);
    // Rasterises directly, bypassing the atlas, to get a reference bitmap for comparison.
    auto bitmap = rasterise_with_freetype(fonts(), key);
    // Two layers are checked: the call must succeed, and it must yield a bitmap.
    ASSERT_TRUE(bitmap && bitmap->has_value());
    const RasterisedGlyph& glyph = **bitmap;
    EXPECT_EQ(entry->width, glyph.width);
    EXPECT_EQ(entry->height, glyph.rows);
    EXPECT_EQ(entry->left_bearing, static_cast<float>(glyph.left));
    EXPECT_EQ(entry->top_bearing, static_cast<float>(glyph.top));
    std::vector<std::uint8_t> expected;
    // Copies width bytes per row and steps by pitch, which drops any row padding. Widening pitch
    // to ptrdiff_t keeps the product signed; multiplied directly by the unsigned y, a negative
    // pitch would wrap.
    for (std::uint32_t y = 0; y < glyph.rows; ++y)
      expected.insert(expected.end(), glyph.buffer + std::ptrdiff_t{glyph.pitch} * y,
                      glyph.buffer + std::ptrdiff_t{glyph.pitch} * y + glyph.width);
    EXPECT_EQ(texels_under(gpu, atlas, *entry), expected) << "glyph at " << key.pixel_size;
  }
}

TEST_F(GlyphAtlasTest, FullAtlasDoublesAndEarlierUvsStillAddressTheirPixels) {
  int calls = 0;
  GlyphAtlas atlas(gpu, StandInRasteriser{200, &calls, {}});
  // 201 × 201 with spacing: five a row, five rows in 1024.
  for (std::uint32_t id = 1; id <= 25; ++id) ASSERT_TRUE(atlas.glyph({18, id, 0}, fonts()).has_value());
  EXPECT_EQ(atlas.edge(), 1024u);
  // Copied by value, since the growth below rewrites the stored entry's uv.
  const text_layout::AtlasEntry before = *atlas.entry_for({18, 7, 0});
  // The 25 glyphs fill the five by five grid, so this one forces the doubling.
  ASSERT_TRUE(atlas.glyph({18, 26, 0}, fonts()).has_value());
  EXPECT_EQ(atlas.edge(), 2048u);
  EXPECT_EQ(atlas.take_growths(), (std::vector<AtlasGrowth>{{1024, 2048}}));
  // Taking the growths also clears them, so each is reported once.
  EXPECT_TRUE(atlas.take_growths().empty());
  ASSERT_EQ(gpu.copies.size(), 1u);
  EXPECT_EQ(gpu.copies[0].region, (gpu::Rect{0, 0, 1024, 1024}));
  EXPECT_EQ(gpu.copies[0].to_x, 0u);
  const text_layout::AtlasEntry after = *atlas.entry_for({18, 7, 0});
  // Pixels keep their position while the edge doubles, so every normalised coordinate halves:
  // 201/1024 becomes 201/2048.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(after.uv[i], before.uv[i] / 2);
  EXPECT_EQ(texels_under(gpu, atlas, after), std::vector<std::uint8_t>(200 * 200, 8));
  EXPECT_EQ(texels_under(gpu, atlas, *atlas.entry_for({18, 26, 0})), std::vector<std::uint8_t>(200 * 200, 27));
  EXPECT_EQ(gpu.live(testing::FakeObjectKind::Texture, "glyph atlas").size(), 1u) << "the old texture is released";
}

TEST_F(GlyphAtlasTest, AtTheLargestTextureAGlyphThatDoesNotFitIsLeftOutOnce) {
  // Leaves room for exactly one doubling from the initial 1024.
  gpu.caps.max_texture_edge = 2048;
  int calls = 0;
  TargetLogCapture log("tessary::text::glyph_atlas");
  GlyphAtlas atlas(gpu, StandInRasteriser{500, &calls, {}});
  // 501 × 501: four fit in 2048 × 2048 (after one growth), the fifth never.
  for (std::uint32_t id = 1; id <= 16; ++id) atlas.glyph({18, id, 0}, fonts());
  EXPECT_EQ(atlas.edge(), 2048u);
  // 2048 / 501 gives four per row and four rows, hence sixteen glyphs.
  EXPECT_EQ(atlas.entry_count(), 16u);
  const int calls_before = calls;
  EXPECT_FALSE(atlas.glyph({18, 17, 0}, fonts()).has_value());
  EXPECT_FALSE(atlas.glyph({18, 17, 0}, fonts()).has_value());
  // Another key that cannot fit: it costs one more rasterisation, but the log still holds a single
  // warning for both keys.
  EXPECT_FALSE(atlas.glyph({18, 18, 0}, fonts()).has_value());
  EXPECT_EQ(atlas.edge(), 2048u);
  EXPECT_EQ(calls, calls_before + 2) << "a key that did not fit is not rasterised again";
  EXPECT_EQ(atlas.entry_for({18, 17, 0}), nullptr);
  auto lines = log.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("warning"); }),
            1);
  EXPECT_TRUE(std::find(lines.begin(), lines.end(), "info growing glyph atlas from 1024x1024 to 2048x2048") !=
              lines.end());
}

TEST_F(GlyphAtlasTest, RasteriserFailureStoresAnInklessEntryAndLogsOnce) {
  int calls = 0;
  TargetLogCapture log("tessary::text::glyph_atlas");
  GlyphAtlas atlas(gpu, [&](FontFaces&, const GlyphKey&) -> std::expected<std::optional<RasterisedGlyph>, std::string> {
    ++calls;
    return std::unexpected(std::string("failed to create alpha texture"));
  });
  for (int frame = 0; frame < 3; ++frame) {
    auto entry = atlas.glyph({18, 5, 0}, fonts());
    // Unlike a glyph that does not fit, a failed one yields an entry. Storing it is what stops
    // later frames from retrying and logging again.
    ASSERT_TRUE(entry.has_value());
    EXPECT_FALSE(entry->has_ink());
  }
  EXPECT_EQ(calls, 1);
  auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("error failed to create alpha texture")) << lines[0];
  EXPECT_TRUE(gpu.writes.empty());
}

TEST(SkylinePacker, PlacesWithoutOverlapAndFailsWhenFull) {
  SkylinePacker packer(64);
  auto first = packer.allocate(10, 20);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->x, 0u);
  EXPECT_EQ(first->y, 0u);
  std::vector<std::array<std::uint32_t, 4>> placed{{0, 0, 10, 20}};
  const std::uint32_t sizes[][2] = {{30, 5}, {7, 9}, {64, 3}, {5, 40}, {20, 20}, {13, 11}, {3, 3}, {40, 8}};
  for (const auto& size : sizes) {
    auto at = packer.allocate(size[0], size[1]);
    // A refusal is acceptable here; only rectangles that were placed are checked.
    if (!at) continue;
    std::array<std::uint32_t, 4> rect{at->x, at->y, size[0], size[1]};
    EXPECT_LE(rect[0] + rect[2], 64u);
    EXPECT_LE(rect[1] + rect[3], 64u);
    for (const auto& other : placed) {
      // Touching edges count as apart: a rectangle starting at x = 10 clears the first one, which
      // spans 0 to 10.
      bool apart = rect[0] + rect[2] <= other[0] || other[0] + other[2] <= rect[0] || rect[1] + rect[3] <= other[1] ||
                   other[1] + other[3] <= rect[1];
      EXPECT_TRUE(apart) << rect[0] << "," << rect[1] << " overlaps " << other[0] << "," << other[1];
    }
    placed.push_back(rect);
  }
  EXPECT_FALSE(packer.allocate(65, 1).has_value());
  // The width fits exactly, so the height alone causes the refusal.
  EXPECT_FALSE(SkylinePacker(16).allocate(16, 17).has_value());
  SkylinePacker full(16);
  // An exact fit succeeds, so the packer adds no margin of its own.
  EXPECT_TRUE(full.allocate(16, 16).has_value());
  EXPECT_FALSE(full.allocate(1, 1).has_value());
}

}  // namespace
}  // namespace tessary::rendering
