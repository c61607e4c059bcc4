// Typing one character into the middle of a document: the 150,000-word
// corpus beside a 10 KB document. The corpus is loaded as plain paragraphs
// with one span per emphasis-sized stretch so that the span and block lists
// have the size a real novel gives them.
#include <benchmark/benchmark.h>

#include "corpus/corpus.h"
#include "corpus/corpus_document.h"
#include "document/document.h"

namespace {

using namespace tessary::document;

Document document_from(const std::string& text) { return tessary::corpus::styled_plain_document(text); }

void insert_in_middle(benchmark::State& state, const std::string& text) {
  Document doc = document_from(text);
  std::uint64_t at = doc.len() / 2;
  while (!doc.text().is_char_boundary(at)) --at;
  std::uint64_t typed = 0;
  for (auto _ : state) {
    doc.insert_char(at, U'e');
    ++at;
    if (++typed == 2000) {
      // Keep the document from growing without bound.
      state.PauseTiming();
      doc.remove_range(at - typed, at);
      at -= typed;
      typed = 0;
      state.ResumeTiming();
    }
  }
  state.counters["bytes"] = static_cast<double>(doc.len());
}

// Removing the character before a caret in the middle, as Backspace does.
void BM_RemoveCharCorpus(benchmark::State& state) {
  static const std::string corpus = tessary::corpus::generate_novel();
  Document doc = document_from(corpus);
  std::uint64_t at = doc.len() / 2;
  std::uint64_t removed = 0;
  for (auto _ : state) {
    while (!doc.text().is_char_boundary(at - 1)) --at;
    doc.remove_range(at - 1, at);
    --at;
    if (++removed == 2000) {
      state.PauseTiming();
      doc.insert_text(at, std::string(removed, 'x'));
      at += removed;
      removed = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_RemoveCharCorpus)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_InsertCharCorpus(benchmark::State& state) {
  static const std::string corpus = tessary::corpus::generate_novel();
  insert_in_middle(state, corpus);
}
BENCHMARK(BM_InsertCharCorpus)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_InsertChar10KB(benchmark::State& state) {
  static const std::string small = tessary::corpus::generate_document_of_size(10 * 1024);
  insert_in_middle(state, small);
}
BENCHMARK(BM_InsertChar10KB)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
