// Backspace, a bold toggle over a word, Enter and a caret step in the
// middle of the 150,000-word corpus, through the rich editor's dispatcher as
// the shell calls it. The corpus is loaded the way reading it would shape
// it: one line per paragraph (blank lines become the blank-line-after flag),
// so about 9,000 blocks follow the caret and shift on every Enter, with one
// styled span every 150 bytes or so.
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/clock.h"
#include "corpus/corpus.h"
#include "corpus/corpus_document.h"
#include "cursor_nav/boundaries.h"
#include "document/document.h"
#include "editor/rich/dispatch.h"

namespace {

using namespace tessary::document;
using tessary::actions::ActionKind;
using tessary::editor::WysiwygEditor;
using namespace std::chrono_literals;

Document corpus_document() { return tessary::corpus::styled_paragraph_document(tessary::corpus::generate_novel()); }

const Document& corpus() {
  static const Document document = corpus_document();
  return document;
}

// A caret in the middle of a line of text near the middle of the document.
std::uint64_t middle_caret(const Document& document) {
  std::uint64_t at = document.len() / 2;
  while (!document.text().is_char_boundary(at)) --at;
  const std::uint64_t line = document.text().line_of_offset(at);
  const std::uint64_t line_start = document.text().line_start(line);
  const std::uint64_t line_end = document.text().line_end(line);
  at = line_start + (line_end - line_start) / 2;
  while (!document.text().is_char_boundary(at)) --at;
  return at;
}

// Runs `action` again and again from a fresh copy of the corpus, resetting
// the editor outside the timed part every `batch` iterations so that the
// document and the history stay the size they start with.
template <class Prepare>
void run_action(benchmark::State& state, tessary::actions::Action action, int batch, Prepare&& prepare) {
  tessary::FakeClock clock;
  auto editor = std::make_unique<WysiwygEditor>(corpus(), clock);
  prepare(*editor);
  int done = 0;
  for (auto _ : state) {
    clock.advance(100ms);
    benchmark::DoNotOptimize(tessary::editor::apply_editor_action(*editor, action, nullptr));
    if (++done == batch) {
      state.PauseTiming();
      editor = std::make_unique<WysiwygEditor>(corpus(), clock);
      prepare(*editor);
      done = 0;
      state.ResumeTiming();
    }
  }
  state.counters["blocks"] = static_cast<double>(editor->document().blocks().size());
}

void BM_BackspaceMidCorpus(benchmark::State& state) {
  run_action(state, ActionKind::Backspace, 1000, [](WysiwygEditor& editor) {
    const std::uint64_t caret = middle_caret(editor.document());
    editor.set_selection({caret, caret, 1});
  });
}
BENCHMARK(BM_BackspaceMidCorpus)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ToggleBoldWordMidCorpus(benchmark::State& state) {
  run_action(state, ActionKind::ToggleBold, 1000, [](WysiwygEditor& editor) {
    const auto [start, end] =
        tessary::cursor_nav::word_range_at(editor.document().text(), middle_caret(editor.document()));
    editor.set_selection({start, end, 1});
  });
}
BENCHMARK(BM_ToggleBoldWordMidCorpus)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_EnterMidCorpus(benchmark::State& state) {
  run_action(state, ActionKind::InsertNewline, 500, [](WysiwygEditor& editor) {
    const std::uint64_t caret = middle_caret(editor.document());
    editor.set_selection({caret, caret, 1});
  });
}
BENCHMARK(BM_EnterMidCorpus)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A caret step right and back through the dispatcher: little work beyond
// the dispatch itself, so a slower dispatcher would show here first.
void BM_MoveRightLeftMidCorpus(benchmark::State& state) {
  tessary::FakeClock clock;
  auto editor = std::make_unique<WysiwygEditor>(corpus(), clock);
  const std::uint64_t caret = middle_caret(editor->document());
  editor->set_selection({caret, caret, 1});
  for (auto _ : state) {
    benchmark::DoNotOptimize(tessary::editor::apply_editor_action(*editor, ActionKind::MoveRight, nullptr));
    benchmark::DoNotOptimize(tessary::editor::apply_editor_action(*editor, ActionKind::MoveLeft, nullptr));
  }
}
BENCHMARK(BM_MoveRightLeftMidCorpus)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
