// Frames on Mesa's software rasteriser (surfaceless): every partial frame
// leaves the compositor image a full frame of the same state would leave,
// within one step of eight bits per channel, through scripted scenes in a
// dark theme whose text and afterglow bloom: typing, a caret blink, a
// selection growing, find outlines, a spelling underline under a whole
// line, the scrollbar fading in and a break line's burst. The window's
// image, which keeps the last frame and gets only what a partial frame
// rewrote, shows the compositor's image exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "platform/gpu/forwarding_device.h"
#include "core/clock.h"
#include "corpus/corpus.h"
#include "editor/rich/dispatch.h"
#include "editor/target.h"
#include "markdown/from_markdown.h"
#include "platform/linux/gl_device.h"
#include "rendering/renderer.h"
#include "support/gpu_reference.h"
#include "support/test_requirements.h"
#include "text_layout/engine/layout_engine.h"
#include "text_layout/query.h"
#include "theme/theme.h"

namespace tessary::rendering {
namespace {

using namespace std::chrono_literals;
using Seconds = std::chrono::duration<double>;

constexpr std::uint32_t WIDTH = 640, HEIGHT = 400;

// A dark theme whose text (about 0.8) is above the bloom threshold, so that
// every glyph feeds the bloom chain.
theme::Theme blooming_dark_theme() {
  for (theme::ThemeFile file : theme::builtin_theme_files()) {
    if (file.name != "Catppuccin Mocha") continue;
    file.colors.bloom_threshold = 0.5f;
    file.colors.bloom_intensity = 0.8f;
    return *theme::theme_from_file(file);
  }
  std::abort();
}

class PresentGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto device = gpu::bring_up_device(std::nullopt);
    TESSARY_REQUIRE_OR_SKIP(device.has_value(),
                            "no headless OpenGL 3.3 through EGL: " + (device ? std::string() : device.error().message));
    theme::set_current_theme(blooming_dark_theme());
    RendererBringUp bring_up = bring_up_renderer(std::move(*device));
    configure_surface(bring_up.context, WIDTH, HEIGHT);
    const std::string markdown = "Opening line of the chapter.\n\n* * *\n\n" + corpus::generate_document_of_size(6000);
    editor = std::make_unique<editor::Editor>(
        editor::WysiwygEditor(document::Document::from_parsed(markdown::from_markdown(markdown)), clock));
    styles = editor->style_snapshot();
    const Rope text = editor->text();
    renderer = Renderer::create(std::move(bring_up), FirstDocument{text, *styles, nullptr}, 1.0f, clock);
    ASSERT_TRUE(renderer->hdr().has_value());
  }

  void TearDown() override {
    renderer.reset();
    theme::set_current_theme(*theme::builtin_theme_named("Verdant"));
  }

  void tick() {
    const editor::Selection selection = editor->selection();
    renderer->tick(selection.anchor, selection.head, static_cast<std::uint8_t>(selection.affinity));
  }

  bool present() {
    const editor::Selection selection = editor->selection();
    return renderer->present(selection.anchor, selection.head);
  }

  std::vector<std::byte> composed() {
    auto bytes = renderer->device().read_texture(renderer->hdr()->compositor.view());
    EXPECT_TRUE(bytes.has_value());
    return bytes ? *bytes : std::vector<std::byte>{};
  }

  // One pass of the loop `after` the last: the tick and, when it asks for
  // one, a frame. A partial frame is held to a full frame of the same state.
  void pass(Seconds after) {
    clock.advance(std::chrono::duration_cast<SteadyInstant::duration>(after));
    tick();
    const FramePacer& pacer = renderer->pacer();
    if (!pacer.full_frame && pacer.damage.empty()) return;
    const bool partial = !pacer.full_frame;
    const std::vector<DamageRect> damage = pacer.damage;
    ASSERT_TRUE(present());
    if (!partial || settling) return;
    ++partial_frames;
    const std::vector<std::byte> drawn = composed();
    // The window's image, which keeps the last frame, got only what the
    // tone mapping rewrote: it shows the compositor's image exactly.
    const gpu::SurfaceFrame shown = renderer->device().acquire();
    ASSERT_EQ(shown.status, gpu::SurfaceStatus::Ok);
    const auto window = renderer->device().read_texture(*shown.image);
    ASSERT_TRUE(window.has_value());
    ASSERT_EQ(window->size(), drawn.size());
    EXPECT_EQ(std::mismatch(window->begin(), window->end(), drawn.begin()).first - window->begin(),
              static_cast<std::ptrdiff_t>(drawn.size()))
        << "the window differs from the compositor after a partial frame";
    renderer->pacer().request_full_frame();
    ASSERT_TRUE(present());
    const std::vector<std::byte> whole = composed();
    ASSERT_EQ(drawn.size(), whole.size());
    int worst = 0;
    std::size_t at = 0;
    std::size_t x0 = WIDTH, y0 = HEIGHT, x1 = 0, y1 = 0, count = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      const int d = std::abs(static_cast<int>(drawn[i]) - static_cast<int>(whole[i]));
      if (d > worst) worst = d, at = i;
      if (d > 1) {
        ++count;
        x0 = std::min(x0, i / 4 % WIDTH), x1 = std::max(x1, i / 4 % WIDTH);
        y0 = std::min(y0, i / 4 / WIDTH), y1 = std::max(y1, i / 4 / WIDTH);
      }
    }
    if (count) {
      std::string rects;
      for (const auto& r : damage) rects += fmt::format(" ({} {} {} {})", r.x, r.y - renderer->scroll().offset(), r.width, r.height);
      ADD_FAILURE() << count << " px in [" << x0 << "," << y0 << "]-[" << x1 << "," << y1 << "] damage:" << rects;
    }
    EXPECT_LE(worst, 1) << "a partial frame differs from the full one at (" << at / 4 % WIDTH << ", "
                        << at / 4 / WIDTH << ") channel " << at % 4 << " by " << worst << "/255";
  }

  void run(Seconds total, Seconds step = 1.0s / 60) {
    for (Seconds t{0}; t < total && !HasFatalFailure(); t += step) pass(step);
  }

  // The shell's road after an edit, with the UI thread's layout.
  void type_at(std::uint64_t at, char32_t c) {
    editor->rich()->set_selection({at, at, 0});
    editor->rich()->take_edit_hint();
    editor->rich()->type_char(c);
    const editor::EditHint hint = editor->rich()->take_edit_hint();
    styles = editor->style_snapshot();
    auto layout = text_layout::layout_document(ui_engine, editor->text(), *styles, static_cast<float>(WIDTH), 1.0f,
                                               ui_fonts, text_layout::text_metrics_for_size(0), hint);
    renderer->record_edit(hint);
    renderer->relayout_on_render_thread(layout, renderer->take_pending_edit(), editor->selection().head);
  }

  // A visual line in the middle of the view.
  const text_layout::LayoutLine& middle_line() {
    const text_layout::TextLayout& layout = *renderer->current_layout();
    const float middle = renderer->scroll().offset() + HEIGHT / 2.0f;
    for (const auto& line : layout.lines)
      if (line.top + line.height > middle) return line;
    return layout.lines.back();
  }

  // Effects at their strength while the writer is in flow, settled.
  void into_flow() {
    neuro::NeuroStats stats;
    stats.heat = 1;
    stats.flow_ratio = 1;
    stats.momentum = 1;
    stats.cpm = 400;
    stats.calibrated = true;
    renderer->set_neuro_stats(stats);
    // The tick redraws everything only for a change of more than 0.002 in
    // an effect; a frame drawn while they still creep would mix values the
    // whole frame never had together. Settled, they no longer move.
    const auto values = [](const techniques::TechniqueIntensities& t) {
      return std::array<float, 14>{t.vignette_color[0], t.vignette_color[1], t.vignette_color[2],
                                   t.vignette_color[3], t.warmth, t.grain, t.afterglow_color[0],
                                   t.afterglow_color[1], t.afterglow_color[2], t.afterglow, t.cursor_glow,
                                   t.cursor_pulse, t.bloom, t.vignette};
    };
    settling = true;
    for (int i = 0; i < 3000 && !HasFatalFailure(); ++i) {
      const auto before = values(renderer->intensities());
      pass(0.1s);
      const auto after = values(renderer->intensities());
      float moved = 0;
      for (std::size_t v = 0; v < before.size(); ++v) moved = std::max(moved, std::fabs(after[v] - before[v]));
      if (moved < 1e-6f) {
        settling = false;
        return;
      }
    }
    ADD_FAILURE() << "the effects never settled";
  }

  FakeClock clock;
  std::unique_ptr<editor::Editor> editor;
  std::unique_ptr<editor::StyleSnapshot> styles;
  text_layout::FontFaces ui_fonts;
  text_layout::LayoutEngine ui_engine = text_layout::load_shaping_font();
  std::unique_ptr<Renderer> renderer;
  int partial_frames = 0;
  // Frames are drawn but not compared while the effects settle.
  bool settling = false;
};

TEST_F(PresentGlTest, PartialFramesEqualFullFramesThroughScriptedScenes) {
  pass(1.0s / 60);
  into_flow();

  {
    SCOPED_TRACE("typing with its afterglow");
    partial_frames = 0;
    const text_layout::LayoutLine& line = middle_line();
    std::uint64_t at = line.start + 6;
    for (char32_t c : std::u32string(U"quietly")) {
      type_at(at++, c);
      run(0.12s);
    }
    run(1.5s);
    EXPECT_GT(partial_frames, 20);
  }
  {
    SCOPED_TRACE("a caret blink cycle");
    partial_frames = 0;
    run(1.6s);
    EXPECT_GT(partial_frames, 5);
  }
  {
    SCOPED_TRACE("a selection growing");
    partial_frames = 0;
    const std::uint64_t start = middle_line().start;
    for (std::uint64_t head = start + 1; head < start + 40; head += 4) {
      editor->rich()->set_selection({start, head, 0});
      run(0.05s);
    }
    run(0.5s);
    EXPECT_GT(partial_frames, 5);
  }
  {
    SCOPED_TRACE("find outlines");
    partial_frames = 0;
    const std::string text = editor->text().to_string();
    std::vector<ByteRange> matches;
    for (std::size_t at = text.find(" the "); at != std::string::npos && matches.size() < 60;
         at = text.find(" the ", at + 1))
      matches.push_back({at + 1, at + 4});
    ASSERT_GT(matches.size(), 5u);
    renderer->set_find_matches(matches, 2);
    editor->rich()->set_selection({matches[2].first, matches[2].second, 0});
    run(0.6s);
    renderer->set_find_matches({}, std::nullopt);
    editor->rich()->set_selection({matches[2].first, matches[2].first, 0});
    run(0.3s);
    EXPECT_GT(partial_frames, 5);
  }
  {
    SCOPED_TRACE("a spelling underline under a whole line");
    partial_frames = 0;
    const text_layout::LayoutLine& line = middle_line();
    renderer->set_spelling_ranges(std::vector<ByteRange>{{line.start, line.content_end()}});
    run(0.2s);
    EXPECT_GT(partial_frames, 0);
  }
  {
    SCOPED_TRACE("the scrollbar fading in");
    partial_frames = 0;
    renderer->set_scrollbar_hovered(true);
    run(0.4s);
    renderer->set_scrollbar_hovered(false);
    EXPECT_GT(partial_frames, 3);
  }
  {
    SCOPED_TRACE("a break line's burst");
    partial_frames = 0;
    ASSERT_FALSE(renderer->marker_quads().empty());
    renderer->set_pending_break({renderer->marker_quads().front().key, 0});
    auto layout = renderer->document_layout();
    renderer->relayout_on_render_thread(layout, editor::EditHint::none(), editor->selection().head);
    ASSERT_NE(renderer->break_transition().active, 0);
    run(1.6s);
    EXPECT_GT(partial_frames, 5) << "the particles outlive the transition";
  }
  EXPECT_EQ(gpu::take_gl_error(), 0u);
}

// ---------------------------------------------------------------------------
// One whole frame against the CPU references

namespace ref = testing::reference;

// Forwards everything to the GL device and keeps the last bytes written to
// each buffer, so a test can compose the frame from what was uploaded.
class KeepingDevice final : public gpu::ForwardingDevice {
 public:
  explicit KeepingDevice(std::unique_ptr<gpu::Device> inner) : ForwardingDevice(std::move(inner)) {}
  std::map<const gpu::Buffer*, std::vector<std::byte>> buffers;

  template <class T>
  T record(const gpu::Buffer& buffer) const {
    T value{};
    const std::vector<std::byte>& bytes = buffers.at(&buffer);
    std::memcpy(&value, bytes.data(), std::min(sizeof(T), bytes.size()));
    return value;
  }

  void write_buffer(const gpu::Buffer& b, std::uint64_t offset, std::span<const std::byte> data) override {
    std::vector<std::byte>& kept = buffers[&b];
    kept.resize(std::max<std::size_t>(kept.size(), offset + data.size()));
    std::copy(data.begin(), data.end(), kept.begin() + static_cast<std::ptrdiff_t>(offset));
    inner().write_buffer(b, offset, data);
  }
};

// The change of g over one pixel as the GPU takes it: per 2 × 2 block.
float block_fwidth(const std::function<float(ref::Vec2)>& g, std::uint32_t x, std::uint32_t y) {
  const float x0 = static_cast<float>(x & ~1u) + 0.5f, y0 = static_cast<float>(y & ~1u) + 0.5f;
  const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
  return std::fabs(g({x0 + 1, py}) - g({x0, py})) + std::fabs(g({px, y0 + 1}) - g({px, y0}));
}

TEST(PresentGlFrameTest, AWholeFrameEqualsItsCompositionFromTheReferences) {
  constexpr std::uint32_t W = 320, H = 200;
  constexpr auto HDR = gpu::TextureFormat::Rgba16Float;
  auto device = gpu::bring_up_device(std::nullopt);
  TESSARY_REQUIRE_OR_SKIP(device.has_value(),
                          "no headless OpenGL 3.3 through EGL: " + (device ? std::string() : device.error().message));
  auto keeping = std::make_unique<KeepingDevice>(std::move(*device));
  KeepingDevice& kept = *keeping;
  RendererBringUp bring_up = bring_up_renderer(std::move(keeping));
  configure_surface(bring_up.context, W, H);
  FakeClock clock;
  editor::Editor editor(editor::WysiwygEditor(
      document::Document::from_parsed(markdown::from_markdown("The harbour lay quiet.\n")), clock));
  auto styles = editor.style_snapshot();
  const Rope text = editor.text();
  auto renderer = Renderer::create(std::move(bring_up), FirstDocument{text, *styles, nullptr}, 1.0f, clock);
  ASSERT_TRUE(renderer->hdr().has_value());
  // Effects up (grain, vignette, glow, bloom), a selection and the caret
  // at its end, glowing after a while without typing.
  neuro::NeuroStats stats;
  stats.heat = 1;
  stats.flow_ratio = 1;
  stats.momentum = 1;
  stats.cpm = 400;
  stats.calibrated = true;
  renderer->set_neuro_stats(stats);
  const std::uint64_t anchor = 4, head = 11;
  for (int i = 0; i < 40; ++i) {
    clock.advance(0.05s);
    renderer->tick(anchor, head, 0);
  }
  // The caret's blink starts again: it shows.
  renderer->set_inactive(true);
  renderer->set_inactive(false);
  renderer->tick(anchor, head, 0);
  ASSERT_EQ(renderer->caret().visual.alpha, 1.0f);
  renderer->pacer().request_full_frame();
  ASSERT_TRUE(renderer->present(anchor, head));
  const RendererPipelines& p = renderer->pipelines();
  const auto paper = kept.record<PaperParams>(*p.paper_params);
  const auto light = kept.record<LightParams>(*p.light_params);
  const auto selection = kept.record<SelectionParams>(*p.selection_params);
  const auto tonemap = kept.record<TonemapParams>(*p.post->tonemap_params);
  const auto bloom = kept.record<BloomParams>(*p.post->bloom_params);
  EXPECT_GT(paper.vignette_strength, 0.0f);
  EXPECT_GT(paper.intensity, 0.0f);
  auto atlas_bytes = renderer->device().read_texture(renderer->text().atlas.texture());
  ASSERT_TRUE(atlas_bytes.has_value());
  const std::uint32_t edge = renderer->text().atlas.edge();
  const ref::Image atlas = ref::decode(*atlas_bytes, edge, edge, gpu::TextureFormat::R8Unorm);

  ref::Image hdr(W, H);
  for (std::uint32_t y = 0; y < H; ++y)
    for (std::uint32_t x = 0; x < W; ++x)
      hdr.at(x, y) = ref::round_to_format(
          ref::blend(ref::paper({float(x) + 0.5f, float(y) + 0.5f}, paper), {0, 0, 0, 1}, p.paper->desc().blend), HDR);
  // Each layer's quads as uploaded, through its program and blend state
  // (the view is not scrolled: document px are window px).
  const auto compose = [&](Layer which, const gpu::Pipeline& pipeline) {
    const QuadLayer& layer = renderer->layer(which);
    if (layer.index_count == 0) return;
    const std::vector<std::byte>& bytes = kept.buffers.at(layer.vertices.get());
    for (std::size_t q = 0; q < layer.index_count / 6; ++q) {
      fx::GlyphVertex v[4];
      std::memcpy(v, bytes.data() + q * sizeof v, sizeof v);
      const float x0 = v[0].position[0], y0 = v[0].position[1], x1 = v[2].position[0], y1 = v[2].position[1];
      const auto uv_at = [&](ref::Vec2 f) {
        return ref::Vec2{v[0].uv[0] + (v[2].uv[0] - v[0].uv[0]) * (f[0] - x0) / (x1 - x0),
                         v[0].uv[1] + (v[2].uv[1] - v[0].uv[1]) * (f[1] - y0) / (y1 - y0)};
      };
      const ref::Vec4 colour = v[0].color;
      for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 0; x < W; ++x) {
          const ref::Vec2 f{float(x) + 0.5f, float(y) + 0.5f};
          if (f[0] < x0 || f[0] >= x1 || f[1] < y0 || f[1] >= y1) continue;
          const ref::Vec2 uv = uv_at(f);
          ref::Vec4 source{};
          switch (pipeline.desc().program) {
            case gpu::Program::Solid: source = ref::solid(colour); break;
            case gpu::Program::Glow: source = ref::glow(uv, colour); break;
            case gpu::Program::Text: source = ref::text(atlas, uv, colour, f, light); break;
            case gpu::Program::Selection: {
              const auto corner = [&](ref::Vec2 at) {
                const ref::Vec2 u = uv_at(at);
                const float cu = std::clamp(1 - std::min(u[0], 1 - u[0]) / colour[0], 0.0f, 1.0f);
                const float cv = std::clamp(1 - std::min(u[1], 1 - u[1]) / colour[1], 0.0f, 1.0f);
                return std::hypot(cu, cv);
              };
              source = ref::selection(uv, colour, f, selection, block_fwidth(corner, x, y));
              break;
            }
            default: FAIL() << "no reference composed for this layer";
          }
          hdr.at(x, y) = ref::round_to_format(ref::blend(source, hdr.at(x, y), pipeline.desc().blend), HDR);
        }
    }
  };
  compose(Layer::Selection, *p.selection);
  compose(Layer::Glyph, *p.text);
  compose(Layer::Glow, *p.glow);
  compose(Layer::Cursor, *p.solid);
  for (Layer drawn : {Layer::BlockDecoration, Layer::CodeFill, Layer::BulletMarker, Layer::Highlight,
                      Layer::SceneBreakDinkus, Layer::Strikethrough, Layer::SpellUnderline, Layer::ParticleAlpha,
                      Layer::Particle, Layer::DebugOverlay, Layer::Scrollbar})
    EXPECT_EQ(renderer->layer(drawn).index_count, 0u) << "a layer this composition leaves out";

  const HdrTargets& targets = *renderer->hdr();
  const ref::Image bloomed =
      ref::bloom_chain(hdr, bloom.threshold, static_cast<std::uint32_t>(targets.down.size()), targets.bloom_format);
  ref::Image expected = ref::tonemap_image(hdr, bloomed, tonemap);
  for (ref::Vec4& texel : expected.texels) texel = ref::round_to_format(texel, gpu::TextureFormat::Rgba8Unorm);
  auto composed = renderer->device().read_texture(targets.compositor.view());
  ASSERT_TRUE(composed.has_value());
  const ref::Image actual = ref::decode(*composed, W, H, targets.compositor.view().format());
  float worst = 0;
  std::uint32_t wx = 0, wy = 0;
  for (std::uint32_t y = 0; y < H; ++y)
    for (std::uint32_t x = 0; x < W; ++x)
      for (std::size_t c = 0; c < 3; ++c)
        if (const float d = std::fabs(actual.at(x, y)[c] - expected.at(x, y)[c]); d > worst) worst = d, wx = x, wy = y;
  EXPECT_LE(worst, 2.0f / 255 + 1e-6f) << "worst at (" << wx << ", " << wy << ")";

  // The caret on the first line shows in the top half of the image, where
  // the layout puts it (not turned upside down on the way to the window).
  const CaretVisual& caret = renderer->caret().visual;
  ASSERT_LT(caret.y, H / 2.0f);
  const auto cx = static_cast<std::uint32_t>(caret.x + 1), cy = static_cast<std::uint32_t>(caret.y + caret.height / 2);
  const auto cursor = theme::current_theme()->cursor;
  const ref::Vec4 at_caret = actual.at(cx, cy), beside = actual.at(cx + 12, cy + 20);
  float towards = 0;
  for (std::size_t c = 0; c < 3; ++c)
    towards += std::fabs(at_caret[c] - cursor[c]) - std::fabs(beside[c] - cursor[c]);
  EXPECT_LT(towards, -0.1f) << "the caret's column is nearer the cursor colour than the paper beside it";
  EXPECT_EQ(gpu::take_gl_error(), 0u);
}

}  // namespace
}  // namespace tessary::rendering
