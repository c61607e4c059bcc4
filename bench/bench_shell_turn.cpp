// The UI thread's own share of a keystroke and of an idle turn: a key press
// handed to the application state (binding lookup, typing, rhythm,
// relayout) until its DocumentChanged is on the render channel, with the
// caret mid-corpus and in a 10 KB document; and the per-turn work with
// nothing pending, which runs after every batch of events.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app_actions/load.h"
#include "chrome/shell/app.h"
#include "chrome/shell/dispatch.h"
#include "chrome/shell/documents.h"
#include "chrome/shell/layout_state.h"
#include "chrome/shell/event_loop.h"
#include "chrome/shell/key_input.h"
#include "chrome/shell/per_turn.h"
#include "chrome/shell/resume.h"
#include "config/atomic_write.h"
#include "core/content_hash.h"
#include "corpus/corpus.h"
#include "shell_stand_ins.h"
#include "text_layout/engine/text_metrics.h"

namespace {

using namespace tessary;
using namespace tessary::bench;
using namespace std::chrono_literals;

void key_press(benchmark::State& state, std::string markdown) {
  FakeClock clock;
  ShellHarness h(std::move(markdown), clock);
  h.caret_mid();
  const platform::KeyInput key{.text = "e"};
  time_turns(state, h, clock, 100ms, [&] { chrome::shell::handle_key_press(h.app, h.loop, key); });
}

void BM_KeyPressMidCorpus(benchmark::State& state) { key_press(state, corpus::generate_novel()); }
BENCHMARK(BM_KeyPressMidCorpus)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_KeyPress10KB(benchmark::State& state) { key_press(state, corpus::generate_document_of_size(10 * 1024)); }
BENCHMARK(BM_KeyPress10KB)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The per-turn work with nothing pending but the rhythm: the rhythm tick and
// its statistics frame on the render channel, every turn. The channel is
// emptied now and then, as the render thread would.
void BM_IdleTurn(benchmark::State& state) {
  FakeClock clock;
  ShellHarness h(corpus::generate_document_of_size(10 * 1024), clock);
  std::size_t turns = 0;
  for (auto _ : state) {
    clock.advance(16ms);
    chrome::shell::about_to_wait(h.app, h.loop);
    benchmark::DoNotOptimize(h.loop.control_flow());
    if (++turns % 1024 == 0) h.drain();
  }
}
BENCHMARK(BM_IdleTurn)->Unit(benchmark::kNanosecond);

// An autosave of the corpus on the UI thread, in its parts: the Markdown,
// its hash and the atomic write with its flush.
void BM_AutosaveCorpus(benchmark::State& state) {
  FakeClock clock;
  ShellHarness h(corpus::generate_novel(), clock);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tessary-bench-autosave";
  std::filesystem::create_directories(folder);
  h.app.document_path = app_actions::DocumentPath::file(folder / "novel.md");
  std::vector<double> markdown_ms, hash_ms, write_ms, total_ms;
  for (auto _ : state) {
    h.app.editor->replace_range(0, 0, "x");
    h.app.last_key_time = clock.steady_now();
    clock.advance(1s);
    const auto start = std::chrono::steady_clock::now();
    chrome::shell::about_to_wait(h.app, h.loop);
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    total_ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    state.PauseTiming();
    h.drain();
    // The parts, measured apart on the same text.
    auto t0 = std::chrono::steady_clock::now();
    const std::string markdown = h.app.editor->to_markdown();
    auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(compute_content_hash(markdown));
    auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(config::write_file_atomically(folder / "parts.md", markdown));
    auto t3 = std::chrono::steady_clock::now();
    markdown_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    hash_ms.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    write_ms.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
    state.ResumeTiming();
  }
  if (h.app.editor->is_modified()) state.SkipWithError("autosave did not write");
  state.counters["median_ms"] = percentile(total_ms, 0.5);
  state.counters["markdown_ms"] = percentile(markdown_ms, 0.5);
  state.counters["hash_ms"] = percentile(hash_ms, 0.5);
  state.counters["write_ms"] = percentile(write_ms, 0.5);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_AutosaveCorpus)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// The mode switch of the corpus as the writer's Ctrl+Shift+M runs it: the
// editor rebuilt in the other mode, the SwapDocument sent, the layout reset
// and session.toml written. Both directions alternate.
void BM_ModeSwitchCorpus(benchmark::State& state) {
  FakeClock clock;
  ShellHarness h(corpus::generate_novel(), clock);
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    chrome::shell::dispatch_action(h.app, actions::ActionKind::ToggleEditingMode, h.loop);
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    state.PauseTiming();
    h.drain();
    state.ResumeTiming();
  }
  state.counters["median_ms"] = percentile(ms, 0.5);
}
BENCHMARK(BM_ModeSwitchCorpus)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The first keystroke after opening the corpus: the render thread's layout
// of the new text (made here by a second engine, as the render thread would)
// is taken over by the next turn, so the keystroke lays out one paragraph.
void BM_FirstKeyAfterOpeningCorpus(benchmark::State& state) {
  FakeClock clock;
  ShellHarness h(corpus::generate_document_of_size(1024), clock);
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "tessary-bench-open-novel.md";
  {
    const std::string novel = corpus::generate_novel();
    if (!config::write_file_atomically(file, novel)) state.SkipWithError("cannot write the corpus");
  }
  h.app.render_feedback = std::make_shared<render_thread::RenderFeedback>();
  chrome::shell::LayoutState render_side;
  const platform::KeyInput key{.text = "e"};
  std::vector<double> micros;
  for (auto _ : state) {
    state.PauseTiming();
    chrome::shell::open_file_action(h.app, file, h.loop);
    h.drain();
    const chrome::shell::LayoutViewport viewport = chrome::shell::layout_viewport_of(h.app);
    chrome::shell::reset_layout_state(render_side);
    chrome::shell::relayout(render_side, nullptr, *h.app.editor, viewport, editor::EditHint{}, std::nullopt);
    const text_layout::TextMetrics metrics = text_layout::text_metrics_for_size(viewport.sidebar_inset);
    auto laid_out = std::make_shared<render_thread::LaidOutDocument>(render_thread::LaidOutDocument{
        render_side.published(), h.app.editor->text(), viewport.width, viewport.scale, metrics.sidebar_inset,
        metrics.font_size, metrics.line_height_scale});
    h.app.render_feedback->update([&](render_thread::FeedbackValues& values) { values.laid_out = laid_out; });
    chrome::shell::about_to_wait(h.app, h.loop);
    if (!h.app.layout.params()) state.SkipWithError("the render thread's layout was not taken over");
    h.caret_mid();
    h.drain();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    chrome::shell::handle_key_press(h.app, h.loop, key);
    const auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["median_us"] = percentile(micros, 0.5);
  std::filesystem::remove(file);
}
BENCHMARK(BM_FirstKeyAfterOpeningCorpus)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
