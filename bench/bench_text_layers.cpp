// The render thread's CPU work between a document change and its frame, on a
// GPU that only keeps the bytes uploaded to it (no drawing, no driver): one
// typed character in the middle of the corpus at 1280 × 800 (band, quads,
// glyph animation planning, decorations, underlines and damage), the glyph
// layer rebuilt over seven viewports while typed glyphs animate, and the
// frame tick while they animate (also with a novel's misspellings underlined)
// and with nothing moving.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "core/clock.h"
#include "corpus/bytes_only_gpu.h"
#include "corpus/corpus.h"
#include "editor/target.h"
#include "fx/animation/animation_set.h"
#include "markdown/from_markdown.h"
#include "rendering/renderer.h"
#include "text_layout/engine/layout_engine.h"

namespace {

using namespace tessary;

constexpr std::uint32_t kWidth = 1280, kHeight = 800;

FakeClock& bench_clock() {
  static FakeClock clock;
  return clock;
}

// The corpus, the UI thread's engine and a renderer showing the middle of
// the document, with the caret in the view.
struct Typing {
  editor::Editor editor{editor::WysiwygEditor(
      document::Document::from_parsed(markdown::from_markdown(corpus::generate_novel())), bench_clock())};
  text_layout::FontFaces fonts;
  text_layout::LayoutEngine engine = text_layout::load_shaping_font();
  text_layout::TextMetrics metrics = text_layout::text_metrics_for_size(0);
  text_layout::SharedDocumentLayout layout;
  std::unique_ptr<rendering::Renderer> renderer;
  std::uint64_t caret = 0;

  Typing() {
    auto styles = editor.style_snapshot();
    layout = text_layout::layout_document(engine, editor.text(), *styles, kWidth, 1, fonts, metrics,
                                          editor::EditHint::none());
    auto context = rendering::make_gpu_context(std::make_unique<bench::BytesOnlyGpu>(), kWidth, kHeight);
    auto pipelines = rendering::create_renderer_pipelines(context);
    const Rope text = editor.text();
    renderer = rendering::Renderer::create(std::move(context), std::move(pipelines), {text, *styles, layout}, 1.0f,
                                           bench_clock());
    // A paragraph in the middle of the document, a little below the top of
    // the view.
    const std::size_t middle = layout->paragraphs.size() / 2;
    renderer->scroll().scroll_to(layout->tops[middle] - 200);
    caret = layout->starts[middle] + 5;
    renderer->relayout_on_render_thread(layout, editor::EditHint::none(), caret);
  }

  // The UI thread's part of a keystroke, left out of the figures.
  editor::EditHint type_one() {
    editor.rich()->set_selection({caret, caret, 0});
    editor.rich()->type_char(U'e');
    ++caret;
    const editor::EditHint hint = editor.rich()->take_edit_hint();
    auto styles = editor.style_snapshot();
    layout = text_layout::layout_document(engine, editor.text(), *styles, kWidth, 1, fonts, metrics, hint);
    return hint;
  }

  // What the frames between two keystrokes do to the animations (a tenth of
  // a second at a brisk typing pace).
  void frames_between_keys() {
    fx::animation::advance_animations(renderer->animations(), 0.1f);
    renderer->pacer().full_frame = false;
    renderer->pacer().damage.clear();
  }
};

void report_percentiles(benchmark::State& state, std::vector<double>& micros) {
  std::sort(micros.begin(), micros.end());
  if (micros.empty()) return;
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_TypedCharacterRelayout(benchmark::State& state) {
  Typing typing;
  std::vector<double> micros;
  for (auto _ : state) {
    const editor::EditHint hint = typing.type_one();
    typing.frames_between_keys();
    const auto started = std::chrono::steady_clock::now();
    typing.renderer->record_edit(hint);
    typing.renderer->relayout_on_render_thread(typing.layout, typing.renderer->take_pending_edit(), typing.caret);
    const auto ended = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(ended - started).count();
    state.SetIterationTime(seconds);
    micros.push_back(seconds * 1e6);
    // Start a new word now and then, so the paragraph does not grow without end.
    if (micros.size() % 40 == 0) typing.caret = typing.layout->starts[typing.layout->paragraphs.size() / 2 + micros.size() / 40 % 8] + 5;
  }
  // Slow keystrokes, and those of them that were the first in a new place.
  double slow = 0, slow_first = 0;
  for (std::size_t i = 0; i < micros.size(); ++i) {
    if (micros[i] < 2000) continue;
    ++slow;
    if (i % 40 == 0) ++slow_first;
  }
  state.counters["over_2ms"] = slow;
  state.counters["over_2ms_first_in_place"] = slow_first;
  report_percentiles(state, micros);
  state.counters["damage_rects"] = static_cast<double>(typing.renderer->pacer().damage.size());
}
BENCHMARK(BM_TypedCharacterRelayout)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);

void BM_RebuildAnimatedTextSevenViewports(benchmark::State& state) {
  Typing typing;
  for (int i = 0; i < 6; ++i) {
    const editor::EditHint hint = typing.type_one();
    typing.renderer->record_edit(hint);
    typing.renderer->relayout_on_render_thread(typing.layout, typing.renderer->take_pending_edit(), typing.caret);
    fx::animation::advance_animations(typing.renderer->animations(), 0.03f);
  }
  const float top = typing.renderer->scroll().offset();
  std::size_t quads = 0;
  for (auto _ : state) {
    typing.renderer->rebuild_animated_text(top, top + kHeight);
    quads = typing.renderer->layer(rendering::Layer::Glyph).index_count / 6;
  }
  state.counters["glyph_quads"] = static_cast<double>(quads);
  state.counters["animating"] = fx::animation::has_running_animations(typing.renderer->animations()) ? 1 : 0;
}
BENCHMARK(BM_RebuildAnimatedTextSevenViewports)->Unit(benchmark::kMicrosecond);

// A selection of two lines in view, damaged again on a frame that redraws
// it: the rectangles come from the cache.
void BM_DamageSelectionFromCache(benchmark::State& state) {
  Typing typing;
  const std::uint64_t anchor = typing.caret;
  const std::uint64_t head = anchor + 120;
  rendering::FramePacer& pacer = typing.renderer->pacer();
  pacer.full_frame = false;
  typing.renderer->damage_selection(anchor, head);
  for (auto _ : state) {
    pacer.damage.clear();
    typing.renderer->damage_selection(anchor, head);
    benchmark::DoNotOptimize(pacer.damage.data());
  }
  state.counters["rects"] = static_cast<double>(pacer.damage.size());
}
BENCHMARK(BM_DamageSelectionFromCache)->Unit(benchmark::kNanosecond);

// A chapter's worth (a fortieth of the corpus, about 225 paragraphs)
// selected for the first time: its rectangles computed and kept.
void BM_DamageSelectionChapterFirstTime(benchmark::State& state) {
  Typing typing;
  const std::size_t first = typing.layout->paragraphs.size() / 2;
  const std::uint64_t anchor = typing.layout->starts[first];
  const std::uint64_t end = typing.layout->starts[first + typing.layout->paragraphs.size() / 40];
  rendering::FramePacer& pacer = typing.renderer->pacer();
  pacer.full_frame = false;
  std::uint64_t head = end;
  for (auto _ : state) {
    pacer.damage.clear();
    head = head == end ? end - 1 : end;  // another selection: the cache does not hold it
    typing.renderer->damage_selection(anchor, head);
    benchmark::DoNotOptimize(pacer.damage.data());
  }
  state.counters["paragraphs"] = static_cast<double>(typing.layout->paragraphs.size() / 40);
}
BENCHMARK(BM_DamageSelectionChapterFirstTime)->Unit(benchmark::kMicrosecond);

// One pass's tick while typed glyphs animate: the glyph layer composed for
// the view, the underline and code background layers that follow it, their
// uploads, the caret, effects and damage. A new keystroke (not timed) comes
// whenever the animations have ended.
// With argument 1, a misspelling every 60 bytes of the whole novel is
// underlined (about 16,000: a novel full of names and invented words).
void BM_TickWhileGlyphsAnimate(benchmark::State& state) {
  Typing typing;
  rendering::Renderer& renderer = *typing.renderer;
  if (state.range(0) == 1) {
    const Rope text = typing.editor.text();
    std::vector<rendering::ByteRange> misspelled;
    for (std::uint64_t start = 0; start + 5 < text.len_bytes(); start += 60) {
      if (text.is_char_boundary(start) && text.is_char_boundary(start + 5)) misspelled.push_back({start, start + 5});
    }
    renderer.set_spelling_ranges(misspelled);
    state.counters["misspellings"] = static_cast<double>(misspelled.size());
  }
  std::size_t keystrokes = 0;
  const auto keystroke = [&] {
    const editor::EditHint hint = typing.type_one();
    renderer.record_edit(hint);
    renderer.relayout_on_render_thread(typing.layout, renderer.take_pending_edit(), typing.caret);
    ++keystrokes;
  };
  keystroke();
  for (auto _ : state) {
    if (!fx::animation::has_running_animations(renderer.animations())) keystroke();
    bench_clock().advance(std::chrono::microseconds(16'667));
    const auto started = std::chrono::steady_clock::now();
    renderer.tick(typing.caret, typing.caret, 0);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    renderer.pacer().frame_presented();
  }
  state.counters["keystrokes"] = static_cast<double>(keystrokes);
  state.counters["glyph_quads"] = static_cast<double>(renderer.layer(rendering::Layer::Glyph).index_count / 6);
}
BENCHMARK(BM_TickWhileGlyphsAnimate)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The tick of an editor left alone: an inactive window, everything settled;
// the render loop wakes every 100 ms and finds nothing to do.
void BM_TickWithNothingMoving(benchmark::State& state) {
  Typing typing;
  rendering::Renderer& renderer = *typing.renderer;
  renderer.set_inactive(true);
  for (int i = 0; i < 600; ++i) {
    bench_clock().advance(std::chrono::milliseconds(100));
    renderer.tick(typing.caret, typing.caret, 0);
    renderer.pacer().frame_presented();
  }
  for (auto _ : state) {
    bench_clock().advance(std::chrono::milliseconds(100));
    renderer.tick(typing.caret, typing.caret, 0);
  }
  state.counters["rate"] = renderer.pacer().rate;
  state.counters["pending"] = renderer.pacer().full_frame || !renderer.pacer().damage.empty() ? 1 : 0;
}
BENCHMARK(BM_TickWithNothingMoving)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
