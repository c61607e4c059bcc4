// Where GL and the renderer's model of a GPU differ, each pinned by a test:
// origins, the scissor's reach, edge sampling, row alignment, vertex arrays
// and zeroed textures.

#include <gtest/gtest.h>

#include "gl/gl_fixture.h"

namespace tessary::testing {
namespace {

using gpu::Color;
using gpu::Rect;

constexpr std::array<float, 4> kRed{1, 0, 0, 1};

// Expects four bytes a texel and rows packed without gaps, the top row first. In an image 8 wide,
// pixel (3, 1) starts at byte (8 + 3) * 4 = 44.
std::array<std::uint8_t, 4> pixel(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t x,
                                  std::uint32_t y) {
  std::size_t at = (std::size_t{y} * width + x) * 4;
  return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

constexpr std::array<std::uint8_t, 4> kRedPixel{255, 0, 0, 255};
constexpr std::array<std::uint8_t, 4> kClearPixel{0, 0, 0, 0};

using GlTrapsTest = GlTest;

// GL counts window rows from the bottom, so without a flip on the way the square would read back
// in rows 8 to 11.
TEST_F(GlTrapsTest, QuadAtDocumentOriginReadsBackInTheTopLeftCorner) {
  auto into = target(16, 12);
  auto solid = pipeline(gpu::Program::Solid);
  draw_quads(*into, *solid, {{{0, 0, 4, 4}, {0, 0, 0, 0}, kRed}});
  auto rgba = read_bytes(*into);
  for (std::uint32_t y = 0; y < 12; ++y)
    for (std::uint32_t x = 0; x < 16; ++x)
      EXPECT_EQ(pixel(rgba, 16, x, y), (x < 4 && y < 4) ? kRedPixel : kClearPixel) << x << "," << y;
}

TEST_F(GlTrapsTest, ScissorGivenFromTheTopChangesOnlyThoseRows) {
  auto into = target(16, 32);
  auto solid = pipeline(gpu::Program::Solid);
  // Ten rows from the top of a 32-row target are rows 22 to 31 in GL's own count, so a rectangle
  // passed on unchanged would colour the wrong end.
  draw_quads(*into, *solid, {{{0, 0, 16, 32}, {}, kRed}}, {}, Color{}, Rect{0, 0, 16, 10});
  auto rgba = read_bytes(*into);
  for (std::uint32_t y = 0; y < 32; ++y) EXPECT_EQ(pixel(rgba, 16, 5, y), y < 10 ? kRedPixel : kClearPixel) << y;
}

TEST_F(GlTrapsTest, ClearAndCopyAfterAScissoredPassReachTheWholeTexture) {
  auto into = target(16, 16);
  auto solid = pipeline(gpu::Program::Solid);
  // Fill everything, then a scissored pass, then a pass that clears to blue:
  // the clear must not keep to the old scissor.
  draw_quads(*into, *solid, {{{0, 0, 16, 16}, {}, kRed}});
  // With no clear colour the red stays, and green lands in the 4 × 4 corner. What matters is the
  // small scissor this pass leaves behind.
  draw_quads(*into, *solid, {{{0, 0, 16, 16}, {}, {0, 1, 0, 1}}}, {}, std::nullopt, Rect{0, 0, 4, 4});
  // A pass with no draws still clears. GL's clear obeys the scissor test, so a leftover rectangle
  // would turn just the corner blue.
  device().begin_pass({"clear", into.get(), Color{0, 0, 1, 1}, std::nullopt});
  device().end_pass();
  auto cleared = read_bytes(*into);
  for (std::uint32_t y = 0; y < 16; ++y)
    for (std::uint32_t x = 0; x < 16; ++x)
      ASSERT_EQ(pixel(cleared, 16, x, y), (std::array<std::uint8_t, 4>{0, 0, 255, 255})) << x << "," << y;

  // A copy right after a scissored pass copies the whole region.
  auto copy = target(16, 16);
  // The scissor cuts the quad down to one red pixel, and the copy that follows must still reach
  // all 16 × 16.
  draw_quads(*into, *solid, {{{0, 0, 2, 2}, {}, kRed}}, {}, std::nullopt, Rect{0, 0, 1, 1});
  device().copy_texture(*into, {0, 0, 16, 16}, *copy, 0, 0);
  // Equality alone does not say what was copied, so two opposite corners are checked against known
  // colours as well.
  EXPECT_EQ(read_bytes(*copy), read_bytes(*into));
  auto copied = read_bytes(*copy);
  EXPECT_EQ(pixel(copied, 16, 0, 0), kRedPixel);
  EXPECT_EQ(pixel(copied, 16, 15, 15), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
}

TEST_F(GlTrapsTest, CopyKeepsRegionsTopLeftBetweenTextureKinds) {
  // An R8 texture written from the top (the atlas) copied into a larger one
  // (its growth) keeps every texel where it was.
  auto small = device().create_texture({"small", 4, 4, gpu::TextureFormat::R8Unorm,
                                        gpu::TEXTURE_SAMPLED | gpu::TEXTURE_COPY_SRC | gpu::TEXTURE_COPY_DST});
  std::vector<std::byte> texels(16);
  // Values run from 1 to 151 without a zero, so a copied texel cannot be mistaken for an untouched
  // one. Texel (2, 1) holds 1 * 40 + 2 * 10 + 1 = 61.
  for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = std::byte(i * 10 + 1);
  device().write_texture(*small, {0, 0, 4, 4}, texels, 4);
  auto large = device().create_texture({"large", 8, 8, gpu::TextureFormat::R8Unorm,
                                        gpu::TEXTURE_SAMPLED | gpu::TEXTURE_COPY_SRC | gpu::TEXTURE_COPY_DST});
  // Source and destination differ in height, so a mix-up of row origins would shift the block down
  // instead of leaving it in the top left corner.
  device().copy_texture(*small, {0, 0, 4, 4}, *large, 0, 0);
  auto read = read_bytes(*large);
  for (std::uint32_t y = 0; y < 8; ++y)
    for (std::uint32_t x = 0; x < 8; ++x)
      EXPECT_EQ(read[y * 8 + x], (x < 4 && y < 4) ? std::uint8_t(y * 40 + x * 10 + 1) : 0) << x << "," << y;
}

TEST_F(GlTrapsTest, OddWidthSingleByteRowsReadBackExactly) {
  // GL by default expects each row to start on a multiple of four bytes, so rows of 1, 3 or 7
  // bytes would be read askew unless the alignment is changed.
  for (std::uint32_t width : {1u, 3u, 7u}) {
    auto texture = device().create_texture({"odd", 8, 8, gpu::TextureFormat::R8Unorm,
                                            gpu::TEXTURE_SAMPLED | gpu::TEXTURE_COPY_DST | gpu::TEXTURE_COPY_SRC});
    // Rows `width` bytes apart, placed at an odd column too.
    std::vector<std::byte> bitmap(std::size_t{width} * 5);
    // Counts down from 200 to no less than 166, so no written texel equals the zero around it.
    for (std::size_t i = 0; i < bitmap.size(); ++i) bitmap[i] = std::byte(200 - i);
    device().write_texture(*texture, {1, 2, width, 5}, bitmap, width);
    auto read = read_bytes(*texture);
    for (std::uint32_t y = 0; y < 8; ++y)
      for (std::uint32_t x = 0; x < 8; ++x) {
        bool inside = x >= 1 && x < 1 + width && y >= 2 && y < 7;
        // At width 3, texel (2, 3) lies in the bitmap's second row and second column, so it holds
        // 200 - (1 * 3 + 1) = 196.
        std::uint8_t expected = inside ? std::uint8_t(200 - ((y - 2) * width + (x - 1))) : 0;
        EXPECT_EQ(read[y * 8 + x], expected) << "width " << width << " at " << x << "," << y;
      }
  }
}

// GL leaves a texture's contents undefined when it is created without data, so the zeros have to
// be put there on purpose.
TEST_F(GlTrapsTest, NewTexturesAndBuffersReadAsZero) {
  for (auto format : {gpu::TextureFormat::R8Unorm, gpu::TextureFormat::Rgba8Unorm, gpu::TextureFormat::Rgba16Float,
                      gpu::TextureFormat::Rg11B10Float}) {
    // The odd size also makes single-byte rows 33 bytes long, which is not a multiple of four.
    auto texture = device().create_texture({"new", 33, 17, format, gpu::TEXTURE_SAMPLED | gpu::TEXTURE_COPY_SRC});
    auto read = read_bytes(*texture);
    ASSERT_EQ(read.size(), std::size_t{33} * 17 * gpu::bytes_per_texel(format));
    EXPECT_TRUE(std::all_of(read.begin(), read.end(), [](std::uint8_t b) { return b == 0; }))
        << "format " << int(format);
  }
}

TEST_F(GlTrapsTest, ThreeVertexPassDrawsWithoutAVertexBuffer) {
  auto source = target(8, 8);
  auto solid = pipeline(gpu::Program::Solid);
  // Red covers the top four rows and the rest stays transparent, so a flipped blit would be
  // noticed.
  draw_quads(*source, *solid, {{{0, 0, 8, 4}, {}, kRed}});
  auto sampler = device().create_sampler({"test sampler"});
  auto blit = pipeline(gpu::Program::Blit);
  auto into = target(8, 8);
  draw_fullscreen(*into, *blit, {{0, nullptr, source.get(), nullptr}, {1, nullptr, nullptr, sampler.get()}},
                  Color{0, 0, 1, 1});
  // The full-screen triangle's uv keeps the rows where they were.
  auto rgba = read_bytes(*into);
  EXPECT_EQ(pixel(rgba, 8, 3, 1), kRedPixel);
  // The target was cleared to blue, so a transparent pixel here shows that the triangle covered it
  // with the source's lower half.
  EXPECT_EQ(pixel(rgba, 8, 3, 6), kClearPixel);
}

TEST_F(GlTrapsTest, SamplingPastTheRightEdgeShowsNoInkFromTheLeftEdge) {
  // Ink in the leftmost column only. A quad whose uv runs past 1.0 would
  // show it again on its right with GL's default wrapping.
  auto atlas = device().create_texture({"edge atlas", 16, 16, gpu::TextureFormat::R8Unorm,
                                        gpu::TEXTURE_SAMPLED | gpu::TEXTURE_COPY_DST});
  std::vector<std::byte> column(16, std::byte{255});
  device().write_texture(*atlas, {0, 0, 1, 16}, column, 1);
  auto sampler = device().create_sampler({"atlas sampler"});
  // Sixteen floats, 64 bytes, uploaded as they stand. Radius and intensity are zero, so the light
  // stays out of the result.
  struct LightParams {
    float cursor_pos[2] = {-1000, -1000};
    float light_radius = 0, intensity = 0, atlas_size = 16, specular_power = 1, tint[3] = {};
    float scroll_offset = 0, scale_factor = 1, ink_strike_depth = 0, ink_roughness = 0, jump_fade = 1, pad[2] = {};
  } light;
  auto light_buffer = uniform_of(light);
  auto text = pipeline(gpu::Program::Text, gpu::BLEND_ALPHA);
  auto into = target(16, 4);
  // The 16 px show six texels, from column 14 to 20, and u passes 1.0 at about x = 5.3. Repeated
  // wrapping would bring column 0 back from there to x = 8.
  draw_quads(*into, *text, {{{0, 0, 16, 4}, {14.0f / 16, 0, 20.0f / 16, 1}, {1, 1, 1, 1}}},
             {{1, nullptr, atlas.get(), nullptr}, {2, nullptr, nullptr, sampler.get()},
              {3, light_buffer.get(), nullptr, nullptr}});
  auto rgba = read_bytes(*into);
  // The target was cleared to transparent, so any ink drawn would show up as alpha.
  for (std::uint32_t x = 0; x < 16; ++x) EXPECT_EQ(pixel(rgba, 16, x, 2)[3], 0) << "ink at column " << x;
}

TEST_F(GlTrapsTest, CapabilitiesOfGl33) {
  gpu::Capabilities caps = device().capabilities();
  EXPECT_TRUE(caps.hdr);
  EXPECT_EQ(caps.bloom_format, gpu::TextureFormat::Rg11B10Float);
  EXPECT_TRUE(caps.copy_to_surface);
  EXPECT_EQ(caps.surface_formats, std::vector{gpu::TextureFormat::Rgba8Unorm});
  EXPECT_GE(caps.max_texture_edge, 2048u);
  EXPECT_LE(caps.max_texture_edge, 8192u);
}

// The offscreen surface is the 64 × 48 one the fixture asks for, so (63, 47) is its last pixel.
// Reading after present shows that the image keeps its content.
TEST_F(GlTrapsTest, HeadlessSurfaceIsAReadableImage) {
  gpu::SurfaceFrame frame = device().acquire();
  ASSERT_EQ(frame.status, gpu::SurfaceStatus::Ok);
  ASSERT_NE(frame.image, nullptr);
  EXPECT_EQ(frame.image->width(), 64u);
  device().begin_pass({"surface", frame.image, Color{1, 0, 0, 1}, std::nullopt});
  device().end_pass();
  device().present();
  auto rgba = read_bytes(*frame.image);
  EXPECT_EQ(pixel(rgba, 64, 63, 47), kRedPixel);
}

// Works on the renderer's name alone, so it needs no device and does not use the fixture.
TEST(SwapInterval, SoftwareRasterisersDoNotWaitForARefresh) {
  struct Row {
    const char* renderer;
    int interval;
  };
  // The first hardware name also contains "LLVM", so a match on that word would wrongly take it
  // for a software rasteriser.
  for (Row row : {Row{"llvmpipe (LLVM 15.0.6, 256 bits)", 0}, Row{"softpipe", 0},
                  Row{"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", 1},
                  Row{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 1}})
    EXPECT_EQ(gpu::swap_interval_for(row.renderer), row.interval) << row.renderer;
}

}  // namespace
}  // namespace tessary::testing
