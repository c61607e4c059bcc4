// Raw editing in the middle of the 150,000-word corpus source, through the
// raw dispatcher as the shell calls it. Each benchmark makes an edit and takes
// it back, so the text and the history keep their size: a typed character and
// Backspace, Enter and Backspace, bold on and off a word, and the removal of
// the whole text with its undo (the fence check then reads the start of every
// line).
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/clock.h"
#include "corpus/corpus.h"
#include "editor/raw/raw_editor.h"

namespace {

using tessary::Rope;
using tessary::actions::ActionKind;
using tessary::editor::RawEditor;
using tessary::editor::RawThemeColours;
using namespace std::chrono_literals;

const Rope& corpus() {
  static const Rope rope(tessary::corpus::generate_novel());
  return rope;
}

// A caret in the middle of a line near the middle of the source.
std::uint64_t middle_caret(const Rope& text) {
  std::uint64_t at = text.len_bytes() / 2;
  const std::uint64_t line = text.line_of_offset(at);
  at = text.line_start(line) + (text.line_end(line) - text.line_start(line)) / 2;
  while (!text.is_char_boundary(at)) --at;
  return at;
}

struct Bench {
  tessary::FakeClock clock;
  RawEditor editor{corpus(), middle_caret(corpus()), RawThemeColours{}, clock};
  // Undo steps pile up; drop them now and then outside the timed part by
  // starting a fresh editor over the same text and caret.
  void trim(benchmark::State& state) {
    if (editor.history().undo.size() < 10000) return;
    state.PauseTiming();
    editor = RawEditor(editor.text(), editor.caret().head, RawThemeColours{}, clock);
    state.ResumeTiming();
  }
};

void BM_RawTypeAndBackspace(benchmark::State& state) {
  Bench bench;
  for (auto _ : state) {
    bench.clock.advance(100ms);
    bench.editor.insert_char(U'e');
    bench.editor.apply_editor_action(ActionKind::Backspace, nullptr);
    bench.trim(state);
  }
}
BENCHMARK(BM_RawTypeAndBackspace)->Unit(benchmark::kMicrosecond);

void BM_RawEnterAndBackspace(benchmark::State& state) {
  Bench bench;
  for (auto _ : state) {
    bench.editor.apply_editor_action(ActionKind::InsertNewline, nullptr);
    bench.editor.apply_editor_action(ActionKind::Backspace, nullptr);
    bench.trim(state);
  }
}
BENCHMARK(BM_RawEnterAndBackspace)->Unit(benchmark::kMicrosecond);

void BM_RawBoldOnAndOff(benchmark::State& state) {
  Bench bench;
  const std::uint64_t caret = bench.editor.caret().head;
  bench.editor.set_selection({caret, caret + 4, 1});
  for (auto _ : state) {
    bench.editor.apply_editor_action(ActionKind::ToggleBold, nullptr);
    bench.editor.apply_editor_action(ActionKind::ToggleBold, nullptr);
    bench.trim(state);
  }
}
BENCHMARK(BM_RawBoldOnAndOff)->Unit(benchmark::kMicrosecond);

void BM_RawDeleteAllAndUndo(benchmark::State& state) {
  Bench bench;
  for (auto _ : state) {
    bench.editor.apply_editor_action(ActionKind::SelectAll, nullptr);
    bench.editor.apply_editor_action(ActionKind::Backspace, nullptr);
    bench.editor.undo();
  }
}
BENCHMARK(BM_RawDeleteAllAndUndo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
