// Frames on Mesa's software rasteriser (surfaceless): every partial frame
// leaves the compositor image a full frame of the same state would leave,
// within one step of eight bits per channel, through scripted scenes in a
// dark theme whose text and afterglow bloom: typing, a caret blink, a
// selection growing, find outlines, a spelling underline under a whole
// line, the scrollbar fading in and a break line's burst.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "core/clock.h"
#include "corpus/corpus.h"
#include "editor/rich/dispatch.h"
#include "editor/target.h"
#include "markdown/from_markdown.h"
#include "platform/linux/gl_device.h"
#include "rendering/renderer.h"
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

}  // namespace
}  // namespace tessary::rendering
