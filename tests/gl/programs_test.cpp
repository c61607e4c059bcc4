// Each program on llvmpipe against its CPU reference (tests/support), on
// small targets, with the cases that matter for each as rows.
//
// Tolerances, per channel: targets are RGBA16F unless a row says otherwise,
// so a value v is exact to about |v| × 2^-11; llvmpipe filters textures with
// 8-bit weights, which moves a bilinear sample by up to 1/256 of the step
// between neighbouring texels; derivatives (fwidth) are taken per 2 × 2
// block of pixels on both sides (the reference does the same). So 0.004
// where nothing is sampled, 0.01 where a texture is, 3 % of the largest
// value for 11/11/10 floats, and none where nothing may change.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "gl/gl_fixture.h"
#include "rendering/uniforms.h"
#include "support/gpu_reference.h"

namespace tessary::testing {
namespace {

namespace ref = reference;
using ref::Image;
using ref::Vec2;
using ref::Vec4;
using rendering::LightParams;
using rendering::PaperParams;
using rendering::SelectionParams;
using rendering::TonemapParams;
constexpr auto kHdr = gpu::TextureFormat::Rgba16Float;
// Both sides are even, so the 2 × 2 derivative blocks tile the target exactly and a half-size
// texture is 32 × 24 with nothing left over.
constexpr std::uint32_t kWidth = 64, kHeight = 48;

// The change of g over one pixel as a GPU takes it: per 2 × 2 block, along
// the pixel's own row and column of the block.
float block_fwidth(const std::function<float(Vec2)>& g, std::uint32_t x, std::uint32_t y) {
  // Clearing the lowest bit finds the block's first pixel: pixels 4 and 5 both get x0 = 4.5 and so
  // share one horizontal difference, g at 5.5 minus g at 4.5, as long as they are in the same row.
  float x0 = static_cast<float>(x & ~1u) + 0.5f, y0 = static_cast<float>(y & ~1u) + 0.5f;
  float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
  // fwidth is the sum of the absolute changes along x and y, not the length of the gradient. The x
  // difference is taken in the pixel's own row and the y difference in its own column.
  return std::fabs(g({x0 + 1, py}) - g({x0, py})) + std::fabs(g({px, y0 + 1}) - g({px, y0}));
}

void expect_near_image(const Image& actual, const Image& expected, float tolerance, const std::string& what) {
  // The loops index both images by the size of `actual`, so the sizes have to agree first. A
  // failed ASSERT leaves this helper but not the test that called it, which goes on to its next
  // check.
  ASSERT_EQ(actual.width, expected.width);
  ASSERT_EQ(actual.height, expected.height);
  float worst = 0;
  std::uint32_t wx = 0, wy = 0;
  std::size_t wc = 0;
  for (std::uint32_t y = 0; y < actual.height; ++y)
    for (std::uint32_t x = 0; x < actual.width; ++x)
      for (std::size_t c = 0; c < 4; ++c) {
        float d = std::fabs(actual.at(x, y)[c] - expected.at(x, y)[c]);
        if (!(d <= worst)) {
          worst = d;
          wx = x, wy = y, wc = c;
        }
      }
  // One failure is reported for the whole image, with the place and both values, instead of one
  // for each texel that is off.
  EXPECT_LE(worst, tolerance) << what << ": worst at (" << wx << ", " << wy << ") channel " << wc << ": GPU "
                              << actual.at(wx, wy)[wc] << ", reference " << expected.at(wx, wy)[wc];
}

class ProgramsTest : public GlTest {
 protected:
  Image read_image(const gpu::Texture& texture) {
    auto bytes = device().read_texture(texture);
    // ASSERT can't be used in a function that returns a value, so a failed read is recorded here
    // and a default image handed back.
    EXPECT_TRUE(bytes.has_value());
    if (!bytes) return {};
    return ref::decode(*bytes, texture.width(), texture.height(), texture.format());
  }

  // The image is encoded into `format` on upload, so the texture holds rounded values. Callers
  // that also give the image to the reference round it first, or the two sides would start from
  // different inputs.
  std::unique_ptr<gpu::Texture> texture_of(const Image& image, gpu::TextureFormat format, bool render_target) {
    auto texture = device().create_texture({"test source", image.width, image.height, format,
                                            gpu::TEXTURE_SAMPLED | gpu::TEXTURE_COPY_DST |
                                                (render_target ? gpu::TEXTURE_RENDER_TARGET : 0u)});
    // The last argument is the length of a row in bytes, with no padding: a 64-texel RGBA16F row
    // is 64 × 8 = 512 bytes.
    device().write_texture(*texture, {0, 0, image.width, image.height}, ref::encode(image, format),
                           image.width * gpu::bytes_per_texel(format));
    return texture;
  }

  // Draws one quad with `program` and `blend` over `clear` and compares the
  // whole target with the reference, which gets each covered pixel's centre
  // (document px), its interpolated uv and the pixel itself.
  void expect_quad(gpu::Program program, std::optional<gpu::BlendState> blend, const Quad& quad,
                   std::vector<gpu::BindGroupEntry> extra, const Vec4& clear,
                   const std::function<Vec4(Vec2 frag, Vec2 uv, std::uint32_t x, std::uint32_t y)>& fragment,
                   float tolerance, const std::string& what) {
    auto into = target(kWidth, kHeight, kHdr);
    auto made = pipeline(program, blend, kHdr);
    draw_quads(*into, *made, {quad}, std::move(extra), gpu::Color{clear[0], clear[1], clear[2], clear[3]});
    // Pixels the quad doesn't cover stay at the rounded clear colour and are compared too, so a
    // quad that draws outside its rectangle fails as well.
    Image expected(kWidth, kHeight, ref::round_to_format(clear, kHdr));
    for (std::uint32_t y = 0; y < kHeight; ++y)
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        Vec2 frag{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
        // A pixel is covered when its centre lies inside, with the left and top edges included and
        // the right and bottom ones excluded. A quad from x = 8 to 40 therefore covers the centres
        // 8.5 to 39.5, which is 32 columns.
        if (frag[0] < quad.rect[0] || frag[0] >= quad.rect[2] || frag[1] < quad.rect[1] || frag[1] >= quad.rect[3])
          continue;
        // Linear interpolation at the pixel centre: for a quad from x = 8 to 40 with u from 0 to
        // 1, pixel 8 gets u = 0.5 / 32 = 0.015625, not 0.
        Vec2 uv{quad.uv[0] + (quad.uv[2] - quad.uv[0]) * (frag[0] - quad.rect[0]) / (quad.rect[2] - quad.rect[0]),
                quad.uv[1] + (quad.uv[3] - quad.uv[1]) * (frag[1] - quad.rect[1]) / (quad.rect[3] - quad.rect[1])};
        // The blend is computed in full floats and rounded once at the end, the way the target
        // stores its result.
        expected.at(x, y) = ref::round_to_format(ref::blend(fragment(frag, uv, x, y), clear, blend), kHdr);
      }
    expect_near_image(read_image(*into), expected, tolerance, what);
  }

  // uv of a pixel centre for a quad spanning `rect` with uv 0..1.
  static Vec2 unit_uv(const Quad& quad, Vec2 frag) {
    // Computed from the position rather than taken from the interpolated uv, so that block_fwidth
    // can evaluate a shape at the neighbouring pixels of a block.
    return {(frag[0] - quad.rect[0]) / (quad.rect[2] - quad.rect[0]),
            (frag[1] - quad.rect[1]) / (quad.rect[3] - quad.rect[1])};
  }
};

// Gives 0 at the quad's centre and 0.5 at the middle of a side, so twice this is 1 on the circle
// that touches all four sides.
float distance_from_centre(Vec2 uv) { return std::hypot(uv[0] - 0.5f, uv[1] - 0.5f); }

TEST_F(ProgramsTest, SpotsAndDiscs) {
  // The quad is 32 × 32 px with even edges, so no 2 × 2 block straddles its border and derivatives
  // never mix inside and outside.
  const Quad quad{{8, 4, 40, 36}, {0, 0, 1, 1}, {1.0f, 0.6f, 0.2f, 0.8f}};
  const Vec4 clear{0.1f, 0.1f, 0.1f, 1};
  expect_quad(gpu::Program::Glow, gpu::BLEND_ADDITIVE, quad, {}, clear,
              [&](Vec2, Vec2 uv, auto, auto) { return ref::glow(uv, quad.color); }, 0.004f, "glow");
  expect_quad(gpu::Program::Particle, gpu::BLEND_PREMULTIPLIED, quad, {}, clear,
              [&](Vec2, Vec2 uv, auto, auto) { return ref::particle(uv, quad.color); }, 0.004f, "particle");
  expect_quad(gpu::Program::Bullet, gpu::BLEND_PREMULTIPLIED, quad, {}, clear,
              [&](Vec2, Vec2 uv, std::uint32_t x, std::uint32_t y) {
                // The derivative has to be of the doubled distance: along an axis it changes by 2
                // / 32 = 0.0625 per pixel here, and a plain distance would give half of that.
                float fw = block_fwidth([&](Vec2 f) { return 2 * distance_from_centre(unit_uv(quad, f)); }, x, y);
                return ref::bullet(uv, quad.color, fw);
              },
              0.004f, "bullet");
  expect_quad(gpu::Program::Solid, gpu::BLEND_ALPHA, quad, {}, clear,
              [&](Vec2, Vec2, auto, auto) { return ref::solid(quad.color); }, 0.004f, "solid");
  // Additive-max keeps the larger alpha rather than adding.
  expect_quad(gpu::Program::Particle, gpu::BLEND_ADDITIVE_MAX, quad, {}, {0, 0, 0, 0.5f},
              [&](Vec2, Vec2 uv, auto, auto) { return ref::particle(uv, quad.color); }, 0.004f, "particle additive");
}

TEST_F(ProgramsTest, ScrollbarStadium) {
  // A vertical thumb 8 × 30 px: uv carries the offset from its centre.
  const float half_x = 4, half_y = 15;
  // The uv range equals the size in pixels, -4 to 4 by -15 to 15, so the interpolated uv is
  // already an offset in pixels. The last two colour components carry the half extents.
  const Quad quad{{20, 8, 28, 38}, {-half_x, -half_y, half_x, half_y}, {0.7f, 0.9f, half_x, half_y}};
  expect_quad(gpu::Program::Scrollbar, gpu::BLEND_ALPHA, quad, {}, {0, 0, 0, 0},
              [&](Vec2, Vec2 local, std::uint32_t x, std::uint32_t y) {
                // Signed distance to a box whose corner radius equals its half width, taken about
                // the thumb's centre (24, 23). At the middle of the top edge, (24, 8), the offset
                // is (0, -15), so qx = 0 and qy = 15 - 15 + 4 = 4, and the result is 4 - 4 = 0. At
                // the centre it is -4. It is needed here just for its rate of change.
                auto d = [&](Vec2 f) {
                  Vec2 l{f[0] - 24, f[1] - 23};
                  float qx = std::fabs(l[0]) - half_x + half_x, qy = std::fabs(l[1]) - half_y + half_x;
                  return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) -
                         half_x;
                };
                return ref::scrollbar(local, quad.color, block_fwidth(d, x, y));
              },
              0.004f, "scrollbar");
}

TEST_F(ProgramsTest, SelectionFillsOutlinesAndMovesItsGradient) {
  SelectionParams base;
  // Matches the quad below, which spans x = 4 to 60, so the content area and the quad cover the
  // same 56 px.
  base.content_left = 4;
  base.content_width = 56;
  base.num_stops = 3;
  base.colors[0] = {1, 0, 0, 1};
  base.colors[1] = {0, 1, 0, 1};
  base.colors[2] = {0, 0, 1, 1};
  struct Row {
    const char* what;
    std::uint32_t stops;
    float stroke;
    float phase;
  };
  const Row rows[] = {{"filled", 3, 0, 0}, {"outlined", 3, 0.2f, 0}, {"one stop", 1, 0, 0},
                      {"eight stops", 8, 0, 0.3f}, {"phase moved", 3, 0, 0.1f}};
  for (const Row& row : rows) {
    // Each row starts from a fresh copy, so the colours written for eight stops don't carry over
    // into the next row.
    SelectionParams params = base;
    params.num_stops = row.stops;
    params.phase = row.phase;
    // The last stop repeats the first, so the gradient ends on the colour it began with. Stop 0 is
    // written before stop 7 reads it, which is why the order of the loop matters.
    if (row.stops == 8)
      for (std::size_t i = 0; i < 8; ++i)
        params.colors[i] = i == 7 ? params.colors[0] : Vec4{i / 7.0f, 1 - i / 7.0f, 0.5f, 1};
    auto params_buffer = uniform_of(params);
    // Corner radii as fractions of the quad: 0.1 of 56 px is 5.6 px across and 0.25 of 36 px is 9
    // px down. They travel in the quad's colour, followed by the stroke.
    const float ratio_x = 0.1f, ratio_y = 0.25f;
    const Quad quad{{4, 6, 60, 42}, {0, 0, 1, 1}, {ratio_x, ratio_y, row.stroke, 0}};
    expect_quad(gpu::Program::Selection, gpu::BLEND_ALPHA, quad, {{1, params_buffer.get(), nullptr, nullptr}},
                {0, 0, 0, 0},
                [&](Vec2 frag, Vec2 uv, std::uint32_t x, std::uint32_t y) {
                  // How far a point reaches into the corner zone: each term is 1 on the side and
                  // falls to 0 one radius inside. With ratio_x = 0.1, u = 0.05 gives 1 - 0.5 =
                  // 0.5, while u = 0.5 clamps to 0. The length of both terms is 0 in the middle, 1
                  // at the middle of a side and more than 1 out in the corner.
                  auto corner = [&](Vec2 f) {
                    Vec2 u = unit_uv(quad, f);
                    float cu = std::clamp(1 - std::min(u[0], 1 - u[0]) / ratio_x, 0.0f, 1.0f);
                    float cv = std::clamp(1 - std::min(u[1], 1 - u[1]) / ratio_y, 0.0f, 1.0f);
                    return std::hypot(cu, cv);
                  };
                  return ref::selection(uv, quad.color, frag, params, block_fwidth(corner, x, y));
                },
                0.01f, row.what);
  }
  // The properties the rows rely on, on the reference itself: an outline
  // keeps 30 % inside, and eight stops meet without a seam.
  SelectionParams eight = base;
  eight.num_stops = 8;
  for (std::size_t i = 0; i < 8; ++i) eight.colors[i] = i == 7 ? eight.colors[0] : Vec4{i / 7.0f, 0, 0, 1};
  // The two ends of the gradient are compared exactly, since any difference between them would
  // show as a seam once the phase moves.
  Vec4 end = ref::sample_gradient(1.0f, eight), start = ref::sample_gradient(0.0f, eight);
  EXPECT_EQ(end, start);
  // The centre of the quad is far from any edge, and the stops in `base` have alpha 1, so the
  // alpha returned is the inside factor alone.
  Vec4 inside = ref::selection({0.5f, 0.5f}, {0.1f, 0.25f, 0.2f, 0}, {30, 20}, base, 0.01f);
  EXPECT_NEAR(inside[3], 0.3f, 1e-6);
}

TEST_F(ProgramsTest, PaperGrainFollowsTheDocumentAndTheVignetteGrowsWithD2) {
  auto paper = pipeline(gpu::Program::Paper, std::nullopt, kHdr);
  // Every call draws into a new target with its own buffer, so nothing from one set of parameters
  // can remain in the next image.
  auto render = [&](const PaperParams& params) {
    auto into = target(kWidth, kHeight, kHdr);
    auto buffer = uniform_of(params);
    draw_fullscreen(*into, *paper, {{0, buffer.get(), nullptr, nullptr}});
    return read_image(*into);
  };
  // Evaluates the paper at pixel centres, x + 0.5 and y + 0.5, because that is where the GPU runs
  // the fragment program.
  auto reference = [&](const PaperParams& params) {
    Image image(kWidth, kHeight);
    for (std::uint32_t y = 0; y < kHeight; ++y)
      for (std::uint32_t x = 0; x < kWidth; ++x)
        image.at(x, y) = ref::round_to_format(
            ref::paper({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}, params), kHdr);
    return image;
  };
  PaperParams params;
  params.background = {0.9f, 0.88f, 0.85f, 1};
  params.viewport_size = {kWidth, kHeight};
  params.intensity = 0.03f;
  params.scale_factor = 2;
  params.vignette_strength = 0.4f;
  params.vignette_color = {0.2f, 0.1f, 0.05f, 1};
  expect_near_image(render(params), reference(params), 0.004f, "grain and vignette");

  // The same logical pixel keeps its grain at another scroll offset.
  params.vignette_strength = 0;
  // With the vignette off, what is left depends on the document position and not on the place in
  // the viewport. At scale 1 a scroll of 10 is exactly 10 rows, so the two images can be compared
  // texel by texel.
  params.scale_factor = 1;
  Image at_top = render(params);
  params.scroll_offset = 10;
  Image scrolled = render(params);
  // Row y of the scrolled image shows document row y + 10, so row 0 has to equal row 10 of the
  // unscrolled one. The last row compared is 37, against row 47. Both images come from the GPU, so
  // equality is exact.
  for (std::uint32_t y = 0; y + 10 < kHeight; ++y)
    for (std::uint32_t x = 0; x < kWidth; ++x) ASSERT_EQ(scrolled.at(x, y), at_top.at(x, y + 10)) << x << "," << y;
  // Without this, paper with no grain, or with grain that ignores the position, could pass the
  // loop above.
  EXPECT_NE(scrolled.at(5, 5), at_top.at(5, 5));
}

TEST_F(ProgramsTest, TextCoverageLightInkAndFade) {
  // A 16 × 16 atlas holding a soft-edged disc, drawn twice its size.
  Image atlas(16, 16);
  for (std::uint32_t y = 0; y < 16; ++y)
    for (std::uint32_t x = 0; x < 16; ++x) {
      // Coverage is 1 up to 5.5 texels from the centre and reaches 0 at 6.5, which leaves a ramp
      // one texel wide. At d = 6 it is 0.5, stored as 128/255. Rounding here gives the reference
      // the same values as the R8 texture.
      float d = std::hypot(static_cast<float>(x) - 7.5f, static_cast<float>(y) - 7.5f);
      atlas.at(x, y) = {ref::round_unorm8(std::clamp(6.5f - d, 0.0f, 1.0f)), 0, 0, 1};
    }
  auto atlas_texture = texture_of(atlas, gpu::TextureFormat::R8Unorm, false);
  auto sampler = device().create_sampler({"atlas sampler"});
  // 32 px show 16 texels, so each pixel advances half a texel: the first centre samples at texel
  // position 0.25. The samples fall between texel centres and the filter's weights matter.
  const Quad quad{{10, 8, 42, 40}, {0, 0, 1, 1}, {0.2f, 0.3f, 0.4f, 0.9f}};
  const Vec4 paper{0.9f, 0.9f, 0.85f, 1};
  LightParams base;
  base.cursor_pos = {30, 20};
  // Has to agree with the edge of the atlas texture made above.
  base.atlas_size = 16;
  base.specular_power = 4;
  base.tint_r = 1, base.tint_g = 0.8f, base.tint_b = 0.3f;
  base.scale_factor = 1;
  base.jump_fade = 1;
  struct Row {
    const char* what;
    float radius, intensity, depth, roughness, fade;
  };
  // Each row after the first switches on one effect. The last one repeats the light of the second
  // with a fade of 0.4, so the fade has something to act on.
  const Row rows[] = {{"plain", 0, 0, 0, 0, 1},
                      {"light within its radius", 12, 3, 0, 0, 1},
                      {"ink lost in noise valleys", 0, 0, 0.2f, 0.8f, 1},
                      {"jump fade", 12, 3, 0, 0, 0.4f}};
  for (const Row& row : rows) {
    LightParams light = base;
    light.light_radius = row.radius;
    light.intensity = row.intensity;
    light.ink_strike_depth = row.depth;
    light.ink_roughness = row.roughness;
    light.jump_fade = row.fade;
    auto light_buffer = uniform_of(light);
    expect_quad(gpu::Program::Text, gpu::BLEND_ALPHA, quad,
                {{1, nullptr, atlas_texture.get(), nullptr}, {2, nullptr, nullptr, sampler.get()},
                 {3, light_buffer.get(), nullptr, nullptr}},
                paper, [&](Vec2 frag, Vec2 uv, auto, auto) { return ref::text(atlas, uv, quad.color, frag, light); },
                0.01f, row.what);
  }

  // Coverage below 0.01 adds nothing, however strong the light.
  Image faint(16, 16, {0.005f, 0, 0, 1});
  // One texel is zero and the rest store 1/255, about 0.004, so samples lie between 0 and 0.004
  // and stay under the limit wherever they fall.
  faint.at(8, 8) = {0.0f, 0, 0, 1};
  auto faint_texture = texture_of(faint, gpu::TextureFormat::R8Unorm, false);
  LightParams blazing = base;
  // The radius reaches beyond the whole 64 × 48 target, so no pixel is spared for being too far
  // from the light.
  blazing.light_radius = 1000;
  blazing.intensity = 50;
  auto blazing_buffer = uniform_of(blazing);
  auto into = target(kWidth, kHeight, kHdr);
  auto cleared = target(kWidth, kHeight, kHdr);
  auto text = pipeline(gpu::Program::Text, gpu::BLEND_ALPHA, kHdr);
  const gpu::Color paper_clear{paper[0], paper[1], paper[2], paper[3]};
  draw_quads(*into, *text, {quad},
             {{1, nullptr, faint_texture.get(), nullptr}, {2, nullptr, nullptr, sampler.get()},
              {3, blazing_buffer.get(), nullptr, nullptr}},
             paper_clear);
  // The comparison is with a GPU target that was cleared and not drawn to. Both went through the
  // same conversion of the clear colour, which is what allows a tolerance of 0.
  device().begin_pass({"clear only", cleared.get(), paper_clear, std::nullopt});
  device().end_pass();
  expect_near_image(read_image(*into), read_image(*cleared), 0, "faint");
}

TEST_F(ProgramsTest, TonemapKeepsLowValuesAndCompressesHighOnes) {
  Image hdr(4, 1);
  // The first texel has a value below 0.85, one at it and one above it; the second has very large
  // ones; the last has an alpha other than 1, to show where the output's alpha comes from.
  hdr.texels = {{0.5f, 0.85f, 1.0f, 1}, {100, 4, 0.86f, 1}, {0, 0, 0, 1}, {1.0f, 1.0f, 1.0f, 0.5f}};
  // Left at its default fill, so the first draw checks the curve alone before the second part
  // mixes in bloom.
  Image bloom(4, 1);
  auto hdr_texture = texture_of(hdr, kHdr, true);
  auto bloom_texture = texture_of(bloom, gpu::TextureFormat::Rg11B10Float, true);
  auto sampler = device().create_sampler({"sampler"});
  TonemapParams params{0.85f, 0.5f, {}};
  auto buffer = uniform_of(params);
  auto tonemap = pipeline(gpu::Program::Tonemap, std::nullopt, kHdr);
  auto into = target(4, 1, kHdr);
  draw_fullscreen(*into, *tonemap,
                  {{0, nullptr, hdr_texture.get(), nullptr}, {1, nullptr, nullptr, sampler.get()},
                   {2, nullptr, bloom_texture.get(), nullptr}, {3, buffer.get(), nullptr, nullptr}});
  Image out = read_image(*into);
  EXPECT_NEAR(out.at(0, 0)[0], 0.5f, 0.0005f);
  EXPECT_NEAR(out.at(0, 0)[1], 0.85f, 0.0005f);
  // Values up to 0.85 come through unchanged, while those above are squeezed into the room left
  // below 1: 1.0 becomes 0.9448, and 100 ends between 0.99 and 1.
  EXPECT_NEAR(out.at(0, 0)[2], 0.9448f, 0.0005f);
  EXPECT_LE(out.at(1, 0)[0], 1.0f);
  EXPECT_GT(out.at(1, 0)[0], 0.99f);
  EXPECT_LE(out.at(1, 0)[1], 1.0f) << "4.0 is within a half-float step of 1.0, never above";
  EXPECT_EQ(out.at(3, 0)[3], 0.5f) << "alpha comes from the HDR scene";

  // With bloom added, against the reference.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(0, 2);
  // The bloom has half the scene's size in both directions, so it is sampled between its texels,
  // hence the wider tolerance of 0.01 below.
  Image scene(kWidth, kHeight), glow(kWidth / 2, kHeight / 2);
  // Rounded to the texture's own format before use, so that uploading changes nothing and the
  // reference reads what the GPU reads.
  for (Vec4& t : scene.texels) t = ref::round_to_format({value(random), value(random), value(random), 1}, kHdr);
  for (Vec4& t : glow.texels)
    t = ref::round_to_format({value(random), value(random), value(random), 1}, gpu::TextureFormat::Rg11B10Float);
  auto scene_texture = texture_of(scene, kHdr, true);
  auto glow_texture = texture_of(glow, gpu::TextureFormat::Rg11B10Float, true);
  auto full = target(kWidth, kHeight, kHdr);
  draw_fullscreen(*full, *tonemap,
                  {{0, nullptr, scene_texture.get(), nullptr}, {1, nullptr, nullptr, sampler.get()},
                   {2, nullptr, glow_texture.get(), nullptr}, {3, buffer.get(), nullptr, nullptr}});
  Image expected = ref::tonemap_image(scene, glow, params);
  // The reference works in full floats; the GPU's result was rounded when it was stored, so the
  // expected image gets the same rounding.
  for (Vec4& t : expected.texels) t = ref::round_to_format(t, kHdr);
  expect_near_image(read_image(*full), expected, 0.01f, "tonemap with bloom");
}

TEST_F(ProgramsTest, BloomStagesAndBlit) {
  auto sampler = device().create_sampler({"sampler"});
  constexpr auto kBloom = gpu::TextureFormat::Rg11B10Float;
  const float threshold = 0.8f;
  rendering::BloomParams params{threshold, {}};
  auto params_buffer = uniform_of(params);
  // Runs one bloom program from `source` into a new target of the given size and returns what was
  // stored. `base` is a second input, bound at slot 3 when it isn't null; of the stages below only
  // the upsample passes one.
  auto stage = [&](gpu::Program program, const gpu::Texture& source, const gpu::Texture* base, std::uint32_t width,
                   std::uint32_t height) {
    auto made = pipeline(program, std::nullopt, kBloom);
    auto into = target(width, height, kBloom);
    std::vector<gpu::BindGroupEntry> entries{{0, nullptr, &source, nullptr},
                                             {1, nullptr, nullptr, sampler.get()},
                                             {2, params_buffer.get(), nullptr, nullptr}};
    if (base != nullptr) entries.push_back({3, nullptr, base, nullptr});
    draw_fullscreen(*into, *made, entries);
    return read_image(*into);
  };
  auto rounded = [&](Image image) {
    for (Vec4& t : image.texels) t = ref::round_to_format(t, kBloom);
    return image;
  };

  // A uniform area at the threshold gives nothing; at twice it, half its colour.
  for (float scale : {1.0f, 2.0f}) {
    // A flat image is the same however it is filtered on the way from 16 × 16 to 8 × 8, so only
    // the threshold shows. At scale 2 the source is (1.6, 0.8, 0) and half of it, (0.8, 0.4, 0),
    // should remain.
    Image flat(16, 16, ref::round_to_format({threshold * scale, threshold * scale * 0.5f, 0, 1}, kHdr));
    auto flat_texture = texture_of(flat, kHdr, true);
    Image out = stage(gpu::Program::BloomThreshold, *flat_texture, nullptr, 8, 8);
    // The 11/11/10 format stores no alpha, and the decoded image is expected to hold 1 there.
    Vec4 expected = scale == 1 ? Vec4{0, 0, 0, 1} : Vec4{threshold, threshold * 0.5f, 0, 1};
    expect_near_image(out, Image(8, 8, expected), 0.03f * threshold, "threshold at " + std::to_string(scale));
  }

  std::mt19937 random(11);
  std::uniform_real_distribution<float> value(0, 3);
  Image scene(kWidth, kHeight);
  for (Vec4& t : scene.texels) t = ref::round_to_format({value(random), value(random), value(random), 1}, kHdr);
  auto scene_texture = texture_of(scene, kHdr, true);
  Image down0 = stage(gpu::Program::BloomThreshold, *scene_texture, nullptr, 32, 24);
  Image expected0 = rounded(ref::bloom_threshold(scene, 32, 24, threshold));
  // 3 % of the largest value, which is 3 for the random scene: 0.09.
  expect_near_image(down0, expected0, 0.03f * 3, "threshold");

  // The next stage starts from the GPU's stored result, and so does its reference. Errors
  // therefore don't add up from stage to stage, and a failure points to the stage that caused it.
  auto down0_texture = texture_of(down0, kBloom, true);
  Image down1 = stage(gpu::Program::BloomBlur, *down0_texture, nullptr, 16, 12);
  expect_near_image(down1, rounded(ref::bloom_blur(down0, 16, 12)), 0.03f * 3, "blur");

  auto down1_texture = texture_of(down1, kBloom, true);
  // Takes the smaller level as its source and the larger one as its base, and draws at the base's
  // size, 32 × 24.
  Image up0 = stage(gpu::Program::BloomUpsample, *down1_texture, down0_texture.get(), 32, 24);
  // Two levels with values up to 3 are combined here, so the largest value is taken as 6 and the
  // tolerance doubles.
  expect_near_image(up0, rounded(ref::bloom_upsample(down1, down0)), 0.03f * 6, "upsample");

  // The blit copies its source into a target of the same size.
  auto blit = pipeline(gpu::Program::Blit, std::nullopt, kHdr);
  auto copy = target(kWidth, kHeight, kHdr);
  draw_fullscreen(*copy, *blit, {{0, nullptr, scene_texture.get(), nullptr}, {1, nullptr, nullptr, sampler.get()}});
  // Sampled at texel centres, but llvmpipe filters half floats in its own
  // arithmetic: one half-float step at values up to 3.
  expect_near_image(read_image(*copy), scene, 0.002f, "blit");
}

TEST(GpuReference, StorageFormatsRoundAsTheGpuDoes) {
  EXPECT_EQ(ref::round_half(1.0f), 1.0f);
  // Between 2^-4 and 2^-3 half floats are 2^-14 apart: 0.1 × 16384 = 1638.4 rounds to 1638, and
  // 1638 / 16384 = 0.0999755859375.
  EXPECT_EQ(ref::round_half(0.1f), 0.0999755859375f);
  // 65504 is the largest finite half float, so the top of the range has to survive the round trip
  // without turning into infinity.
  EXPECT_EQ(ref::half_to_float(ref::float_to_half(65504.0f)), 65504.0f);
  // 0.5 × 255 = 127.5, and the tie goes up to 128.
  EXPECT_EQ(ref::round_unorm8(0.5f), 128.0f / 255.0f);
  // The 11-bit floats have 6 mantissa bits and the 10-bit ones 5, so neighbouring values differ by
  // at most 1/64 (0.0156) and 1/32 (0.03125) of their size. The tolerances are these steps,
  // rounded up.
  EXPECT_NEAR(ref::round_float11(0.1f), 0.1f, 0.1f * 0.016f);
  EXPECT_NEAR(ref::round_float10(0.1f), 0.1f, 0.1f * 0.032f);
  // These small floats have no sign bit, so a negative value can only be stored as 0.
  EXPECT_EQ(ref::round_float11(-1.0f), 0.0f);
  // A half-float image survives encoding and decoding unchanged.
  Image image(3, 1);
  // The values are powers of two, zeros and 0.75, which need very few mantissa bits. Both formats
  // hold them exactly, so the checks can ask for equality.
  image.texels = {{0.25f, 1, 2, 1}, {0, 0.5f, 8, 0}, {1024, 0.125f, 0.75f, 1}};
  auto bytes = ref::encode(image, kHdr);
  EXPECT_EQ(ref::decode(bytes, 3, 1, kHdr).texels, image.texels);
  auto packed = ref::encode(image, gpu::TextureFormat::Rg11B10Float);
  Image unpacked = ref::decode(packed, 3, 1, gpu::TextureFormat::Rg11B10Float);
  // Red is an 11-bit channel and blue the 10-bit one, so these two checks cover both widths of the
  // packed texel.
  EXPECT_EQ(unpacked.at(2, 0)[0], 1024.0f);
  EXPECT_EQ(unpacked.at(1, 0)[2], 8.0f);
}

TEST(GpuReference, BloomChainLevelsHalveUntilSmall) {
  // Each level halves the one before, and the first is already half the screen: 640 × 400, 320 ×
  // 200, 160 × 100, 80 × 50, 40 × 25.
  auto sizes = ref::bloom_level_sizes(1280, 800, 5);
  ASSERT_EQ(sizes.size(), 5u);
  EXPECT_EQ(sizes[0], (std::array<std::uint32_t, 2>{640, 400}));
  EXPECT_EQ(sizes[4], (std::array<std::uint32_t, 2>{40, 25}));
  EXPECT_EQ(ref::bloom_level_sizes(30, 12, 5).size(), 2u);  // 15 × 6 stops the chain after it
  // A dark scene blooms to nothing; a bright spot spreads and keeps its hue.
  Image dark(40, 40, {0.2f, 0.2f, 0.2f, 1});
  // 0.2 lies below the threshold of 0.8, so nothing enters the chain and the result is exactly 0,
  // not merely small.
  for (const Vec4& t : ref::bloom_chain(dark, 0.8f, 5, gpu::TextureFormat::Rg11B10Float).texels) EXPECT_EQ(t[0], 0);
  Image spot(40, 40, {0, 0, 0, 1});
  // A 4 × 4 spot around the centre of the image, (20, 20), which is (10, 10) in the half-size
  // result.
  for (std::uint32_t y = 18; y < 22; ++y)
    for (std::uint32_t x = 18; x < 22; ++x) spot.at(x, y) = {4, 2, 0, 1};
  Image bloom = ref::bloom_chain(spot, 0.8f, 5, gpu::TextureFormat::Rg11B10Float);
  EXPECT_EQ(bloom.width, 20u);
  EXPECT_GT(bloom.at(10, 10)[0], 0);
  // Green is half of red in the spot, and the black around it adds no colour, so spreading the
  // light leaves the ratio at 2 / 4 = 0.5. The tolerance leaves room for the coarse storage format
  // at each level.
  EXPECT_NEAR(bloom.at(10, 10)[1] / bloom.at(10, 10)[0], 0.5f, 0.05f);
}

}  // namespace
}  // namespace tessary::testing
