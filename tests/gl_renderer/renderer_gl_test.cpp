// The renderer built for real on Mesa (surfaceless): bring-up with its
// warm-up draws, the first document at 640 × 400 without a GL error, the
// bloom chain of a bright square level by level against the CPU reference,
// the first layout's glyph layer drawn with the renderer's own text pipeline
// over the paper, and the uv rescale after a growth during a glide.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/clock.h"
#include "editor/target.h"
#include "fx/animation/glyph_instance.h"
#include "markdown/from_markdown.h"
#include "platform/linux/gl_device.h"
#include "rendering/renderer.h"
#include "rendering/uniforms.h"
#include "support/gpu_reference.h"
#include "support/test_requirements.h"
#include "theme/theme.h"

namespace tessary::rendering {
namespace {

namespace ref = testing::reference;
using ref::Image;
using ref::Vec4;

// The glyph layer test needs more than 50 inked quads from this text, and its list and thematic
// break supply the marker glyphs that test also draws, so a shorter or plainer document would
// weaken it.
constexpr const char* DOCUMENT =
    "# Harbour Notes\n\nShe counted **forty-two** boats, *every one* of them moored, and wrote it down before the "
    "light went. The tide came in slowly over the flats.\n\n* * *\n\n1. First item\n2. Second item\n";

// Compares by the largest difference in one channel, alpha included, so a single wrong texel fails
// however good the rest is.
void expect_near_image(const Image& actual, const Image& expected, float tolerance, const std::string& what) {
  // A size mismatch returns before the loop indexes both images with one counter. It ends only
  // this helper; the calling test goes on.
  ASSERT_EQ(actual.width, expected.width) << what;
  ASSERT_EQ(actual.height, expected.height) << what;
  float worst = 0;
  // Row-major index of the worst texel, split into x and y for the message: at width 640, index
  // 650 is (10, 1).
  std::size_t at = 0;
  for (std::size_t i = 0; i < actual.texels.size(); ++i)
    for (std::size_t c = 0; c < 4; ++c)
      if (float d = std::fabs(actual.texels[i][c] - expected.texels[i][c]); !(d <= worst)) worst = d, at = i;
  EXPECT_LE(worst, tolerance) << what << ": worst at (" << at % actual.width << ", " << at / actual.width << ")";
}

class RendererGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto device = gpu::bring_up_device(std::nullopt);
    // Must come before the device is dereferenced and moved into the bring-up.
    TESSARY_REQUIRE_OR_SKIP(device.has_value(),
                            "no headless OpenGL 3.3 through EGL: " + (device ? std::string() : device.error().message));
    RendererBringUp bring_up = bring_up_renderer(std::move(*device));
    EXPECT_EQ(gpu::take_gl_error(), 0u) << "bring-up and its warm-up draws";
    // The size is set before the renderer is created, and the tests' 640 × 400 images and copies
    // rely on it.
    configure_surface(bring_up.context, 640, 400);
    editor = std::make_unique<editor::Editor>(
        editor::WysiwygEditor(document::Document::from_parsed(markdown::from_markdown(DOCUMENT)), clock));
    auto styles = editor->style_snapshot();
    Rope text = editor->text();
    renderer = Renderer::create(std::move(bring_up), FirstDocument{text, *styles, nullptr}, 1.0f, clock);
    EXPECT_EQ(gpu::take_gl_error(), 0u) << "the first document";
  }

  // Valid only once SetUp has created the renderer, which took over the device through the
  // bring-up.
  gpu::Device& device() { return renderer->device(); }

  // A failed read-back records a test failure and returns a default Image, so callers go on
  // without touching a missing result.
  Image read(const gpu::Texture& texture) {
    auto bytes = device().read_texture(texture);
    EXPECT_TRUE(bytes.has_value());
    if (!bytes) return {};
    return ref::decode(*bytes, texture.width(), texture.height(), texture.format());
  }

  void full_screen(const char* label, const gpu::Texture& into, const gpu::Pipeline& pipeline,
                   const gpu::BindGroup& group) {
    device().begin_pass({label, &into, gpu::Color{}, std::nullopt});
    device().draw_triangle(pipeline, group);
    device().end_pass();
  }

  // Declared before the editor and the renderer, which are both given it, so it is destroyed after
  // them.
  FakeClock clock;
  std::unique_ptr<editor::Editor> editor;
  std::unique_ptr<Renderer> renderer;
};

TEST_F(RendererGlTest, BloomChainOfABrightSquareMatchesTheReferenceLevelByLevel) {
  ASSERT_TRUE(renderer->hdr().has_value()) << "Mesa renders and samples Rgba16Float";
  const HdrTargets& hdr = *renderer->hdr();
  const PostProcessing& post = *renderer->pipelines().post;
  constexpr auto kHdr = gpu::TextureFormat::Rgba16Float;
  // Rounded to the texture's own format, so the CPU reference starts from the same values the GPU
  // samples.
  Image scene(640, 400, ref::round_to_format({0.1f, 0.1f, 0.12f, 1}, kHdr));
  // A 40 × 40 square centred on (320, 200), the middle of the scene.
  for (std::uint32_t y = 180; y < 220; ++y)
    for (std::uint32_t x = 300; x < 340; ++x) scene.at(x, y) = ref::round_to_format({3.0f, 2.0f, 1.0f, 1}, kHdr);
  // A row is 640 texels of four 16-bit floats, 8 bytes each, so the stride is 5120 bytes.
  device().write_texture(hdr.hdr.view(), {0, 0, 640, 400}, ref::encode(scene, kHdr), 640 * 8);

  const float threshold = theme::current_theme()->bloom_threshold;
  // The bloom levels have their own format, which may differ from the scene's; the reference must
  // lose the same precision before it is compared.
  auto rounded = [&](Image image) {
    for (Vec4& t : image.texels) t = ref::round_to_format(t, hdr.bloom_format);
    return image;
  };
  // Each level against the reference of the level the GPU made before it.
  full_screen("bloom threshold", hdr.down[0].view(), *post.bloom_threshold, *hdr.bloom_groups[0]);
  // Keeps what the GPU really wrote. The next level's reference is computed from it, so errors do
  // not add up along the chain, and the way up needs these levels again.
  std::vector<Image> down{read(hdr.down[0].view())};
  // The first level is half the scene's size. The tolerance is 0.03 * 3 = 0.09, or 3% of the
  // square's brightest channel, 3.0.
  expect_near_image(down[0], rounded(ref::bloom_threshold(scene, 320, 200, threshold)), 0.03f * 3, "down 0");
  for (std::size_t i = 1; i < hdr.down.size(); ++i) {
    full_screen("bloom downsample", hdr.down[i].view(), *post.bloom_downsample, *hdr.bloom_groups[i]);
    down.push_back(read(hdr.down[i].view()));
    expect_near_image(down[i], rounded(ref::bloom_blur(down[i - 1], hdr.down[i].width(), hdr.down[i].height())),
                      0.03f * 3, "down " + std::to_string(i));
  }
  // The smallest down level is itself the start of the way up, so there is one up level fewer.
  ASSERT_EQ(hdr.up.size(), hdr.down.size() - 1);
  Image above = down.back();
  // Runs from the smallest up level to the largest; testing before the decrement keeps the
  // unsigned index from wrapping. With four down levels, i is 2, 1, 0, and the first step combines
  // down[3] with down[2].
  for (std::size_t i = hdr.up.size(); i-- > 0;) {
    full_screen("bloom upsample", hdr.up[i].view(), *post.bloom_upsample, *hdr.upsample_groups[i]);
    Image up = read(hdr.up[i].view());
    expect_near_image(up, rounded(ref::bloom_upsample(above, down[i])), 0.03f * 6, "up " + std::to_string(i));
    above = up;
  }
  // (160, 100) at half size is the centre of the square.
  EXPECT_GT(above.at(160, 100)[0], 0.5f) << "the square blooms";
  EXPECT_EQ(gpu::take_gl_error(), 0u);
}

TEST_F(RendererGlTest, FirstGlyphLayerOverThePaperMatchesTheReference) {
  constexpr auto kHdr = gpu::TextureFormat::Rgba16Float;
  const RendererPipelines& p = renderer->pipelines();
  const HdrTargets& hdr = *renderer->hdr();
  RenderTextState& text = renderer->text();

  PaperParams paper;
  paper.background = {0.95f, 0.93f, 0.88f, 1};
  paper.viewport_size = {640, 400};
  paper.intensity = 0.02f;
  paper.scale_factor = 1;
  paper.vignette_strength = 0.3f;
  paper.vignette_color = {0.8f, 0.75f, 0.7f, 1};
  // The same paper and light structs feed the shaders here and the CPU reference below, so both
  // sides work from equal inputs.
  device().write_buffer(*p.paper_params, 0, std::as_bytes(std::span(&paper, 1)));
  const LightParams light = ref::test_light({300, 120}, static_cast<float>(text.atlas.edge()));
  device().write_buffer(*p.light_params, 0, std::as_bytes(std::span(&light, 1)));

  full_screen("paper", hdr.hdr.view(), *p.paper, *p.paper_group);
  // No clear colour is given, unlike in full_screen, so the paper stays in the target and the
  // glyphs blend over it.
  device().begin_pass({"text", &hdr.hdr.view(), std::nullopt, std::nullopt});
  device().draw_indexed(*p.text, renderer->text_group(), renderer->layer(Layer::Glyph).draw());
  device().end_pass();

  // The reference: the first layout's inked glyphs and then its marker
  // glyphs (list numbers, break asterisks), as the layer holds them.
  const text_layout::TextLayout& layout = *renderer->current_layout();
  // The order matters where quads overlap, because blending depends on it. Glyphs without an atlas
  // entry or without ink get no quad.
  std::vector<text_layout::GlyphQuad> quads;
  for (const auto* glyphs : {&layout.glyphs, &layout.marker_glyphs})
    for (const text_layout::LayoutGlyph& glyph : *glyphs)
      if (const auto* entry = text.atlas.entry_for(text_layout::glyph_key_of(glyph)); entry && entry->has_ink())
        quads.push_back(text_layout::glyph_quad_from_entry(glyph, *entry));
  // Keeps the comparison from passing on a nearly empty layer.
  ASSERT_GT(quads.size(), 50u);
  // Each quad is two triangles, hence six indices.
  EXPECT_EQ(renderer->layer(Layer::Glyph).index_count, quads.size() * 6);
  auto atlas_bytes = device().read_texture(text.atlas.texture());
  ASSERT_TRUE(atlas_bytes.has_value());
  Image atlas = ref::decode(*atlas_bytes, text.atlas.edge(), text.atlas.edge(), gpu::TextureFormat::R8Unorm);
  Image expected(640, 400);
  for (std::uint32_t y = 0; y < 400; ++y)
    for (std::uint32_t x = 0; x < 640; ++x)
      expected.at(x, y) = ref::round_to_format(ref::paper({float(x) + 0.5f, float(y) + 0.5f}, paper), kHdr);
  // Quad x positions are relative to the text column; y needs no such shift.
  const float left = layout.column_left_x;
  for (const auto& q : quads) {
    const float x0 = q.x + left, x1 = x0 + q.width, y0 = q.y, y1 = y0 + q.height;
    // Clamped to zero before the cast, since converting a negative float to an unsigned integer is
    // undefined.
    for (auto y = static_cast<std::uint32_t>(std::max(0.0f, std::floor(y0))); y < 400 && float(y) < y1; ++y)
      for (auto x = static_cast<std::uint32_t>(std::max(0.0f, std::floor(x0))); x < 640 && float(x) < x1; ++x) {
        const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
        // A pixel is covered when its centre lies in the half-open quad, so quads that share an
        // edge do not both draw it. With x0 = 10.6 and x1 = 18.6, x = 10 is skipped (centre 10.5)
        // and 11 to 18 are drawn.
        if (cx < x0 || cx >= x1 || cy < y0 || cy >= y1) continue;
        ref::Vec2 uv{q.uv[0] + (q.uv[2] - q.uv[0]) * (cx - x0) / q.width,
                     q.uv[1] + (q.uv[3] - q.uv[1]) * (cy - y0) / q.height};
        Vec4 source = ref::text(atlas, uv, q.color, {cx, cy}, light);
        // Rounded after every blend, as the target stores each result before the next quad blends
        // with it.
        expected.at(x, y) = ref::round_to_format(ref::blend(source, expected.at(x, y), gpu::BLEND_ALPHA), kHdr);
      }
  }
  Image actual = read(hdr.hdr.view());
  expect_near_image(actual, expected, 0.02f, "glyph layer over the paper");
  // Dark texels are counted in the reference; the comparison above ties the drawn image to it.
  std::size_t inked = 0;
  for (const Vec4& t : expected.texels) inked += t[0] < 0.6f ? 1 : 0;
  EXPECT_GT(inked, 500u);
}

TEST_F(RendererGlTest, AGrowthDuringAGlideKeepsEveryAnimatedGlyphOnItsTexels) {
  fx::animation::AnimationSet& set = renderer->animations();
  ASSERT_TRUE(set.snapshot.has_value());
  std::vector<fx::animation::GlyphInstance> moved = set.snapshot->instances;
  // Works on a copy, so the set's snapshot keeps the old positions and the planner sees every
  // glyph moved down by 30.
  for (auto& instance : moved) instance.rect.y += 30.0f;
  fx::animation::plan_layout_animations(set, fx::animation::make_glyph_snapshot(moved, set.snapshot->content_height),
                                        editor::EditHint::none(), 0.0f, 400.0f);
  // Without animations the loop at the end would check nothing.
  ASSERT_FALSE(set.animations.empty());

  RenderTextState& text = renderer->text();
  const std::uint32_t old_edge = text.atlas.edge();
  // Texels and uvs must both be saved before the growth, which replaces the uvs held by the
  // animations.
  Image before = read(text.atlas.texture());
  std::vector<std::array<float, 4>> old_uvs;
  for (const auto& animation : set.animations) old_uvs.push_back(animation.to.uv);
  ASSERT_TRUE(text.atlas.grow());
  // The renderer rescales the uvs from the growths the atlas recorded, so this has to follow
  // grow().
  renderer->after_atlas_growth(text.atlas.take_growths());
  Image after = read(text.atlas.texture());
  const std::uint32_t new_edge = text.atlas.edge();
  ASSERT_EQ(new_edge, old_edge * 2);

  for (std::size_t i = 0; i < set.animations.size(); ++i) {
    const auto& animation = set.animations[i];
    EXPECT_EQ(animation.to.uv, text.atlas.entry_for(animation.to.atlas_key)->uv);
    // The texels the glide samples now are the ones it sampled before.
    auto x0 = static_cast<std::uint32_t>(std::lround(old_uvs[i][0] * float(old_edge)));
    // Multiplying uv by the edge gives texels, and lround absorbs float error. A glyph left in
    // place at texel 256 has uv 0.25 at edge 1024 and 0.125 at edge 2048.
    auto y0 = static_cast<std::uint32_t>(std::lround(old_uvs[i][1] * float(old_edge)));
    auto w = static_cast<std::uint32_t>(std::lround((old_uvs[i][2] - old_uvs[i][0]) * float(old_edge)));
    auto h = static_cast<std::uint32_t>(std::lround((old_uvs[i][3] - old_uvs[i][1]) * float(old_edge)));
    auto nx = static_cast<std::uint32_t>(std::lround(animation.to.uv[0] * float(new_edge)));
    auto ny = static_cast<std::uint32_t>(std::lround(animation.to.uv[1] * float(new_edge)));
    // Equality is exact because growth must carry the coverage over unchanged, not resample it.
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x)
        ASSERT_EQ(after.at(nx + x, ny + y)[0], before.at(x0 + x, y0 + y)[0]) << "animation " << i;
  }
  // Compared by address: the text bind group must refer to the atlas's present texture, or the
  // rescaled uvs would be applied to the wrong one.
  EXPECT_EQ(renderer->text_group().entries()[1].texture, &text.atlas.texture());
  EXPECT_EQ(gpu::take_gl_error(), 0u);
}

}  // namespace
}  // namespace tessary::rendering
