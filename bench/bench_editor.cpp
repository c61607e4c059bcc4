// Typing into the rich editor and undoing a burst of typing, on the
// 150,000-word corpus beside a 10 KB document. The corpus is loaded as plain
// paragraphs with one span per emphasis-sized stretch so that the span and
// block lists have the size a real novel gives them.
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/clock.h"
#include "corpus/corpus.h"
#include "corpus/corpus_document.h"
#include "document/document.h"
#include "editor/rich/wysiwyg_editor.h"

namespace {

using namespace tessary::document;
using tessary::editor::WysiwygEditor;
using namespace std::chrono_literals;

Document document_from(const std::string& text) { return tessary::corpus::styled_plain_document(text); }

const std::string& corpus_text() {
  static const std::string text = tessary::corpus::generate_novel();
  return text;
}
const std::string& small_text() {
  static const std::string text = tessary::corpus::generate_document_of_size(10 * 1024);
  return text;
}

std::uint64_t middle_of(const Document& document) {
  std::uint64_t at = document.len() / 2;
  while (!document.text().is_char_boundary(at)) --at;
  return at;
}

// One typed character at the caret in the middle of the text, typed as a
// steady burst (100 ms apart, so the characters join one undo group).
void type_in_middle(benchmark::State& state, const std::string& text) {
  tessary::FakeClock clock;
  WysiwygEditor editor(document_from(text), clock);
  const std::uint64_t start = middle_of(editor.document());
  editor.set_selection({start, start, 1});
  std::uint64_t typed = 0;
  for (auto _ : state) {
    clock.advance(100ms);
    editor.type_char(U'e');
    if (++typed == 2000) {
      // Keep the document and the history from growing without bound: the
      // burst is one group, and the next keystroke drops it from the redo list.
      state.PauseTiming();
      editor.undo();
      editor.take_edit_hint();
      typed = 0;
      state.ResumeTiming();
    }
  }
  state.counters["bytes"] = static_cast<double>(editor.document().len());
}

void BM_TypeCharCorpus(benchmark::State& state) { type_in_middle(state, corpus_text()); }
BENCHMARK(BM_TypeCharCorpus)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_TypeChar10KB(benchmark::State& state) { type_in_middle(state, small_text()); }
BENCHMARK(BM_TypeChar10KB)->Repetitions(5)->ReportAggregatesOnly(true);

// Undo of one group of 500 typed characters in the middle of the text.
void undo_typing_group(benchmark::State& state, const std::string& text) {
  tessary::FakeClock clock;
  WysiwygEditor editor(document_from(text), clock);
  const std::uint64_t start = middle_of(editor.document());
  for (auto _ : state) {
    editor.set_selection({start, start, 1});
    clock.advance(1s);
    for (int i = 0; i < 500; ++i) {
      clock.advance(100ms);
      editor.type_char(i % 6 == 5 ? U' ' : U'a');
    }
    editor.commit_pending_edits();
    const auto began = std::chrono::steady_clock::now();
    editor.undo();
    const auto ended = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(ended - began).count());
  }
  state.counters["bytes"] = static_cast<double>(editor.document().len());
}

void BM_UndoTypingGroup500Corpus(benchmark::State& state) { undo_typing_group(state, corpus_text()); }
BENCHMARK(BM_UndoTypingGroup500Corpus)
    ->UseManualTime()
    ->Iterations(300)  // each iteration types 500 characters untimed first
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_UndoTypingGroup500_10KB(benchmark::State& state) { undo_typing_group(state, small_text()); }
BENCHMARK(BM_UndoTypingGroup500_10KB)
    ->UseManualTime()
    ->Iterations(300)  // each iteration types 500 characters untimed first
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
