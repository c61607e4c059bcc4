// The render thread's band layout: quads for inked glyphs only, built after
// the whole band is in the atlas, and the engine's cache left alone by a band
// rebuild.

#include <gtest/gtest.h>

#include <cmath>

#include "core/clock.h"
#include "editor/target.h"
#include "markdown/from_markdown.h"
#include "rendering/render_layout.h"
#include "support/fake_gpu.h"

namespace tessary::rendering {
namespace {

using testing::FakeGpu;

// Runs real documents through the render-side layout calls and compares the resulting quads with
// the laid-out glyphs, the atlas texels and the layout engine's own state. Each test makes a
// RenderTextState on the fixture's fake GPU; that state carries the engine, fonts and atlas from
// one call to the next. One road lays a document out with the state's engine and returns layout
// and quads together, the other takes a finished layout and builds quads for a band of it.
editor::Editor rich_editor(std::string_view markdown, const Clock& clock) {
  return editor::Editor(
      editor::WysiwygEditor(document::Document::from_parsed(markdown::from_markdown(markdown)), clock));
}

class RenderLayoutTest : public ::testing::Test {
 protected:
  RenderLayout lay_out(RenderTextState& state, editor::Editor& editor) {
    // Held in a local so that the snapshot outlives the layout call, which gets it by dereference.
    auto styles = editor.style_snapshot();
    return layout_for_render(state, editor.text(), *styles, 1280, 1, text_layout::text_metrics_for_size(0),
                             editor::EditHint::none(), {0, 800});
  }

  // Fixture members outlive the locals of a test body, so editors and states are destroyed before
  // the clock and GPU they were given.
  FakeClock clock;
  FakeGpu gpu;
};

TEST_F(RenderLayoutTest, BandOfSpacesHasNoQuadsButACompleteLayout) {
  RenderTextState state(gpu);
  // Two line breaks make three lines, the last one ending without a break.
  editor::Editor editor = editor::Editor(editor::RawEditor(Rope("          \n     \n   "), 0, clock));
  RenderLayout result = lay_out(state, editor);
  EXPECT_TRUE(result.text_quads.empty());
  EXPECT_TRUE(result.marker_quads.empty());
  EXPECT_FALSE(result.layout.glyphs.empty());
  EXPECT_EQ(result.layout.lines.size(), 3u);
  EXPECT_GT(state.atlas.entry_count(), 0u) << "spaces have entries (their advance), only no ink";
}

// UVs are fractions of the atlas edge, so a quad made before a growth would point at the wrong
// texels afterwards: texel 32 is 0.5 at edge 64, but 0.5 at edge 128 is texel 64.
TEST_F(RenderLayoutTest, GrowthMidPassLeavesEveryQuadOnItsOwnGlyph) {
  // A tiny atlas grows several times while this band is rasterised.
  RenderTextState state(gpu, 64);
  editor::Editor editor = rich_editor(
      "# The Quiet Harbour\n\nShe counted **forty-two** boats, *every one* of them `moored`, and wrote: "
      "\"Zephyrs quickly jolt vexed bargemen.\"\n\n1. First item\n2. Second item\n",
      clock);
  RenderLayout result = lay_out(state, editor);
  auto growths = result.growths;
  ASSERT_GE(growths.size(), 2u);
  EXPECT_EQ(growths.front().old_edge, 64u);
  EXPECT_EQ(growths.back().new_edge, state.atlas.edge());
  EXPECT_FALSE(result.marker_quads.empty());

  auto texels = gpu.read_texture(state.atlas.texture());
  ASSERT_TRUE(texels.has_value());
  const auto edge = static_cast<float>(state.atlas.edge());
  std::size_t quad = 0;
  for (const text_layout::LayoutGlyph& glyph : result.layout.glyphs) {
    // A second, independent rasterisation with the same fonts and key gives the expected bitmap.
    // Both the outer result and the inner optional must hold a value before it is read.
    auto bitmap = rasterise_with_freetype(state.fonts, text_layout::glyph_key_of(glyph));
    ASSERT_TRUE(bitmap && bitmap->has_value());
    const RasterisedGlyph& expected = **bitmap;
    // A glyph without ink has no quad, so the quad index stays put while the glyph loop moves on.
    if (expected.width == 0 || expected.rows == 0) continue;
    ASSERT_LT(quad, result.text_quads.size());
    const text_layout::GlyphQuad& q = result.text_quads[quad++];
    EXPECT_EQ(q.key, glyph.offset);
    EXPECT_EQ(q.width, static_cast<float>(expected.width));
    EXPECT_FLOAT_EQ(q.x, glyph.draw_x + static_cast<float>(expected.left));
    // The bitmap's top counts upwards from the baseline while y grows downwards, hence the
    // subtraction.
    EXPECT_FLOAT_EQ(q.y, glyph.draw_y - static_cast<float>(expected.top));
    // Rounded, not truncated, because the product of UV and edge can land just under the whole
    // texel.
    auto x0 = static_cast<std::uint32_t>(std::lround(q.uv[0] * edge));
    auto y0 = static_cast<std::uint32_t>(std::lround(q.uv[1] * edge));
    EXPECT_EQ(std::lround(q.uv[2] * edge) - x0, expected.width);
    // The two buffers have different strides: atlas rows are one edge apart, bitmap rows one pitch
    // apart. With edge 256 and origin (10, 3), pixel (2, 1) is texel 4 * 256 + 12 = 1036.
    for (std::uint32_t y = 0; y < expected.rows; ++y)
      for (std::uint32_t x = 0; x < expected.width; ++x)
        ASSERT_EQ(static_cast<std::uint8_t>((*texels)[std::size_t{y0 + y} * state.atlas.edge() + x0 + x]),
                  expected.buffer[std::ptrdiff_t{expected.pitch} * y + x])
            << "glyph at offset " << glyph.offset;
  }
  // Catches surplus quads, which the loop itself would not notice.
  EXPECT_EQ(quad, result.text_quads.size());
}

TEST_F(RenderLayoutTest, BandRebuildLeavesTheEngineAlone) {
  RenderTextState state(gpu);
  editor::Editor first = rich_editor("One paragraph of text.\n\nAnother one.\n", clock);
  lay_out(state, first);
  const text_layout::SharedDocumentLayout current = state.engine.current();
  // Copied by value, so shaping done later cannot change the numbers compared against.
  const text_layout::LayoutCounters counters = state.engine.counters();

  // A layout made elsewhere (another engine, as the UI thread's would be).
  editor::Editor second = rich_editor("Different text entirely, with *emphasis*.\n", clock);
  text_layout::LayoutEngine elsewhere = text_layout::load_shaping_font();
  auto styles = second.style_snapshot();
  auto other = text_layout::layout_document(elsewhere, second.text(), *styles, 1280, 1, state.fonts,
                                            text_layout::text_metrics_for_size(0), editor::EditHint::none());
  RenderLayout band = layout_band_for_render(state, *other, {0, 800});
  // Without this, a rebuild that did nothing would pass the two checks below.
  EXPECT_FALSE(band.text_quads.empty());
  EXPECT_EQ(state.engine.current(), current);
  EXPECT_EQ(state.engine.counters().paragraphs_shaped, counters.paragraphs_shaped);
}

}  // namespace
}  // namespace tessary::rendering
