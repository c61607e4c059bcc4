// The renderer's scrolling on the recording GPU with real layouts: the view
// transform, keeping the caret in view (margins, smooth follow, long jump),
// the scrollbar's geometry and fade, and new bands as the view moves.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "editor/target.h"
#include "fx/animation/glyph_instance.h"
#include "markdown/from_markdown.h"
#include "rendering/renderer.h"
#include "support/fake_gpu.h"
#include "text_layout/query.h"

namespace tessary::rendering {
namespace {

using testing::FakeGpu;

constexpr float FRAME = 1.0f / 60;

std::string long_document(int paragraphs) {
  std::string text;
  for (int i = 0; i < paragraphs; ++i) {
    text += "Paragraph " + std::to_string(i) +
            ": the tide came in over the flats, slow and grey, and the boats lifted one by one from the mud "
            "while the gulls argued over what the night had left.\n\n";
  }
  return text;
}

class ScrollingTest : public ::testing::Test {
 protected:
  void build(const std::string& markdown, std::uint32_t width = 1280, std::uint32_t height = 800,
             float scale = 1.0f) {
    auto fake = std::make_unique<FakeGpu>();
    gpu = fake.get();
    editor = std::make_unique<editor::Editor>(
        editor::WysiwygEditor(document::Document::from_parsed(markdown::from_markdown(markdown)), clock));
    auto styles = editor->style_snapshot();
    Rope text = editor->text();
    GpuContext context = make_gpu_context(std::move(fake), width, height);
    RendererPipelines pipelines = create_renderer_pipelines(context);
    renderer = Renderer::create(std::move(context), std::move(pipelines), FirstDocument{text, *styles, nullptr},
                                scale, clock);
  }

  // The start of the visual line nearest to document y.
  std::uint64_t head_at(float y) const {
    const auto& layout = *renderer->current_layout();
    return layout.lines[text_layout::line_index_at_y(layout, y)].start;
  }
  text_layout::CaretPosition caret_at(std::uint64_t head) const {
    return text_layout::caret_position(*renderer->current_layout(), head, 1);
  }

  // The scroll part of a frame tick.
  bool tick_scroll(DocTransition& fade) {
    const bool started = renderer->scroll().take_jump_started();
    fx::tick_scroll_physics(renderer->scroll(), FRAME);
    return step_doc_transition(fade, started, FRAME);
  }

  Uniforms projection() const {
    Uniforms u;
    std::memcpy(&u, FakeGpu::contents(*renderer->pipelines().projection).data(), sizeof u);
    return u;
  }

  FakeClock clock;
  FakeGpu* gpu = nullptr;
  std::unique_ptr<editor::Editor> editor;
  std::unique_ptr<Renderer> renderer;
};

TEST_F(ScrollingTest, OffsetsAreClampedAndRewriteTheViewTransform) {
  build(long_document(200));
  const float max = renderer->scroll().max_offset();
  ASSERT_GT(max, 10000.0f);
  for (const auto& [asked, got] : std::vector<std::pair<float, float>>{{-50, 0}, {1234, 1234}, {max + 99, max}}) {
    renderer->pacer().frame_presented();
    renderer->scroll_to_offset(asked);
    EXPECT_EQ(renderer->scroll().offset(), got);
    EXPECT_TRUE(renderer->pacer().due_at_once());
    EXPECT_FLOAT_EQ(projection().projection[13], 1 + 2 * got / 800) << asked;
    EXPECT_FLOAT_EQ(projection().projection[12], -1.0f);
  }
  renderer->reset_scroll();
  EXPECT_EQ(renderer->scroll().offset(), 0.0f);
  EXPECT_FLOAT_EQ(projection().projection[13], 1.0f);

  build("A short text.\n");
  renderer->scroll_to_offset(500);
  EXPECT_EQ(renderer->scroll().offset(), 0.0f) << "content shorter than the viewport";
  EXPECT_FALSE(renderer->scrollbar_geometry().has_value());
}

// Bottom padding 30 with an 800 px viewport: the caret is kept 60 px below
// the top and 90 px above the bottom, both doubled at scale 2.
TEST_F(ScrollingTest, TheCaretIsKeptInsideTheMargins) {
  for (const float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    build(long_document(200), 1280, 800, scale);
    renderer->set_bottom_padding(30);
    renderer->update_scroll_extent();
    const std::uint64_t head = head_at(3000);
    const auto caret = caret_at(head);
    // Just inside the top margin, just inside the bottom one, comfortably in.
    struct Case {
      float start;
      float want;
    };
    for (const Case& c : {Case{caret.y - 10, caret.y - 60 * scale},
                          Case{caret.y + caret.height - 800 + 10, caret.y + caret.height - 800 + 90 * scale},
                          Case{caret.y - 400, caret.y - 400}}) {
      renderer->scroll_to_offset(c.start);
      renderer->pacer().frame_presented();
      renderer->ensure_caret_visible(head, 1, false);
      EXPECT_FLOAT_EQ(renderer->scroll().offset(), c.want) << c.start;
      EXPECT_EQ(renderer->pacer().full_frame, c.want != c.start) << "a moved offset redraws everything";
      EXPECT_TRUE(renderer->take_caret_snapped());
    }
  }
}

TEST_F(ScrollingTest, A2000PxCaretIsFollowedAnd3000PxIsJumpedToWithACrossFade) {
  build(long_document(300));
  // 2000 px below the viewport: the smooth follow.
  const std::uint64_t near = head_at(800 + 2000);
  renderer->ensure_caret_visible(near, 1, true);
  EXPECT_FALSE(renderer->take_caret_snapped());
  EXPECT_TRUE(renderer->scroll().target_active());
  EXPECT_EQ(renderer->scroll().phase(), fx::ScrollPhase::Idle);
  const float follow_target = renderer->scroll().target();
  DocTransition fade;
  for (int i = 0; i < 180 && renderer->scroll().target_active(); ++i) {
    EXPECT_FALSE(tick_scroll(fade));
    EXPECT_TRUE(fade.idle());
  }
  EXPECT_FALSE(renderer->scroll().target_active());
  EXPECT_EQ(renderer->scroll().offset(), follow_target);

  // 3000 px on: the long jump, swapped in the dark at 0.35 s.
  renderer->scroll_to_offset(0);
  const std::uint64_t far = head_at(800 + 3000);
  renderer->ensure_caret_visible(far, 1, true);
  EXPECT_EQ(renderer->scroll().phase(), fx::ScrollPhase::Jump);
  const float destination = renderer->scroll().jump_to();
  EXPECT_FALSE(renderer->scroll().target_active());
  float t = 0;
  std::vector<float> swaps;
  bool retargeted = false;
  while (t < 1.0f) {
    t += FRAME;
    if (tick_scroll(fade)) swaps.push_back(t);
    if (fade.phase == TransitionPhase::FadingOut) {
      EXPECT_EQ(fade.fade_out, 0.35f);
    }
    if (t > 0.2f && !retargeted) {
      // A caret check during the jump retargets it.
      renderer->ensure_caret_visible(head_at(800 + 3300), 1, true);
      EXPECT_EQ(renderer->scroll().phase(), fx::ScrollPhase::Jump);
      EXPECT_GT(renderer->scroll().jump_to(), destination);
      EXPECT_FALSE(renderer->scroll().take_jump_started()) << "no second jump";
      retargeted = true;
    }
  }
  ASSERT_EQ(swaps.size(), 1u);
  EXPECT_NEAR(swaps[0], 0.35f, FRAME + 0.001f);
  EXPECT_TRUE(fade.idle()) << "faded in by 0.75 s";
  EXPECT_EQ(renderer->scroll().phase(), fx::ScrollPhase::Idle);
  EXPECT_EQ(renderer->scroll().offset(), renderer->scroll().jump_to());
}

// The caret follows the scroll: shown at once the first time, jumped to
// without a trail after a caret check that snapped, and with two arcs when
// the view jumps with it.
TEST_F(ScrollingTest, TheCaretTargetFollowsTheLayoutAndTheScroll) {
  build(long_document(300));
  const float column = renderer->current_layout()->column_left_x;
  renderer->update_caret_target(0, 1, false);
  const CaretState& caret = renderer->caret();
  EXPECT_TRUE(caret.initialised);
  EXPECT_EQ(caret.display.x, caret_at(0).x + column);
  EXPECT_FALSE(caret.trail.active);

  const std::uint64_t lower = head_at(500);
  renderer->ensure_caret_visible(lower, 1, false);
  renderer->update_caret_target(lower, 1, false);
  EXPECT_EQ(caret.display.y, caret_at(lower).y);
  EXPECT_FALSE(caret.trail.active) << "a snapped check leaves no trail";
  EXPECT_FALSE(renderer->caret_snapped()) << "taken";

  const std::uint64_t far = head_at(6000);
  renderer->ensure_caret_visible(far, 1, true);
  ASSERT_EQ(renderer->scroll().phase(), fx::ScrollPhase::Jump);
  renderer->update_caret_target(far, 1, false);
  EXPECT_TRUE(caret.jump_trail.active);
  EXPECT_FALSE(caret.trail.active);
  EXPECT_FLOAT_EQ(caret.jump_trail.arrive.y,
                  caret_at(far).y + caret_at(far).height / 2 - renderer->scroll().jump_to());
}

TEST_F(ScrollingTest, AViewportSmallerThanItsMarginsScrollsForNoCaret) {
  build(long_document(50), 1280, 100);
  renderer->ensure_caret_visible(head_at(2000), 1, true);
  EXPECT_FALSE(renderer->scroll().target_active());
  EXPECT_EQ(renderer->scroll().phase(), fx::ScrollPhase::Idle);
  renderer->ensure_caret_visible(head_at(2000), 1, false);
  EXPECT_EQ(renderer->scroll().offset(), 0.0f);
  EXPECT_TRUE(renderer->take_caret_snapped()) << "only the snap is recorded";
}

TEST_F(ScrollingTest, TheScrollbarsGeometryAndItsFadeStep) {
  build(long_document(200));
  renderer->set_bottom_padding(30);
  renderer->update_scroll_extent();
  renderer->scroll_to_offset(1000);
  const auto geometry = renderer->scrollbar_geometry();
  ASSERT_TRUE(geometry.has_value());
  EXPECT_EQ(geometry->hit_left, 1280 - 16);
  EXPECT_EQ(geometry->track_top, 4);
  EXPECT_EQ(geometry->track_height, 800 - 8);
  EXPECT_FLOAT_EQ(geometry->max_scroll, 30 + renderer->content_height() - 800);
  EXPECT_GT(geometry->thumb_top, 4);
  EXPECT_GE(geometry->thumb_height, 32);

  // The fade wakes on the movement, asks for 60 frames and redraws its strip.
  renderer->pacer().frame_presented();
  renderer->pacer().rate = 0;
  renderer->advance_scrollbar_fade(FRAME);
  EXPECT_EQ(renderer->scrollbar_fade().state, FadeState::ShowDelay);
  EXPECT_EQ(renderer->pacer().rate, 60u);
  ASSERT_EQ(renderer->pacer().damage.size(), 1u);
  EXPECT_EQ(renderer->pacer().damage[0], (DamageRect{1280 - 16, 1000, 16, 800}));
  // Once visible, a stall of half a second counts as a tenth.
  for (int i = 0; i < 20; ++i) renderer->advance_scrollbar_fade(FRAME);
  ASSERT_EQ(renderer->scrollbar_fade().state, FadeState::Visible);
  const float visible_for = renderer->scrollbar_fade().timer;
  renderer->advance_scrollbar_fade(0.5f);
  EXPECT_FLOAT_EQ(renderer->scrollbar_fade().timer, visible_for + 0.1f);
}

TEST_F(ScrollingTest, ANewBandNearTheEdgeButNotUnderARunningAnimation) {
  build(long_document(300));
  const float first_bottom = renderer->current_layout()->band_bottom;
  EXPECT_FALSE(renderer->scroll_rebuild()) << "the view is well inside its band";
  const std::uint64_t generation = renderer->layout_generation();

  // A glyph animation runs: every glyph glides down a line.
  fx::animation::AnimationSet& set = renderer->animations();
  std::vector<fx::animation::GlyphInstance> moved = set.snapshot->instances;
  for (auto& instance : moved) instance.rect.y += 30.0f;
  fx::animation::plan_layout_animations(set, fx::animation::make_glyph_snapshot(moved, set.snapshot->content_height),
                                        editor::EditHint::none(), 0.0f, 800.0f);
  ASSERT_TRUE(fx::animation::has_running_animations(set));

  renderer->scroll_to_offset(first_bottom - 1000);  // the bottom edge nears
  EXPECT_FALSE(renderer->scroll_rebuild()) << "not while glyphs animate";
  renderer->scroll_to_offset(first_bottom + 10);  // the view left the band
  renderer->pacer().frame_presented();
  ASSERT_TRUE(renderer->scroll_rebuild());
  EXPECT_FALSE(fx::animation::has_running_animations(set)) << "the animations were cut short";
  EXPECT_EQ(renderer->layout_generation(), generation + 1);
  const auto& band = *renderer->current_layout();
  EXPECT_LE(band.band_top, renderer->scroll().offset());
  EXPECT_GE(band.band_bottom, renderer->scroll().offset() + 800);
  EXPECT_TRUE(renderer->quads_dirty());
  EXPECT_GT(renderer->layer(Layer::Glyph).index_count, 0u);
  EXPECT_EQ(renderer->composed_band().top, 0.0f);
  ASSERT_FALSE(renderer->pacer().damage.empty());
  EXPECT_EQ(renderer->pacer().damage[0], (DamageRect{0, renderer->scroll().offset(), 1280, 800}));
  EXPECT_FALSE(renderer->pacer().due_at_once()) << "the same text in the same place: paced with the scroll";

  // Without animations the bottom edge coming near is enough.
  const float second_bottom = band.band_bottom;
  renderer->scroll_to_offset(second_bottom - 1000);
  EXPECT_TRUE(renderer->scroll_rebuild());
  EXPECT_GT(renderer->current_layout()->band_bottom, second_bottom);
  EXPECT_FALSE(renderer->scroll_rebuild()) << "once is enough";
}

// A shorter extent with the view at its end pulls the offset back: the
// rows above moved too, so the whole frame is redrawn.
TEST_F(ScrollingTest, AnOffsetPulledBackByTheExtentRequestsAFullFrame) {
  build(long_document(100));
  renderer->set_bottom_padding(120);
  renderer->update_scroll_extent();
  renderer->scroll_to_offset(1e9f);
  const float bottom = renderer->scroll().offset();
  renderer->pacer().frame_presented();
  renderer->set_bottom_padding(0);
  renderer->update_scroll_extent();
  EXPECT_FLOAT_EQ(renderer->scroll().offset(), bottom - 120);
  EXPECT_TRUE(renderer->pacer().full_frame);
  EXPECT_TRUE(renderer->pacer().due_at_once());

  renderer->pacer().frame_presented();
  renderer->update_scroll_extent();
  EXPECT_FALSE(renderer->pacer().full_frame) << "an unchanged offset redraws nothing";
}

// A band whose glyphs do not fit the atlas grows it; what the renderer held
// from before (the break line's quads) is rescaled with it.
TEST_F(ScrollingTest, AGrowthDuringANewBandRescalesHeldUvs) {
  std::string markdown = long_document(60);
  // Far down, glyphs of sizes and faces the first band does not have.
  for (int i = 0; i < 40; ++i)
    markdown += "# Heading " + std::to_string(i) + " WXYZ\n\n**Bold QRSTUV** and *italic jklmnop* 0123456789\n\n";
  build(markdown);
  RenderTextState& text = renderer->text();
  // Fill the atlas with the body size's glyphs until one more would grow it.
  const auto& first = renderer->current_layout()->glyphs.front();
  std::vector<text_layout::LayoutGlyph> fillers;
  {
    FakeGpu probe_gpu;
    RenderTextState probe(probe_gpu);
    // The same glyphs in the same order as the renderer's atlas holds them.
    for (const auto* glyphs : {&renderer->current_layout()->glyphs, &renderer->current_layout()->marker_glyphs})
      for (const auto& glyph : *glyphs) probe.atlas.glyph(text_layout::glyph_key_of(glyph), probe.fonts);
    // Large glyphs of every face: little room is left between them.
    text_layout::LayoutGlyph filler = first;
    filler.pixel_size = 48;
    for (std::uint32_t n = 0; n < 6000 && probe.atlas.take_growths().empty(); ++n) {
      filler.glyph_id = 3 + n / 4;
      filler.face_key = static_cast<std::uint8_t>(n % 4);
      probe.atlas.glyph(text_layout::glyph_key_of(filler), probe.fonts);
      fillers.push_back(filler);
    }
  }
  ASSERT_FALSE(fillers.empty());
  fillers.pop_back();
  for (const auto& filler : fillers) text.atlas.glyph(text_layout::glyph_key_of(filler), text.fonts);
  ASSERT_TRUE(text.atlas.take_growths().empty());
  const std::uint32_t edge = text.atlas.edge();

  fx::animation::BreakGroupQuad held;
  held.quad.uv = {0.5f, 0.25f, 0.75f, 0.5f};
  renderer->break_transition().group.push_back(held);
  renderer->scroll_to_offset(renderer->scroll().max_offset());
  ASSERT_TRUE(renderer->scroll_rebuild());
  ASSERT_EQ(text.atlas.edge(), 2 * edge) << "the new band grew the atlas";
  const auto& uv = renderer->break_transition().group.front().quad.uv;
  EXPECT_EQ(uv[0], 0.25f);
  EXPECT_EQ(uv[1], 0.125f);
  EXPECT_EQ(renderer->text_group().entries()[1].texture, &text.atlas.texture());
}

}  // namespace
}  // namespace tessary::rendering
