// A paragraph of the corpus, laid out with the real fonts, rasterised into
// the atlas, uploaded as a quad layer and drawn with the text program over
// the paper into an RGBA16F target: the read-back equals the CPU reference
// within 0.02 per channel. Glyphs sit at fractional positions, so the atlas
// is sampled between texels, where llvmpipe's 8-bit filter weights move a
// sample by up to 1/256; near the caret light the edge mask (a smoothstep
// over gradients of 0.02 to 0.15) amplifies that several times. Every blend
// is stored as half floats, as the reference does.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "core/clock.h"
#include "corpus/corpus.h"
#include "gl/gl_fixture.h"
#include "rendering/quad_geometry.h"
#include "rendering/render_layout.h"
#include "rendering/uniforms.h"
#include "support/gpu_reference.h"

namespace tessary::testing {
namespace {

namespace ref = reference;
using rendering::LightParams;
using rendering::PaperParams;

std::string corpus_paragraph() {
  std::istringstream lines(corpus::generate_document_of_size(4000));
  for (std::string line; std::getline(lines, line);)
    if (line.size() > 200 && std::isalpha(static_cast<unsigned char>(line[0]))) return line;
  return "A paragraph of plain prose, long enough to break over two lines of the column at this width.";
}

using GlyphBlendTest = GlTest;

TEST_F(GlyphBlendTest, CorpusParagraphOverPaperMatchesTheReference) {
  constexpr auto kHdr = gpu::TextureFormat::Rgba16Float;
  rendering::RenderTextState state(device());
  FakeClock clock;
  editor::Editor editor(editor::RawEditor(Rope(corpus_paragraph()), 0, clock));
  auto styles = editor.style_snapshot();
  rendering::RenderLayout band =
      rendering::layout_for_render(state, editor.text(), *styles, 1280, 1, text_layout::text_metrics_for_size(0),
                                   editor::EditHint::none(), {0, 800});
  ASSERT_GT(band.text_quads.size(), 100u);

  // The target covers the glyphs: x from the column's left, y from the top
  // of the first quad.
  float left = 1e9f, top = 1e9f, right = 0, bottom = 0;
  for (const auto& q : band.text_quads) {
    left = std::min(left, q.x), top = std::min(top, q.y);
    right = std::max(right, q.x + q.width), bottom = std::max(bottom, q.y + q.height);
  }
  const float x_offset = 4 - std::floor(left);
  const float y_top = std::floor(top) - 4;
  const auto width = static_cast<std::uint32_t>(std::ceil(right + x_offset)) + 4;
  const auto height = static_cast<std::uint32_t>(std::ceil(bottom - y_top)) + 4;

  rendering::QuadVertices vertices;
  rendering::QuadIndices indices;
  rendering::push_glyph_quad(band.text_quads, x_offset, vertices, indices);
  rendering::QuadLayer layer = rendering::create_instance_buffer(device(), "glyph", 1);
  rendering::ensure_glyph_buffers(layer, device(), vertices, indices);

  auto into = target(width, height, kHdr);
  PaperParams paper;
  paper.background = {0.95f, 0.93f, 0.88f, 1};
  paper.viewport_size = {static_cast<float>(width), static_cast<float>(height)};
  paper.intensity = 0.02f;
  paper.scale_factor = 1;
  paper.vignette_strength = 0.3f;
  paper.vignette_color = {0.8f, 0.75f, 0.7f, 1};
  auto paper_buffer = uniform_of(paper);
  auto paper_pipeline = pipeline(gpu::Program::Paper, std::nullopt, kHdr);
  draw_fullscreen(*into, *paper_pipeline, {{0, paper_buffer.get(), nullptr, nullptr}});

  // Document y from y_top maps to the target's top row.
  rendering::Uniforms view{{2.0f / float(width), 0, 0, 0, 0, -2.0f / float(height), 0, 0, 0, 0, 1, 0, -1,
                            1 + 2 * y_top / float(height), 0, 1}};
  auto view_buffer = uniform_of(view);
  const LightParams light =
      ref::test_light({200 + x_offset, top + 10}, static_cast<float>(state.atlas.edge()));
  auto light_buffer = uniform_of(light);
  auto sampler = device().create_sampler({"atlas sampler"});
  auto text = pipeline(gpu::Program::Text, gpu::BLEND_ALPHA, kHdr);
  auto group = device().create_bind_group({"text bind group", nullptr,
                                           {{0, view_buffer.get(), nullptr, nullptr},
                                            {1, nullptr, &state.atlas.texture(), nullptr},
                                            {2, nullptr, nullptr, sampler.get()},
                                            {3, light_buffer.get(), nullptr, nullptr}}});
  device().begin_pass({"text", into.get(), std::nullopt, std::nullopt});
  device().draw_indexed(*text, *group, layer.draw());
  device().end_pass();

  // The reference: paper, then every quad in order, rounded as stored.
  auto atlas_bytes = device().read_texture(state.atlas.texture());
  ASSERT_TRUE(atlas_bytes.has_value());
  ref::Image atlas = ref::decode(*atlas_bytes, state.atlas.edge(), state.atlas.edge(), gpu::TextureFormat::R8Unorm);
  ref::Image expected(width, height);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      expected.at(x, y) = ref::round_to_format(
          ref::paper({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}, paper), kHdr);
  for (const auto& q : band.text_quads) {
    const float x0 = q.x + x_offset, x1 = x0 + q.width, y0 = q.y - y_top, y1 = y0 + q.height;
    for (auto y = static_cast<std::uint32_t>(std::max(0.0f, std::floor(y0))); y < height && float(y) < y1; ++y)
      for (auto x = static_cast<std::uint32_t>(std::max(0.0f, std::floor(x0))); x < width && float(x) < x1; ++x) {
        const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
        if (cx < x0 || cx >= x1 || cy < y0 || cy >= y1) continue;
        ref::Vec2 uv{q.uv[0] + (q.uv[2] - q.uv[0]) * (cx - x0) / q.width,
                     q.uv[1] + (q.uv[3] - q.uv[1]) * (cy - y0) / q.height};
        ref::Vec4 source = ref::text(atlas, uv, q.color, {cx, cy + y_top}, light);
        expected.at(x, y) = ref::round_to_format(ref::blend(source, expected.at(x, y), gpu::BLEND_ALPHA), kHdr);
      }
  }
  auto bytes = device().read_texture(*into);
  ASSERT_TRUE(bytes.has_value());
  ref::Image actual = ref::decode(*bytes, width, height, kHdr);
  float worst = 0;
  std::size_t inked = 0, at = 0;
  for (std::size_t i = 0; i < actual.texels.size(); ++i) {
    for (std::size_t c = 0; c < 4; ++c)
      if (float d = std::fabs(actual.texels[i][c] - expected.texels[i][c]); d > worst) worst = d, at = i;
    if (expected.texels[i][0] < 0.6f) ++inked;
  }
  EXPECT_LE(worst, 0.02f) << "at (" << at % width << ", " << at / width << "): GPU " << actual.texels[at][0] << " "
                          << actual.texels[at][1] << " " << actual.texels[at][2] << ", reference "
                          << expected.texels[at][0] << " " << expected.texels[at][1] << " " << expected.texels[at][2];
  EXPECT_GT(inked, 1000u) << "the text is dark on light paper: plenty of pixels carry ink";
}

}  // namespace
}  // namespace tessary::testing
