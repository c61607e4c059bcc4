// The rich editor's clipboard on the 150,000-word corpus, read from Markdown
// so that blocks, spans and annotations are those of a real novel:
// - Insert Markdown of 100 KB in the middle of the document (parsing
//   included), undone between iterations outside the timing;
// - Copy of a 10,000-word selection to an in-memory clipboard (text, hash
//   and styled fragment);
// - Paste of that copy back in the middle (the fragment laid over it).
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/clock.h"
#include "corpus/corpus.h"
#include "document/document.h"
#include "editor/shared/clipboard_provider.h"
#include "editor/rich/wysiwyg_editor.h"
#include "markdown/from_markdown.h"

namespace {

using tessary::editor::MemoryClipboard;
using tessary::editor::WysiwygEditor;
using namespace std::chrono_literals;

const tessary::document::Document& corpus_document() {
  static const tessary::document::Document document =
      tessary::document::Document::from_parsed(tessary::markdown::from_markdown(tessary::corpus::generate_novel()));
  return document;
}

std::uint64_t boundary_at_or_before(const tessary::document::Document& document, std::uint64_t offset) {
  while (offset > 0 && !document.text().is_char_boundary(offset)) --offset;
  return offset;
}

// The end of the run of `words` words that starts at `start` (words counted
// as runs of characters other than space and LF).
std::uint64_t after_words(const tessary::document::Document& document, std::uint64_t start, std::size_t words) {
  const std::string text = document.text().slice(start, document.len());
  std::size_t seen = 0;
  bool in_word = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool space = text[i] == ' ' || text[i] == '\n';
    if (!space && !in_word && ++seen > words) return start + i;
    in_word = !space;
  }
  return document.len();
}

void BM_InsertMarkdown100KBCorpus(benchmark::State& state) {
  tessary::FakeClock clock;
  WysiwygEditor editor(corpus_document(), clock);
  const std::string markdown = tessary::corpus::generate_document_of_size(100 * 1024, 7);
  const std::uint64_t middle = boundary_at_or_before(editor.document(), editor.document().len() / 2);
  const std::uint64_t length_before = editor.document().len();
  std::uint64_t inserted = 0;
  for (auto _ : state) {
    editor.set_selection({middle, middle, 1});
    clock.advance(1s);
    editor.insert_markdown(markdown);
    state.PauseTiming();
    inserted = editor.document().len() - length_before;
    editor.undo();
    state.ResumeTiming();
  }
  state.counters["markdown_bytes"] = static_cast<double>(markdown.size());
  state.counters["inserted_bytes"] = static_cast<double>(inserted);
  state.counters["document_bytes"] = static_cast<double>(editor.document().len());
}
BENCHMARK(BM_InsertMarkdown100KBCorpus)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Copy10000WordsCorpus(benchmark::State& state) {
  WysiwygEditor editor(corpus_document());
  MemoryClipboard provider;
  const std::uint64_t start = boundary_at_or_before(editor.document(), editor.document().len() / 3);
  const std::uint64_t end = after_words(editor.document(), start, 10000);
  editor.set_selection({start, end, 1});
  for (auto _ : state) {
    editor.copy(provider, nullptr);
    benchmark::DoNotOptimize(editor.last_copy_hash);
  }
  state.counters["selection_bytes"] = static_cast<double>(end - start);
  state.counters["blocks"] = static_cast<double>(editor.clipboard ? editor.clipboard->blocks.size() : 0);
  state.counters["spans"] = static_cast<double>(editor.clipboard ? editor.clipboard->spans.size() : 0);
}
BENCHMARK(BM_Copy10000WordsCorpus)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PasteOwn10000WordsCorpus(benchmark::State& state) {
  tessary::FakeClock clock;
  WysiwygEditor editor(corpus_document(), clock);
  MemoryClipboard provider;
  const std::uint64_t start = boundary_at_or_before(editor.document(), editor.document().len() / 3);
  editor.set_selection({start, after_words(editor.document(), start, 10000), 1});
  editor.copy(provider, nullptr);
  const std::uint64_t middle = boundary_at_or_before(editor.document(), editor.document().len() / 2);
  for (auto _ : state) {
    editor.set_selection({middle, middle, 1});
    clock.advance(1s);
    editor.paste(provider);
    state.PauseTiming();
    editor.undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PasteOwn10000WordsCorpus)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
