// Presenting frames on the recording GPU: the scene pass's draws in their
// order, what is drawn only when it shows, the partial frame's scissors
// through the bloom chain, the paths without HDR, without texture copies and
// with a bloom chain of one level, the surface that gives no image, the
// selection and find outlines, the uniforms of the moment, and the caret's
// trails.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "rendering/frame_quads.h"
#include "rendering/renderer.h"
#include "rendering/renderer_fixture.h"
#include "support/fake_gpu.h"
#include "text_layout/query.h"
#include "theme/theme.h"

namespace tessary::rendering {
namespace {

using namespace std::chrono_literals;
using testing::FakeDraw;
using testing::FakeGpu;
using testing::FakePass;
using Seconds = std::chrono::duration<double>;

// Copies the front of the fake GPU's buffer into a T, so a test can compare the uniforms as the
// frame wrote them. The bytes go through memcpy rather than a cast, which needs no alignment but
// does need a T that can be copied byte by byte.
template <class T>
T read_uniform(const gpu::Buffer& buffer) {
  T value;
  const auto& bytes = FakeGpu::contents(buffer);
  EXPECT_GE(bytes.size(), sizeof(T));
  std::memcpy(&value, bytes.data(), sizeof(T));
  return value;
}

// The count comes from what the layer draws: six indices make a quad of four vertices, so an index
// count of 12 gives 8 vertices. The number of bytes in the buffer caps it, which keeps the copy
// inside the source. In the returned vector quad i starts at 4 * i, with corner 0 at the top left
// and corner 2 at the bottom right.
std::vector<fx::GlyphVertex> layer_vertices(const QuadLayer& layer) {
  const auto& bytes = FakeGpu::contents(*layer.vertices);
  const std::size_t count = std::min<std::size_t>(layer.index_count / 6 * 4, bytes.size() / sizeof(fx::GlyphVertex));
  std::vector<fx::GlyphVertex> vertices(count);
  std::memcpy(vertices.data(), bytes.data(), count * sizeof(fx::GlyphVertex));
  return vertices;
}

class PresentTest : public RendererFixture {
 protected:
  // A renderer on a GPU with the given answers (the fixture's has HDR and
  // copies to the window).
  void build_on(std::string_view markdown, bool hdr, bool copy, std::uint32_t width = 1280,
                std::uint32_t height = 800) {
    // The fixture's build runs first because the second renderer is made from its editor, styles
    // and layout. Only the GPU and the renderer are then replaced; the document, scale and clock
    // stay the same.
    build(markdown, width, height);
    auto fake = std::make_unique<FakeGpu>();
    fake->caps.hdr = hdr;
    fake->caps.copy_to_surface = copy;
    // The plain pointer is taken before the move: from then on the context owns the fake, and this
    // pointer is how the tests still read its records and change its answers.
    gpu = fake.get();
    GpuContext context = make_gpu_context(std::move(fake), width, height);
    RendererPipelines pipelines = create_renderer_pipelines(context);
    const Rope text = editor->text();
    renderer = Renderer::create(std::move(context), std::move(pipelines), FirstDocument{text, *styles, ui_layout},
                                scale, clock);
  }

  void tick() {
    // Moves no time itself. A test that wants effects to progress advances the clock first, or
    // calls frame(), which does both. The selection is read from the editor on every call, so a
    // set_selection just before it counts.
    const editor::Selection selection = editor->selection();
    renderer->tick(selection.anchor, selection.head, static_cast<std::uint8_t>(selection.affinity));
  }

  // The tick `after` the last and its frame, recorded afresh.
  bool frame(Seconds after = 1.0s / 60) {
    clock.advance(after);
    tick();
    return draw();
  }

  // A frame of the state as it is (no tick).
  bool draw() {
    // Clearing first means that passes, draws, copies and presents describe this one frame, so
    // tests can compare exact counts. It also means that references into those records must not be
    // kept across a call. The result is false when the frame did not reach the window.
    gpu->clear_records();
    const editor::Selection selection = editor->selection();
    return renderer->present(selection.anchor, selection.head);
  }

  // A draw stores the index of its pass, so its label is looked up through the pass list. The
  // recorded order is kept, which the test of the scene's order relies on.
  std::vector<FakeDraw> draws_in(const std::string& pass_label) const {
    std::vector<FakeDraw> found;
    for (const FakeDraw& d : gpu->draws)
      if (gpu->passes[d.pass].label == pass_label) found.push_back(d);
    return found;
  }

  // Gives copies in recorded order, or an empty vector when no pass has the label. Callers that
  // need one use at(0), which throws when the pass is absent instead of reading past the end.
  std::vector<FakePass> passes_named(const std::string& label) const {
    std::vector<FakePass> found;
    for (const FakePass& p : gpu->passes)
      if (p.label == label) found.push_back(p);
    return found;
  }

  // Only the damage is pending, as after a tick that moved little.
  void damage_only(std::vector<DamageRect> rects) {
    // Belongs between tick() and the drawing. It replaces whatever the tick asked for, so that the
    // test alone decides the damage; a tick after it could add to the damage or ask for a full
    // frame again.
    renderer->pacer().full_frame = false;
    renderer->pacer().damage = std::move(rects);
  }
};

// ---------------------------------------------------------------------------
// The scene pass

TEST_F(PresentTest, PresentBeforeTheFirstTickIsAFault) {
  build(paragraphs(3));
  gpu->clear_records();
  try {
    renderer->present(0, 0);
    FAIL() << "present before tick";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "tick must be called before present");
  }
  // The fault must come before the surface is touched, so that no image is acquired and then left
  // without a present.
  EXPECT_TRUE(gpu->acquires.empty());
  EXPECT_EQ(gpu->presents, 0u);
}

// Checks the frame against one table that lists every possible part in its order. The document and
// the state are arranged so that all but the debug overlay show; the recorded draws must then be a
// subsequence of the table with the right pipeline and bind group for each part.
TEST_F(PresentTest, TheSceneDrawsItsSeventeenPartsInOrderWithTheirPipelinesAndGroups) {
  struct Row {
    const char* what;
    const char* pipeline;
    const char* group;
    const char* vertices;  // "" for the paper's three vertices
  };
  const Row table[] = {
      {"paper", "paper pipeline", "paper bind group", ""},
      {"block decoration", "solid pipeline", "solid bind group", "block decoration vertices"},
      {"code fill", "selection pipeline", "selection bind group", "code fill vertices"},
      {"bullet marker", "bullet", "solid bind group", "bullet marker vertices"},
      {"selection", "selection pipeline", "selection bind group", "selection vertices"},
      {"highlight", "solid pipeline", "solid bind group", "highlight vertices"},
      {"glyph", "text pipeline", "text bind group", "glyph vertices"},
      {"scene break dinkus", "text pipeline", "text bind group", "scene break dinkus vertices"},
      {"strikethrough", "solid pipeline", "solid bind group", "strikethrough vertices"},
      {"spell underline", "solid pipeline", "solid bind group", "spell underline vertices"},
      {"wash", "solid additive pipeline", "solid bind group", "jump wash vertices"},
      {"glow", "glow pipeline", "solid bind group", "glow vertices"},
      {"particle alpha", "particle alpha", "solid bind group", "particle alpha vertices"},
      {"particle", "particle additive", "solid bind group", "particle vertices"},
      {"debug overlay", "text pipeline", "text bind group", "debug overlay vertices"},
      {"caret", "solid pipeline", "solid bind group", "cursor vertices"},
      {"scrollbar", "scrollbar pipeline", "solid bind group", "scrollbar vertices"},
  };
  // The markdown holds a quote, highlighted and struck words, a list, a code block and a break, so
  // that the layers fed by the text itself have something to draw. The remaining layers are
  // brought up by the state set below.
  build("# A heading\n\n> A quote about ==bright== and ~~struck~~ words.\n\n- one\n- two\n\n```\ncode\n```\n\n* * *\n\n" +
        paragraphs(60));
  frame();
  // A selection, a misspelling, the break line's burst under way, a
  // cross-fade past its start and the scrollbar showing.
  editor->rich()->set_selection({2, 8, 0});
  renderer->set_spelling_ranges(std::vector<ByteRange>{{2, 5}});
  // The break comes after the list, so its key is that of the last marker quad. It has to be named
  // before the relayout, which is what starts the burst; the ten frames of 0.02 s then carry it
  // 0.2 s forward, when both particle layers have quads.
  renderer->set_pending_break({renderer->marker_quads().back().key, 0});
  renderer->relayout_on_render_thread(ui_layout, editor::EditHint::none(), 0);
  for (int i = 0; i < 10; ++i) frame(0.02s);
  start_doc_transition(renderer->doc_transition(), 0.25f, 0.3f);
  clock.advance(0.1s);
  tick();
  // Set after the tick, because the tick steps the scrollbar's fade and could change the opacity
  // again before the frame is drawn.
  renderer->scrollbar_fade().opacity = 1;
  ASSERT_TRUE(draw());

  const std::vector<FakeDraw> scene = draws_in("scene pass");
  std::vector<std::string> drawn;
  std::size_t next = 0;
  for (const FakeDraw& d : scene) {
    // The search starts behind the last matched part, so parts may be missing but may not come
    // back. After the glyphs in row 6, for example, a second draw of the glyph vertices would be
    // looked for from row 7 on, run off the end of the table and fail.
    std::size_t row = next;
    while (row < std::size(table) && d.vertices != table[row].vertices) ++row;
    ASSERT_LT(row, std::size(table)) << d.vertices << " is drawn out of order or unexpectedly";
    EXPECT_EQ(d.pipeline, table[row].pipeline) << table[row].what;
    EXPECT_EQ(d.bind_group, table[row].group) << table[row].what;
    drawn.push_back(table[row].what);
    next = row + 1;
  }
  // What this document and moment show (the debug overlay is empty).
  const std::vector<std::string> expected = {"paper",         "block decoration", "code fill",       "bullet marker",
                                             "selection",     "highlight",        "glyph",           "scene break dinkus",
                                             "strikethrough", "spell underline",  "wash",            "glow",
                                             "particle alpha", "particle",        "caret",           "scrollbar"};
  EXPECT_EQ(drawn, expected);
  // The paper has no vertex buffer, only a count of three: one triangle. The wash is an ordinary
  // quad with six indices.
  EXPECT_EQ(scene.front().count, 3u);
  const auto wash = std::find_if(scene.begin(), scene.end(), [](const FakeDraw& d) { return d.vertices == "jump wash vertices"; });
  ASSERT_NE(wash, scene.end());
  EXPECT_EQ(wash->count, 6u);

  // The passes of a full frame: everything cleared, nothing scissored, the
  // whole compositor copied to the window's image, which is presented.
  std::vector<std::string> labels;
  for (const FakePass& p : gpu->passes) {
    labels.push_back(p.label);
    EXPECT_FALSE(p.scissor.has_value()) << p.label;
    EXPECT_TRUE(p.clear.has_value()) << p.label;
  }
  const std::vector<std::string> expected_passes = {
      "scene pass",      "bloom threshold", "bloom downsample", "bloom downsample", "bloom downsample",
      "bloom downsample", "bloom upsample", "bloom upsample",   "bloom upsample",   "bloom upsample",
      "tonemap pass"};
  EXPECT_EQ(labels, expected_passes);
  // The scene starts from opaque black, while the bloom starts from zero in alpha too.
  EXPECT_EQ(gpu->passes.front().clear, (gpu::Color{0, 0, 0, 1}));
  EXPECT_EQ(gpu->passes[1].clear, (gpu::Color{0, 0, 0, 0}));
  EXPECT_EQ(gpu->passes.back().target, "compositor target");
  ASSERT_EQ(gpu->copies.size(), 1u);
  EXPECT_EQ(gpu->copies[0].source, "compositor target");
  EXPECT_EQ(gpu->copies[0].destination, "surface");
  EXPECT_EQ(gpu->copies[0].region, (gpu::Rect{0, 0, 1280, 800}));
  EXPECT_EQ(gpu->presents, 1u);
  // The upsample passes climb the chain from its smallest level.
  const std::vector<FakePass> up = passes_named("bloom upsample");
  // The chain has five levels, one written by the threshold pass and four by the downsamples.
  // Going up takes four passes, since the smallest level is not itself a target: the first writes
  // mip 3 and the last mip 0.
  ASSERT_EQ(up.size(), 4u);
  EXPECT_EQ(up.front().target, "bloom mip 3");
  EXPECT_EQ(up.back().target, "bloom mip 0");
}

// Two things that come and go are checked against the same kind of threshold: a weight or alpha of
// 0.001 or less must give no draw at all. The light uniform is read along with each, because the
// fade and the caret's alpha also reach the shaders that way.
TEST_F(PresentTest, TheWashAndTheCaretAreDrawnOnlyWhenTheyShow) {
  build(paragraphs(20));
  frame();
  const theme::Theme theme = *theme::current_theme();
  struct Row {
    const char* moment;
    TransitionPhase phase;
    float elapsed;
    float wash;  // expected weight; 0 draws none
    float fade;
  };
  // The wash follows a quadratic curve and the light's fade a quartic one, both over the share x
  // of the phase. A quarter into the fade-in, the wash is 1 - 2 * 0.0625 = 0.875 and the fade 8 *
  // 0.25^4 = 0.03125. In the row just begun, x is 0.005 / 0.25 = 0.02; the quadratic gives 2 *
  // 0.02^2 = 0.0008, under the threshold, so no wash is expected although the fade has started.
  const Row rows[] = {
      {"at rest", TransitionPhase::Idle, 0, 0, 1},
      {"a cross-fade just begun", TransitionPhase::FadingOut, 0.005f, 0, 1 - 8 * 0.02f * 0.02f * 0.02f * 0.02f},
      {"the middle of the fade-out", TransitionPhase::FadingOut, 0.125f, 0.5f, 0.5f},
      {"the end of the fade-out", TransitionPhase::FadingOut, 0.25f, 1, 0},
      {"a quarter into the fade-in", TransitionPhase::FadingIn, 0.075f, 1 - 2 * 0.25f * 0.25f, 8 * 0.25f * 0.25f * 0.25f * 0.25f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.moment);
    tick();
    // Written after the tick, which would otherwise move the elapsed time on and shift the frame
    // away from the moment the row describes.
    renderer->doc_transition() = {row.phase, row.elapsed, 0.25f, 0.3f};
    ASSERT_TRUE(draw());
    const auto scene = draws_in("scene pass");
    const bool washed = std::any_of(scene.begin(), scene.end(), [](const FakeDraw& d) { return d.pipeline == "solid additive pipeline"; });
    EXPECT_EQ(washed, row.wash > 0.001f);
    const auto light = read_uniform<LightParams>(*renderer->pipelines().light_params);
    EXPECT_NEAR(light.jump_fade, row.fade, 1e-5f);
    if (washed) {
      const auto wash = FakeGpu::contents(*renderer->layer(Layer::JumpWash).vertices);
      fx::GlyphVertex corners[4];
      std::memcpy(corners, wash.data(), sizeof corners);
      // The wash is added to the picture, so its colour is the distance from the background to
      // 1.5, scaled by the weight. With a background of 0.1 and a weight of 1 it is 1.4, which
      // brings the paper to 1.5; at half weight it is 0.7.
      EXPECT_NEAR(corners[0].color[0], (1.5f - theme.background[0]) * row.wash, 1e-5f);
      EXPECT_NEAR(corners[2].color[2], (1.5f - theme.background[2]) * row.wash, 1e-5f);
      EXPECT_EQ(corners[0].color[3], 1.0f);
      // The wash's corners are in document px, so the bottom edge of an 800 px view lies at the
      // scroll offset plus 800. Without the offset the quad would stay behind as the document
      // scrolls.
      EXPECT_EQ(corners[2].position[0], 1280.0f);
      EXPECT_EQ(corners[2].position[1], renderer->scroll().offset() + 800.0f);
    }
  }

  // The caret through a blink: drawn while it shows, and the caret light
  // carries the same alpha.
  renderer->doc_transition() = {};
  bool seen_hidden = false, seen_shown = false;
  // Steps through at most two seconds in 0.01 s frames and ends as soon as both a fully hidden and
  // a fully shown caret have been met. The two flags are checked after the loop, so a caret that
  // never blinked fails the test rather than passing it unseen.
  for (int i = 0; i < 200 && !(seen_hidden && seen_shown); ++i) {
    ASSERT_TRUE(frame(0.01s));
    const CaretVisual& caret = renderer->caret().visual;
    // Frames in which the caret's glow is still below its full factor are passed over; only the
    // settled caret's blink is compared.
    if (caret.glow_factor < 1) continue;
    const auto scene = draws_in("scene pass");
    const bool drawn = std::any_of(scene.begin(), scene.end(), [](const FakeDraw& d) { return d.vertices == "cursor vertices"; });
    EXPECT_EQ(drawn, caret.alpha > 0.001f) << "alpha " << caret.alpha;
    const auto light = read_uniform<LightParams>(*renderer->pipelines().light_params);
    EXPECT_NEAR(light.intensity, caret.alpha * 1.5f * caret.glow_factor, 1e-5f);
    if (caret.alpha == 0) seen_hidden = true;
    if (caret.alpha == 1) {
      seen_shown = true;
      const auto bar = layer_vertices(renderer->layer(Layer::Cursor));
      ASSERT_EQ(bar.size(), 4u);
      EXPECT_EQ(bar[0].position, (std::array<float, 2>{caret.x, caret.y}));
      // The bar is 2 px wide at scale 1 and as high as the caret. At an alpha of 1 its colour
      // keeps the theme's own cursor alpha, which shows that the blink scales that alpha and does
      // not replace it.
      EXPECT_EQ(bar[2].position, (std::array<float, 2>{caret.x + 2, caret.y + caret.height}));
      EXPECT_EQ(bar[0].color[3], theme.cursor[3]);
    }
  }
  EXPECT_TRUE(seen_hidden);
  EXPECT_TRUE(seen_shown);
}

// ---------------------------------------------------------------------------
// Partial frames

TEST_F(PresentTest, APartialFrameRedrawsTheDamageAndItsBloomReachAtEveryLevel) {
  using gpu::Rect;
  struct Row {
    const char* damage_kind;
    std::vector<DamageRect> damage;
    std::optional<Rect> scene;  // none: a full frame
    Rect bloom;
    Rect level0, level4;
  };
  // The margin is 160 px on each side, cut to the view. For the first row, x runs from 100 - 160,
  // cut to 0, to 150 + 160 = 310, and y from 40 to 380. A level then divides the edges by its
  // texel size, rounds outwards and adds two texels: at level 0 (2 px) y runs from 20 - 2 = 18 to
  // 190 + 2 = 192, a height of 174; at level 4 (32 px) x ends at 10 + 2 = 12.
  const std::vector<Row> rows = {
      {"one rectangle near the top left",
       {{100, 200, 50, 20}},
       Rect{100, 200, 50, 20},
       {0, 40, 310, 340},
       {0, 18, 157, 174},
       {0, 0, 12, 14}},
      {"the union of two, an empty one left out",
       {{10, 10, 5, 5}, {600, 700, 10, 10}, {0, 0, 0, 10}},
       Rect{10, 10, 600, 700},
       {0, 0, 770, 800},
       {0, 0, 387, 400},
       {0, 0, 27, 25}},
      {"fractions grow outwards",
       {{640.5f, 300.25f, 3.5f, 4.5f}},
       Rect{640, 300, 4, 5},
       {480, 140, 324, 325},
       {238, 68, 166, 167},
       {13, 2, 15, 15}},
      {"below the view: nothing to scissor", {{10, 900, 50, 20}}, std::nullopt, {}, {}, {}},
      {"only empty rectangles", {{10, 10, 0, 20}, {10, 10, 20, -1}}, std::nullopt, {}, {}, {}},
  };
  build(paragraphs(60));
  // One whole frame first: until the targets hold a picture, a partial frame has nothing to keep
  // and is drawn in full.
  frame();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.damage_kind);
    tick();
    damage_only(row.damage);
    ASSERT_TRUE(draw());
    const FakePass scene = passes_named("scene pass").at(0);
    const FakePass tonemap = passes_named("tonemap pass").at(0);
    // Puts the threshold pass in front of the downsamples, so that the index in this vector equals
    // the level: down[0] is half the window's size and down[4] a thirty-second of it.
    const std::vector<FakePass> down = [&] {
      std::vector<FakePass> all = passes_named("bloom threshold");
      for (const FakePass& p : passes_named("bloom downsample")) all.push_back(p);
      return all;
    }();
    const std::vector<FakePass> up = passes_named("bloom upsample");
    ASSERT_EQ(down.size(), 5u);
    ASSERT_EQ(up.size(), 4u);
    // Damage that leaves nothing inside the view falls back to a full frame, with every target
    // cleared, instead of an empty scissor. The frame is still presented.
    if (!row.scene) {
      EXPECT_FALSE(scene.scissor.has_value());
      EXPECT_EQ(scene.clear, (gpu::Color{0, 0, 0, 1}));
      EXPECT_FALSE(tonemap.scissor.has_value());
      for (const FakePass& p : down) EXPECT_FALSE(p.scissor.has_value());
      continue;
    }
    EXPECT_EQ(scene.scissor, row.scene);
    // A clear would wipe the pixels outside the scissor that the partial frame means to reuse. The
    // same holds for the tone mapping and the bloom levels below.
    EXPECT_FALSE(scene.clear.has_value()) << "the previous frame is kept";
    EXPECT_EQ(tonemap.scissor, row.bloom);
    EXPECT_FALSE(tonemap.clear.has_value());
    EXPECT_EQ(down[0].scissor, row.level0);
    EXPECT_EQ(up.back().scissor, row.level0) << "up level 0 is down level 0's size";
    EXPECT_EQ(down[4].scissor, row.level4);
    for (const FakePass& p : down) EXPECT_FALSE(p.clear.has_value());
    // The window's image is new: the whole frame goes to it.
    ASSERT_EQ(gpu->copies.size(), 1u);
    EXPECT_EQ(gpu->copies[0].region, (Rect{0, 0, 1280, 800}));
  }
}

TEST_F(PresentTest, ThePartialFramesMarginCoversTheWholeBloomChain) {
  // Five levels: the last one's texels are 32 px, and a change travels a
  // texel or so further at every pass down and up (about 90 px).
  EXPECT_EQ(bloom_reach(5), 160u);
  // The margin is 32 px for each level in these cases, so a shorter chain redraws less around the
  // damage.
  EXPECT_EQ(bloom_reach(2), 64u);
  EXPECT_EQ(bloom_reach(1), 32u);
  // Scrolled: damage in document px lands on the surface at y − scroll.
  const auto partial = partial_frame(std::vector<DamageRect>{{100, 900, 50, 20}}, 500, 1280, 800, 160);
  // With a scroll of 500 the damage at y 900 lands at 400 on the surface. The margin of 160 then
  // gives 240 to 580 for y, a height of 340, and 0 to 310 for x.
  ASSERT_TRUE(partial.has_value());
  EXPECT_EQ(partial->scene, (gpu::Rect{100, 400, 50, 20}));
  EXPECT_EQ(partial->bloom, (gpu::Rect{0, 240, 310, 340}));
  // Levels whose share of the rectangle is empty get no pass.
  struct Level {
    gpu::Rect bloom;
    std::size_t index;
    std::uint32_t width, height;
    std::optional<gpu::Rect> scissor;
  };
  // At level 4 the corner rectangle starts at texel 1270 / 32, rounded down to 39, less two, which
  // is 37; its right end is cut to the level's width of 40, leaving 3. On a level only 30 texels
  // wide the same start lies past the edge, so nothing is left and there is no scissor. At level 2
  // a texel is 8 px, so y runs from 5 - 2 = 3 to 48 + 2 = 50.
  const Level levels[] = {
      {{0, 40, 310, 340}, 0, 640, 400, gpu::Rect{0, 18, 157, 174}},
      {{0, 40, 310, 340}, 2, 160, 100, gpu::Rect{0, 3, 41, 47}},
      {{1270, 790, 10, 10}, 4, 40, 25, gpu::Rect{37, 22, 3, 3}},
      {{1270, 790, 10, 10}, 4, 30, 20, std::nullopt},
  };
  for (const Level& level : levels)
    EXPECT_EQ(bloom_level_scissor(level.bloom, level.index, level.width, level.height), level.scissor)
        << "level " << level.index;
}

// A partial frame is correct only on top of a picture already in the targets. The pacer does not
// decide this alone: fresh targets, at the start or after a resize, override its request.
TEST_F(PresentTest, TheFirstFrameAfterTheTargetsAreMadeIsWholeWhateverThePacerSays) {
  build(paragraphs(10));
  tick();
  damage_only({{10, 10, 20, 20}});
  ASSERT_TRUE(draw());
  EXPECT_FALSE(passes_named("scene pass").at(0).scissor.has_value());
  frame();
  // Both sides change here, and the outcome reported is that of the width.
  ASSERT_EQ(renderer->resize_targets(1000, 700), ResizeOutcome::WidthChanged);
  tick();
  damage_only({{10, 10, 20, 20}});
  ASSERT_TRUE(draw());
  EXPECT_FALSE(passes_named("scene pass").at(0).scissor.has_value()) << "the new targets hold nothing yet";
}

// The drawn intensities stand for what the whole picture shows. A partial frame leaves most pixels
// at the older effects, so recording the new values then would hide that the rest still needs
// drawing.
TEST_F(PresentTest, AFullFrameRecordsTheEffectsItDrewAndAPartialOneDoesNot) {
  build(paragraphs(10));
  frame();
  renderer->set_neuro_stats(flow_stats());
  // Effects creeping by less than a step worth a frame of their own.
  for (int i = 0; i < 20 && renderer->intensities() == renderer->drawn_intensities(); ++i) {
    // Moves on in half-millisecond steps and stops at the first difference, so that the gap
    // between the current and the drawn intensities is as small as it can be seen.
    clock.advance(0.0005s);
    tick();
  }
  ASSERT_NE(renderer->intensities(), renderer->drawn_intensities());
  renderer->pacer().request_full_frame();
  ASSERT_TRUE(draw());
  EXPECT_EQ(renderer->drawn_intensities(), renderer->intensities());
  clock.advance(0.001s);
  tick();
  damage_only({{10, 10, 20, 20}});
  ASSERT_TRUE(draw());
  EXPECT_FALSE(passes_named("scene pass").at(0).clear.has_value()) << "partial";
  // The last tick has moved the effects on from the recorded ones, and the partial frame must
  // leave that difference standing.
  EXPECT_NE(renderer->drawn_intensities(), renderer->intensities());
}

// ---------------------------------------------------------------------------
// Other paths

TEST_F(PresentTest, WithoutHdrOneScenePassDrawsIntoTheWindowAlwaysWhole) {
  // Without HDR there are no intermediate targets: the scene goes straight into the window's
  // image, which is not known to hold the previous frame. The second frame asks for a small piece
  // only and must still clear and draw everything.
  build_on(paragraphs(10), false, true);
  ASSERT_FALSE(renderer->hdr().has_value());
  tick();
  ASSERT_TRUE(draw());
  tick();
  damage_only({{10, 10, 20, 20}});
  ASSERT_TRUE(draw());
  ASSERT_EQ(gpu->passes.size(), 1u);
  EXPECT_EQ(gpu->passes[0].label, "scene pass");
  EXPECT_EQ(gpu->passes[0].target, "surface");
  EXPECT_EQ(gpu->passes[0].clear, (gpu::Color{0, 0, 0, 1}));
  EXPECT_FALSE(gpu->passes[0].scissor.has_value());
  EXPECT_TRUE(gpu->copies.empty());
  EXPECT_EQ(gpu->presents, 1u);
  EXPECT_FALSE(renderer->repaint_from_compositor()) << "no compositor image to show again";
}

TEST_F(PresentTest, WithoutCopiesTheBlitProgramDrawsTheWholeFrameOntoTheWindow) {
  build_on(paragraphs(10), true, false);
  // The full frame goes first, since it fills the targets the partial one builds on. In both
  // rounds the blit covers the window without a scissor, as the window's image is new even when
  // little of the compositor was redrawn.
  for (bool partial : {false, true}) {
    SCOPED_TRACE(partial ? "partial" : "full");
    tick();
    if (partial) damage_only({{10, 10, 20, 20}});
    ASSERT_TRUE(draw());
    EXPECT_TRUE(gpu->copies.empty());
    const FakePass& blit = gpu->passes.back();
    EXPECT_EQ(blit.label, "blit pass (shader fallback)");
    EXPECT_EQ(blit.target, "surface");
    EXPECT_EQ(blit.clear, (gpu::Color{0, 0, 0, 1}));
    EXPECT_FALSE(blit.scissor.has_value());
    ASSERT_EQ(draws_in("blit pass (shader fallback)").size(), 1u);
    EXPECT_EQ(draws_in("blit pass (shader fallback)")[0].pipeline, "blit pipeline");
    EXPECT_EQ(draws_in("blit pass (shader fallback)")[0].bind_group, "blit bind group");
  }
}

TEST_F(PresentTest, ABloomChainOfOneLevelIsClearedForTheToneMapping) {
  // An 8 by 8 window leaves room for one bloom level and so for no pass up. The tone mapping still
  // has mip 0 as its bloom, so that level is cleared to zero by a pass without draws; otherwise
  // whatever the texture held would be added to the picture.
  build_on("Tiny.\n", true, true, 8, 8);
  ASSERT_EQ(renderer->hdr()->down.size(), 1u);
  ASSERT_TRUE(renderer->hdr()->up.empty());
  tick();
  ASSERT_TRUE(draw());
  std::vector<std::string> labels;
  for (const FakePass& p : gpu->passes) labels.push_back(p.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"scene pass", "bloom clear", "tonemap pass"}));
  const FakePass clear = passes_named("bloom clear").at(0);
  EXPECT_EQ(clear.target, "bloom mip 0");
  EXPECT_EQ(clear.clear, (gpu::Color{0, 0, 0, 0}));
  EXPECT_TRUE(draws_in("bloom clear").empty());
}

TEST_F(PresentTest, ASurfaceWithoutAnImageGivesNoFrameAndKeepsTheDamage) {
  struct Row {
    gpu::SurfaceStatus status;
    bool reconfigured;
  };
  // Only a surface that is outdated or lost is made again. For the other three answers the surface
  // is left as it is, and the next frame simply asks it for an image once more.
  const Row rows[] = {{gpu::SurfaceStatus::Outdated, true},
                      {gpu::SurfaceStatus::Lost, true},
                      {gpu::SurfaceStatus::Occluded, false},
                      {gpu::SurfaceStatus::Timeout, false},
                      {gpu::SurfaceStatus::Validation, false}};
  build(paragraphs(10));
  frame();
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.status));
    tick();
    damage_only({{10, 10, 20, 20}});
    gpu->clear_records();
    // Remembers how many GPU objects exist, so that a surface made during this present can be told
    // from those made earlier.
    const std::size_t objects_before = gpu->objects.size();
    gpu->acquire_results = {row.status};
    const editor::Selection selection = editor->selection();
    EXPECT_FALSE(renderer->present(selection.anchor, selection.head));
    EXPECT_TRUE(gpu->passes.empty());
    EXPECT_TRUE(gpu->copies.empty());
    EXPECT_EQ(gpu->presents, 0u);
    // The damage may be dropped only once a frame has been shown. If it were cleared here, the
    // area would keep its old picture, because no later tick would report the same change again.
    EXPECT_EQ(renderer->pacer().damage, (std::vector<DamageRect>{{10, 10, 20, 20}}));
    const bool surface_made =
        std::any_of(gpu->objects.begin() + static_cast<std::ptrdiff_t>(objects_before), gpu->objects.end(),
                    [](const auto& o) { return o.label == "surface"; });
    EXPECT_EQ(surface_made, row.reconfigured);
    // The next frame draws normally, the kept damage with it.
    ASSERT_TRUE(draw());
    EXPECT_EQ(passes_named("scene pass").at(0).scissor, (gpu::Rect{10, 10, 20, 20}));
    EXPECT_EQ(gpu->presents, 1u);
    EXPECT_TRUE(renderer->pacer().damage.empty());
  }
}

TEST_F(PresentTest, AWindowThatKeepsItsImageGetsOnlyWhatAPartialFrameRewrote) {
  build(paragraphs(10));
  gpu->caps.surface_preserved = true;
  const gpu::Rect whole{0, 0, 1280, 800};
  // Makes one partial frame with a chosen answer from the surface and a chosen fate at the swap.
  // The flag for the swap is set back afterwards, so that the draws between the calls reach the
  // window again.
  const auto partial_copy = [&](gpu::SurfaceStatus acquired, bool reached) {
    tick();
    damage_only({{100, 200, 50, 20}});
    gpu->clear_records();
    gpu->acquire_results = {acquired};
    gpu->presents_reach_window = reached;
    const bool presented = draw();
    gpu->presents_reach_window = true;
    return presented;
  };
  ASSERT_TRUE(frame());
  ASSERT_TRUE(partial_copy(gpu::SurfaceStatus::Ok, true));
  ASSERT_EQ(gpu->copies.size(), 1u);
  // When the window keeps its image, the copy can shrink to the tone mapping's scissor, here 310
  // by 340 px at (0, 40). That is larger than the damage, because the bloom around it was
  // rewritten too. Source and destination positions must agree, or the piece would land in the
  // wrong place.
  EXPECT_EQ(gpu->copies[0].region, passes_named("tonemap pass").at(0).scissor) << "what the tone mapping rewrote";
  EXPECT_EQ(gpu->copies[0].to_x, gpu->copies[0].region.x);
  EXPECT_EQ(gpu->copies[0].to_y, gpu->copies[0].region.y);

  // The surface lost at the swap: no frame reached the window, and the
  // next one draws everything onto the surface made again.
  EXPECT_FALSE(partial_copy(gpu::SurfaceStatus::Ok, false));
  // Here the frame was drawn but lost on its way, so the kept damage would not be enough: the new
  // surface has no picture at all and a full frame is requested.
  EXPECT_TRUE(renderer->pacer().full_frame);
  gpu->clear_records();
  ASSERT_TRUE(draw());
  ASSERT_EQ(gpu->copies.size(), 1u);
  EXPECT_EQ(gpu->copies[0].region, whole);

  // A surface configured again holds nothing: the partial frame after it
  // copies the whole frame, the next one its part again.
  EXPECT_FALSE(partial_copy(gpu::SurfaceStatus::Outdated, true));
  gpu->clear_records();
  ASSERT_TRUE(draw());
  // The compositor still holds the previous frame, so the scene can stay partial; only the window
  // lost its picture. The size of the copy is therefore decided apart from the size of the scene's
  // scissor.
  ASSERT_TRUE(passes_named("scene pass").at(0).scissor.has_value()) << "still a partial frame";
  ASSERT_EQ(gpu->copies.size(), 1u);
  EXPECT_EQ(gpu->copies[0].region, whole);
  ASSERT_TRUE(partial_copy(gpu::SurfaceStatus::Ok, true));
  ASSERT_EQ(gpu->copies.size(), 1u);
  EXPECT_NE(gpu->copies[0].region, whole);
}

TEST_F(PresentTest, ARepaintShowsTheLastComposedImageAgain) {
  build(paragraphs(10));
  gpu->clear_records();
  // Without a composed image the call gives up before it acquires anything from the surface.
  EXPECT_FALSE(renderer->repaint_from_compositor()) << "nothing composed yet";
  EXPECT_TRUE(gpu->acquires.empty());
  frame();
  gpu->clear_records();
  EXPECT_TRUE(renderer->repaint_from_compositor());
  // A repaint costs one copy and a present. No pass runs, so it needs no tick either.
  EXPECT_TRUE(gpu->passes.empty());
  ASSERT_EQ(gpu->copies.size(), 1u);
  EXPECT_EQ(gpu->copies[0].source, "compositor target");
  EXPECT_EQ(gpu->presents, 1u);

  gpu->clear_records();
  gpu->acquire_results = {gpu::SurfaceStatus::Outdated};
  EXPECT_FALSE(renderer->repaint_from_compositor());
  EXPECT_EQ(gpu->presents, 0u);

  renderer->resize_targets(900, 600);
  // A resize replaces the compositor target, and showing it before the next frame would put an
  // undrawn image in the window.
  EXPECT_FALSE(renderer->repaint_from_compositor()) << "the new targets hold no frame";
}

// ---------------------------------------------------------------------------
// The selection layer

TEST_F(PresentTest, TheSelectionLayerShowsTheSelectionAndOutlinesEveryOtherMatch) {
  // Runs at two scales, since the smallest width, the corner radius and the outline's thickness
  // all grow with the scale while the rectangles come from the layout.
  for (const float s : {1.0f, 2.0f}) {
    SCOPED_TRACE(s);
    build("First line here.\n\nAfter the first line, the harbour and the harbour again.\n", 1280, 800, s);
    frame();
    const text_layout::TextLayout& layout = *renderer->current_layout();
    const float left = layout.column_left_x;
    const std::string text = editor->text().to_string();

    // From the end of a line: only its line feed is selected there, and it
    // still shows a block 20 × scale wide.
    const std::uint64_t feed = text.find('\n');
    editor->rich()->set_selection({feed, feed + 14, 0});
    ASSERT_TRUE(frame());
    const auto rects = text_layout::selection_rects(layout, feed, feed + 14);
    auto quads = layer_vertices(renderer->layer(Layer::Selection));
    ASSERT_EQ(quads.size(), rects.size() * 4);
    bool narrow_line = false;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      // Rectangles narrower than 20 px times the scale are widened to the right, 40 px at scale 2.
      // The flag makes sure that the selection really contains such a line, or the widening would
      // go unchecked.
      const float width = std::max(rects[i].width, 20 * s);
      if (rects[i].width < 20 * s) narrow_line = true;
      EXPECT_EQ(quads[4 * i].position[0], left + rects[i].x);
      EXPECT_EQ(quads[4 * i + 2].position[0], left + rects[i].x + width);
      const float radius = std::min(5 * s, rects[i].height / 2);
      // The colour channels of these quads carry shape, not colour: the corner radius as a share
      // of the width and of the height, then the outline's thickness as a share of the height,
      // with 0 for a filled quad. At scale 1, a quad 20 wide and 25 high has 5 / 20 = 0.25 and 5 /
      // 25 = 0.2.
      EXPECT_EQ(quads[4 * i].color, (std::array<float, 4>{radius / width, radius / rects[i].height, 0, 0}));
    }
    EXPECT_TRUE(narrow_line) << "the line feed's selection";

    // Find matches: the current one is the selection, the others outlines.
    const std::uint64_t first = text.find("harbour"), second = text.rfind("harbour");
    renderer->set_find_matches({{first, first + 7}, {second, second + 7}}, 1);
    editor->rich()->set_selection({second, second + 7, 0});
    ASSERT_TRUE(frame());
    quads = layer_vertices(renderer->layer(Layer::Selection));
    // The match with index 1 is the current one and gets no outline of its own, so two matches and
    // a selection make two quads. The selection comes first and the outline starts at vertex 4.
    ASSERT_EQ(quads.size(), 8u) << "the selection and one outline";
    const text_layout::SelectionRect outline = text_layout::selection_rects(layout, first, first + 7).at(0);
    EXPECT_EQ(quads[4].position[0], left + outline.x);
    EXPECT_EQ(quads[6].position[0], left + outline.x + outline.width) << "an outline keeps its real width";
    EXPECT_FLOAT_EQ(quads[4].color[2], 1.5f * s / outline.height);
    EXPECT_EQ(quads[0].color[2], 0.0f) << "the selection is filled";

    // An empty selection with matches keeps the outlines; without, nothing.
    editor->rich()->set_selection({3, 3, 0});
    ASSERT_TRUE(frame());
    // One quad, not two: the current match stays without an outline even though the selection has
    // moved away from it.
    EXPECT_EQ(renderer->layer(Layer::Selection).index_count, 6u);
    renderer->set_find_matches({}, std::nullopt);
    ASSERT_TRUE(frame());
    EXPECT_EQ(renderer->layer(Layer::Selection).index_count, 0u);
  }
}

TEST_F(PresentTest, AFrameThatRedrawsAnythingRedrawsTheFindOutlinesInView) {
  // They shimmer with the selection's gradient: a partial frame that left
  // one out would show it at an older phase than a full frame, and a seam
  // where the damage cut it.
  build(paragraphs(40));
  const std::string text = editor->text().to_string();
  const std::uint64_t in_view = text.find("harbour", 200);
  const std::uint64_t far_below = text.find("harbour", text.size() - 100);
  // Without a current match both are outlines, one inside the view and one near the end of the
  // document.
  renderer->set_find_matches({{in_view, in_view + 7}, {far_below, far_below + 7}}, std::nullopt);
  frame();
  renderer->set_inactive(true);
  // Until the effects have settled and nothing asks for frames.
  for (int i = 0; i < 400; ++i) {
    // Each round draws a frame, which uses up the pending damage, and then ticks once more without
    // drawing. What the pacer holds after that tick is therefore its own new request, and the loop
    // leaves it untouched for the checks below.
    frame(0.05s);
    clock.advance(0.05s);
    tick();
    if (!renderer->pacer().full_frame && renderer->pacer().rate == 0) break;
  }
  ASSERT_FALSE(renderer->pacer().full_frame);
  EXPECT_EQ(renderer->pacer().rate, 0u);
  EXPECT_TRUE(renderer->pacer().damage.empty()) << "left alone, the outlines ask for nothing";

  // Something small changes elsewhere: the outline in view goes with it.
  renderer->set_spelling_ranges(std::vector<ByteRange>{{2, 5}});
  // No time passes and nothing is drawn here, so the damage consists of what the misspelling
  // caused and what was added because of it.
  tick();
  const float left = renderer->current_layout()->column_left_x;
  // True when a single damage rectangle contains the whole match. The layout's x is relative to
  // the column, so the column's left edge is added; y is in document px on both sides.
  const auto covered = [&](std::uint64_t at) {
    const auto rect = text_layout::selection_rects(*renderer->current_layout(), at, at + 7).at(0);
    const auto& damage = renderer->pacer().damage;
    return std::any_of(damage.begin(), damage.end(), [&](const DamageRect& d) {
      return d.x <= left + rect.x && d.x + d.width >= left + rect.x + rect.width && d.y <= rect.y &&
             d.y + d.height >= rect.y + rect.height;
    });
  };
  ASSERT_FALSE(renderer->pacer().full_frame);
  EXPECT_TRUE(covered(in_view));
  const auto& damage = renderer->pacer().damage;
  const float bottom = renderer->scroll().offset() + 800;
  EXPECT_TRUE(std::all_of(damage.begin(), damage.end(), [&](const DamageRect& d) { return d.y < bottom; }))
      << "the outline far below the view is not drawn";
}

// ---------------------------------------------------------------------------
// Uniforms

TEST_F(PresentTest, SelectionStopsWrapAndAFlashBrightensThem) {
  const std::vector<std::array<float, 4>> seven = {{0.1f, 0.2f, 0.3f, 0.5f}, {0.2f, 0.3f, 0.4f, 0.5f},
                                                   {0.3f, 0.4f, 0.5f, 0.5f}, {0.4f, 0.5f, 0.6f, 0.5f},
                                                   {0.5f, 0.6f, 0.7f, 0.5f}, {0.6f, 0.7f, 0.8f, 0.5f},
                                                   {0.7f, 0.8f, 0.9f, 0.5f}};
  // Seven colours become eight stops, the first repeated at the end, so that the last colour runs
  // back into the first as the phase moves.
  const SelectionParams params = selection_params(seven, {}, 40, 600, 0.25f);
  EXPECT_EQ(params.num_stops, 8u);
  EXPECT_EQ(params.colors[7], seven[0]) << "the gradient wraps without a seam";
  EXPECT_EQ(params.colors[6], seven[6]);
  EXPECT_EQ(params.content_left, 40.0f);
  EXPECT_EQ(params.phase, 0.25f);

  struct Row {
    const char* colours;
    std::vector<std::array<float, 4>> stops;
    float elapsed;
    float factor;  // on every red, green and blue
  };
  // The flash multiplies all stops by one factor taken from the brightest channel among them. It
  // aims at 1.5, so a brightest value of 0.8 gives 1.875, but it stops at 3: for 0.3 the aim would
  // need 5. The extra part falls with the cube of the time left, so halfway through 0.25 s a
  // factor of 3 has become 1 + 2 * 0.5^3 = 1.25.
  const std::vector<Row> rows = {
      {"bright, at the start", {{0.8f, 0.4f, 0.2f, 0.6f}, {0.2f, 0.6f, 0.4f, 0.6f}}, 0, 1.5f / 0.8f},
      {"dark, at the start", {{0.3f, 0.2f, 0.1f, 0.6f}}, 0, 3},
      {"dark, halfway", {{0.3f, 0.2f, 0.1f, 0.6f}}, 0.125f, 1 + 2 * 0.125f},
      {"over", {{0.8f, 0.4f, 0.2f, 0.6f}}, 0.25f, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.colours);
    const SelectionParams flashed = selection_params(row.stops, {true, row.elapsed}, 0, 600, 0);
    for (std::size_t i = 0; i < row.stops.size(); ++i) {
      for (std::size_t c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(flashed.colors[i][c], row.stops[i][c] * row.factor);
      EXPECT_EQ(flashed.colors[i][3], row.stops[i][3]) << "alpha keeps";
    }
  }

  // The frame writes the theme's stops and the code fill's one colour.
  build(paragraphs(3));
  frame();
  const theme::Theme theme = *theme::current_theme();
  const auto written = read_uniform<SelectionParams>(*renderer->pipelines().selection_params);
  EXPECT_EQ(written.num_stops, theme.selection.size() + 1);
  EXPECT_EQ(written.colors[0], theme.selection[0]);
  EXPECT_EQ(written.content_left, renderer->current_layout()->column_left_x);
  const auto code = read_uniform<SelectionParams>(*renderer->pipelines().code_fill_params);
  // The code fill shares the selection's uniform layout and pipeline. With a single stop and a
  // phase of 0 it is a plain colour that does not move.
  EXPECT_EQ(code.num_stops, 1u);
  EXPECT_EQ(code.colors[0], theme.code_bg);
  EXPECT_EQ(code.phase, 0.0f);
}

TEST_F(PresentTest, ABreakLinePulsesTheBloomAsItForms) {
  struct Row {
    float d;  // since the pulse's start
    float pulse;
  };
  // The pulse rises to 0.6 in 0.12 s and sinks over the next 0.8 s, both along cubes. Halfway up
  // it is 0.6 * (1 - 0.5^3) = 0.525, halfway down 0.6 * 0.5^3 = 0.075. It starts when the ghost's
  // duration, 0.3 s in these rows, is over, so a negative d lies before it.
  const Row rows[] = {{-0.1f, 0},  {0, 0},        {0.06f, 0.6f * (1 - 0.125f)}, {0.12f, 0.6f},
                      {0.52f, 0.6f * 0.125f}, {0.92f, 0}, {2, 0}};
  for (const Row& row : rows) EXPECT_NEAR(dissolve_pulse(true, 0.3f, 0.3f + row.d), row.pulse, 1e-5f) << row.d;
  EXPECT_EQ(dissolve_pulse(false, 0, 0.12f), 0.0f);

  build("The end of a scene.\n\n* * *\n\nThe next one begins.\n");
  frame();
  renderer->set_pending_break({renderer->marker_quads().front().key, 0});
  renderer->relayout_on_render_thread(ui_layout, editor::EditHint::none(), 0);
  frame(0.05s);
  frame(0.05s);
  const fx::animation::BreakTransition& dissolve = renderer->break_transition();
  ASSERT_NE(dissolve.active, 0);
  const auto tonemap = read_uniform<TonemapParams>(*renderer->pipelines().post->tonemap_params);
  EXPECT_EQ(tonemap.shoulder, TONEMAP_SHOULDER);
  // The bloom sent to the tone mapping is a sum: the pulse, the effects' share and the theme's
  // base value.
  EXPECT_NEAR(tonemap.bloom_intensity,
              dissolve_pulse(true, dissolve.ghost_duration, dissolve.elapsed) + renderer->intensities().bloom +
                  theme::current_theme()->bloom_intensity,
              1e-5f);
  // Makes sure the frame was caught near the height of the pulse; with a pulse close to zero the
  // sum above would hold even if it were left out.
  EXPECT_GT(dissolve_pulse(true, dissolve.ghost_duration, dissolve.elapsed), 0.3f);
}

// ---------------------------------------------------------------------------
// Trails

TEST_F(PresentTest, TrailDotsFollowTheCaretsPathAndLiveBriefly) {
  // The three values are the dots' colour, their greatest opacity and the scale, as the checks on
  // size and alpha below show.
  const TrailDots dots{{1, 2, 3}, 0.12f, 2};
  CaretTrail trail;
  trail.active = true;
  trail.start = {0, 0};
  trail.control = {100, -50};
  trail.end = {200, 0};
  trail.start_height = 20;
  trail.end_height = 40;
  trail.length = 240;
  trail.samples = 10;
  trail.elapsed = 0.05f;  // dots with t ≤ 0.5 have appeared, none yet gone
  QuadVertices vertices;
  QuadIndices indices;
  push_caret_trail_dots(trail, dots, vertices, indices);
  // Ten samples sit at t = 0.05, 0.15 and so on, and the trail passes them in 0.1 s. After 0.05 s
  // the dots up to t = 0.45 are out, five in all, and none has reached the end of its 0.15 s.
  ASSERT_EQ(vertices.size(), 5u * 4);
  // The first dot: t = 0.05, 0.045 s old (its peak is at 0.03 s).
  const float size = 2 * (0.5f * 10 + 4);
  const Point centre = quadratic_bezier(trail.start, trail.control, trail.end, 0.05f);
  const float half_height = std::max(size, 0.5f * (20 + 0.05f * 20));
  EXPECT_FLOAT_EQ(vertices[0].position[0], centre.x - size);
  EXPECT_FLOAT_EQ(vertices[2].position[1], centre.y + half_height);
  const float a = 0.045f / 0.15f;
  // A dot reaches its peak at a fifth of its life and then fades with a square. Here a is 0.3, so
  // (0.3 - 0.2) / 0.8 = 0.125 and the alpha is (1 - 0.015625) * 0.12 = 0.118.
  EXPECT_NEAR(vertices[0].color[3], (1 - ((a - 0.2f) / 0.8f) * ((a - 0.2f) / 0.8f)) * 0.12f, 1e-6f);
  EXPECT_EQ(vertices[0].color[1], 2.0f);
  EXPECT_EQ(vertices[0].uv, (std::array<float, 2>{0, 0}));
  EXPECT_EQ(vertices[2].uv, (std::array<float, 2>{1, 1}));

  JumpTrail jump;
  jump.active = true;
  jump.leave = {300, 400};
  jump.control_out = {250, 700};
  jump.exit = {300, 1000 + 400};
  jump.length_out = 1000;
  jump.entry = {500, -90};
  jump.control_in = {450, 0};
  jump.arrive = {500, 200};
  jump.length_in = 90;
  jump.caret_height = 24;
  struct Row {
    float elapsed;
    std::size_t dots;
  };
  // Out: 100 dots over 0.35 s, each shown for 0.16 s; in: 12 over 0.4 s.
  const Row rows[] = {{0.2f, 46}, {0.35f + 0.2f, 5}, {0.35f + 0.4f + 0.3f, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.elapsed);
    jump.elapsed = row.elapsed;
    vertices.clear();
    indices.clear();
    push_jump_trail_dots(jump, 1000, dots, vertices, indices);
    EXPECT_EQ(vertices.size(), row.dots * 4);
  }
  jump.elapsed = 0.2f;
  vertices.clear();
  indices.clear();
  push_jump_trail_dots(jump, 1000, dots, vertices, indices);
  // Dot 11 on the way out: eased in, in the view, moved to the document.
  const float t = 11.5f / 100;
  const JumpSegment out = current_jump_segment(jump);
  // Dot 11 is the oldest one still shown and so the first pushed. Its t passes through the
  // segment's easing before the curve is evaluated, so the dots lie where the caret really was at
  // that time.
  const Point p = quadratic_bezier(jump.leave, jump.control_out, jump.exit, ease_jump(out, t));
  const float s = 2 * (1.0f * 10 + 4);
  EXPECT_FLOAT_EQ(vertices[0].position[0], p.x - s);
  // The jump's points are in view px, while the vertices are in document px, so the scroll of 1000
  // is added to y and not to x.
  EXPECT_FLOAT_EQ(vertices[0].position[1], p.y + 1000 - s);

  // The frame draws the caret on its jump and the dots in the glow layer.
  build(paragraphs(40));
  frame();
  const float offset = renderer->scroll().offset();
  tick();
  // Put in after the tick, which would move the trail on, so the frame shows the jump at exactly
  // 0.2 s with the 46 dots counted above.
  renderer->caret().jump_trail = jump;
  ASSERT_TRUE(draw());
  const Point at = jump_caret_centre(jump);
  const auto bar = layer_vertices(renderer->layer(Layer::Cursor));
  const CaretVisual& visual = renderer->caret().visual;
  EXPECT_FLOAT_EQ(bar[0].position[0], at.x - 1);
  // The jump gives the caret's centre, whereas the bar is drawn from its top left: half of its 2
  // px width and half its height are taken off, and the scroll offset is added.
  EXPECT_FLOAT_EQ(bar[0].position[1], at.y + offset - visual.height / 2);
  EXPECT_EQ(renderer->layer(Layer::Glow).index_count, (1 + 46) * 6u) << "the caret's glow and the dots";
}

}  // namespace
}  // namespace tessary::rendering
