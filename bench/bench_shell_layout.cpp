// A typed character on the UI thread, from the editor to the DocumentChanged
// on the render channel: the character typed in the rich editor, its hint
// and break marker taken, the document laid out again on the UI thread's
// engine (only the typed paragraph) and sent with its layout. The caret
// sits in the middle of the 150,000-word corpus; a 10 KB document beside it.
// Each iteration is timed by hand, so the median and the 99th percentile of
// single keystrokes are reported, not only a mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "chrome/shell/layout_state.h"
#include "chrome/shell/render_commands.h"
#include "core/clock.h"
#include "corpus/corpus.h"
#include "shell_stand_ins.h"
#include "corpus/corpus_document.h"

namespace {

using namespace tessary;
using namespace tessary::bench;
using namespace std::chrono_literals;

constexpr chrome::shell::LayoutViewport VIEWPORT{1280, 800, 1, 0, 0};

void typed_character(benchmark::State& state, const std::string& markdown) {
  FakeClock clock;
  editor::Editor editor(editor::WysiwygEditor(corpus::styled_paragraph_document(markdown), clock));
  chrome::shell::LayoutState layout;
  auto [sender, receiver] = make_channel<render_thread::RenderCommand>();
  // The first layout, as at start-up.
  chrome::shell::relayout(layout, &sender, editor, VIEWPORT, editor::EditHint::none(), std::nullopt);
  (void)receiver.try_recv();

  const std::uint64_t shaped_before = layout.counters().paragraphs_shaped;
  std::uint64_t line = editor.text().line_of_offset(editor.text().len_bytes() / 2);
  // Fifty characters to a paragraph, then on to the next, so that no
  // paragraph grows far past the corpus's own.
  auto place_caret = [&] {
    const Rope text = editor.text();
    line = std::min(line + 1, text.len_lines() - 1);
    std::uint64_t caret = std::min(text.line_start(line) + 3, text.line_end(line));
    while (!text.is_char_boundary(caret)) ++caret;
    editor.set_selection({caret, caret, 1});
    (void)chrome::shell::take_edit_hint(editor);
  };
  place_caret();

  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(state.max_iterations));
  for (auto _ : state) {
    if (micros.size() % 50 == 49) place_caret();
    // Keystrokes a tenth of a second apart, like typing.
    clock.advance(100ms);
    const auto start = std::chrono::steady_clock::now();
    editor.rich()->type_char(U'e');
    chrome::shell::relayout(layout, &sender, editor, VIEWPORT, chrome::shell::take_edit_hint(editor),
                            chrome::shell::take_break_marker(editor));
    const auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    // The render thread's side is not measured: what was sent is let go.
    state.PauseTiming();
    while (receiver.try_recv()) {
    }
    state.ResumeTiming();
  }
  state.counters["median_us"] = percentile(micros, 0.5);
  state.counters["p99_us"] = percentile(micros, 0.99);
  state.counters["shaped_per_key"] =
      static_cast<double>(layout.counters().paragraphs_shaped - shaped_before) / static_cast<double>(micros.size());
}

void BM_TypedCharacterMidCorpus(benchmark::State& state) {
  static const std::string novel = corpus::generate_novel();
  typed_character(state, novel);
}
BENCHMARK(BM_TypedCharacterMidCorpus)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_TypedCharacter10KB(benchmark::State& state) {
  static const std::string small = corpus::generate_document_of_size(10 * 1024);
  typed_character(state, small);
}
BENCHMARK(BM_TypedCharacter10KB)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
