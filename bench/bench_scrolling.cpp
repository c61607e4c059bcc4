// The render thread's scrolling work on a GPU that only keeps the bytes
// uploaded to it (CPU only), with the corpus at 1280 × 800 and scale 1: a new
// band laid out and uploaded as the view leaves the old one, mid-document;
// and the caret, scrollbar and pacer steps of a frame tick while nothing
// moves.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "core/clock.h"
#include "corpus/bytes_only_gpu.h"
#include "corpus/corpus.h"
#include "editor/target.h"
#include "markdown/from_markdown.h"
#include "rendering/renderer.h"
#include "text_layout/query.h"

namespace {

using namespace tessary;

constexpr std::uint32_t kWidth = 1280, kHeight = 800;

FakeClock& bench_clock() {
  static FakeClock clock;
  return clock;
}

struct Fixture {
    std::unique_ptr<rendering::Renderer> renderer;

  Fixture() {
    static editor::Editor editor(editor::WysiwygEditor(
        document::Document::from_parsed(markdown::from_markdown(corpus::generate_novel())), bench_clock()));
    auto fake = std::make_unique<bench::BytesOnlyGpu>();
    auto styles = editor.style_snapshot();
    Rope text = editor.text();
    rendering::GpuContext context = rendering::make_gpu_context(std::move(fake), kWidth, kHeight);
    rendering::RendererPipelines pipelines = rendering::create_renderer_pipelines(context);
    renderer = rendering::Renderer::create(std::move(context), std::move(pipelines),
                                           rendering::FirstDocument{text, *styles, nullptr}, 1.0f, bench_clock());
  }
};

// Two places mid-document, three viewports apart: each scroll leaves the
// band the last one laid out, so every call lays out and uploads a band.
void BM_ScrollRebuildBand(benchmark::State& state) {
  Fixture f;
  rendering::Renderer& r = *f.renderer;
  const float middle = r.scroll().max_offset() / 2;
  bool down = true;  // the warm-up left the view at the lower place
  // Every glyph of both bands in the atlas first, as a writer scrolling
  // back and forth would have them.
  for (int i = 0; i < 2; ++i) {
    r.scroll_to_offset(middle + (i ? 3.0f * kHeight : 0.0f));
    r.scroll_rebuild();
  }
  std::int64_t rebuilt = 0;
  for (auto _ : state) {
    state.PauseTiming();
    down = !down;
    r.scroll_to_offset(middle + (down ? 3.0f * kHeight : 0.0f));
    state.ResumeTiming();
    rebuilt += r.scroll_rebuild() ? 1 : 0;
  }
  if (rebuilt != state.iterations()) state.SkipWithError("a scroll did not lay out a new band");
  state.counters["glyphs"] = static_cast<double>(r.current_layout()->glyphs.size());
}
BENCHMARK(BM_ScrollRebuildBand)->Unit(benchmark::kMicrosecond);

// The peer: only the band build scroll_rebuild starts with (layout and
// atlas), at the same two places.
void BM_BandBuildAlone(benchmark::State& state) {
  Fixture f;
  rendering::Renderer& r = *f.renderer;
  const float middle = r.scroll().max_offset() / 2;
  bool down = false;
  for (auto _ : state) {
    down = !down;
    auto band = rendering::layout_band_for_render(r.text(), *r.document_layout(),
                                                  {middle + (down ? 3.0f * kHeight : 0.0f), float(kHeight)});
    benchmark::DoNotOptimize(band.text_quads.data());
  }
}
BENCHMARK(BM_BandBuildAlone)->Unit(benchmark::kMicrosecond);

// The steps of a tick built for the caret, the scrollbar and the pacer, with
// the caret at rest in its blink's hold, the scrollbar hidden and no damage.
void BM_IdleCaretAndScrollbarSteps(benchmark::State& state) {
  Fixture f;
  rendering::Renderer& r = *f.renderer;
  rendering::CaretState& caret = r.caret();
  FakeClock& clock = bench_clock();
  rendering::restart_caret_blink(caret, clock.steady_now());
  const auto position = text_layout::caret_position(*r.current_layout(), 0, 1);
  rendering::set_caret_target(caret, position.x, position.y, position.height, r.current_layout()->column_left_x, false,
                              false, {0, static_cast<float>(kHeight)});
  clock.advance(std::chrono::milliseconds(800));  // past the glow ramp
  const float dt = 1.0f / 60;
  auto step = [&] {
    rendering::FramePacer& pacer = r.pacer();
    pacer.rate = 0;
    auto motion = pacer.motion_scope();
    const auto now = clock.steady_now();
    const auto at = text_layout::caret_position(*r.current_layout(), 0, 1);
    rendering::set_caret_target(caret, at.x, at.y, at.height, r.current_layout()->column_left_x, r.take_caret_snapped(),
                                false, {r.scroll().offset(), static_cast<float>(kHeight)});
    rendering::step_caret_trails(caret, dt);
    r.advance_scrollbar_fade(dt);
    rendering::step_caret_motion(caret, dt, false);
    rendering::step_caret_blink(caret, now, dt, false);
    rendering::damage_caret(caret, pacer, 0);
    rendering::damage_caret_trail(caret, pacer);
    pacer.raise_rate(rendering::caret_rate(caret, now, false));
    rendering::record_caret_visual(caret);
  };
  // The clock stands still: the blink fades out once and then holds.
  for (int i = 0; i < 30; ++i) step();
  r.pacer().frame_presented();
  for (auto _ : state) {
    step();
    benchmark::DoNotOptimize(r.pacer().rate);
  }
  if (r.pacer().rate != 0 || !r.pacer().damage.empty()) state.SkipWithError("something moved");
}
BENCHMARK(BM_IdleCaretAndScrollbarSteps);

}  // namespace

BENCHMARK_MAIN();
