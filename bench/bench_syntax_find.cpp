// Raw-mode colouring of a band of lines at the end of the 150,000-word
// corpus, word counting of the corpus in both modes, and a search for "the".
#include <benchmark/benchmark.h>

#include "corpus/corpus.h"
#include "document/document.h"
#include "find/find.h"
#include "markdown/from_markdown.h"
#include "syntax/highlighter.h"
#include "words/word_count.h"

namespace {

using namespace tessary;

const std::string& corpus_text() {
  static const std::string text = corpus::generate_novel();
  return text;
}

syntax::SyntaxHighlighter bench_highlighter() {
  theme::Theme theme;
  theme.text = {1, 1, 1, 1};
  theme.cursor = {1, 0, 0, 1};
  theme.decoration = {0, 1, 0, 1};
  return syntax::SyntaxHighlighter::from_theme(theme);
}

constexpr std::uint64_t kBand = 80;

// What layout does for each band: take the snapshot the editor handed over,
// prepare the first line, style the band in order. The editor's fence index
// is up to date, as it is after the first band was laid out.
void BM_RawBandAtEnd(benchmark::State& state) {
  Rope source(corpus_text());
  syntax::RawLineStyler editor_styler{bench_highlighter(), {}};
  const std::uint64_t first = source.len_lines() - kBand;
  editor_styler.prepare_line(source, first);
  for (auto _ : state) {
    syntax::RawLineStyler snapshot = editor_styler.snapshot();
    snapshot.prepare_line(source, first);
    for (std::uint64_t line = first; line < first + kBand; ++line) {
      benchmark::DoNotOptimize(snapshot.style_line(source, line, 16));
    }
  }
  state.counters["lines"] = static_cast<double>(source.len_lines());
}
BENCHMARK(BM_RawBandAtEnd)->Unit(benchmark::kMicrosecond);

// The same band after an edit near the start of the source, which forgets
// the index from there on: the first band afterwards rescans the source.
void BM_RawBandAtEndAfterEditAtStart(benchmark::State& state) {
  Rope source(corpus_text());
  syntax::RawLineStyler editor_styler{bench_highlighter(), {}};
  const std::uint64_t first = source.len_lines() - kBand;
  for (auto _ : state) {
    editor_styler.fences.invalidate_from(1);
    syntax::RawLineStyler snapshot = editor_styler.snapshot();
    snapshot.prepare_line(source, first);
    for (std::uint64_t line = first; line < first + kBand; ++line) {
      benchmark::DoNotOptimize(snapshot.style_line(source, line, 16));
    }
  }
}
BENCHMARK(BM_RawBandAtEndAfterEditAtStart)->Unit(benchmark::kMicrosecond);

void BM_WordCountRaw(benchmark::State& state) {
  Rope source(corpus_text());
  for (auto _ : state) benchmark::DoNotOptimize(words::word_count(source));
  state.counters["words"] = words::word_count(source);
}
BENCHMARK(BM_WordCountRaw)->Unit(benchmark::kMillisecond);

void BM_WordCountRich(benchmark::State& state) {
  document::Document rich = document::Document::from_parsed(markdown::from_markdown(corpus_text()));
  for (auto _ : state) benchmark::DoNotOptimize(words::word_count(rich));
  state.counters["words"] = words::word_count(rich);
}
BENCHMARK(BM_WordCountRich)->Unit(benchmark::kMillisecond);

void BM_FindTheInCorpus(benchmark::State& state) {
  Rope source(corpus_text());
  find::FindState find_state;
  for (auto _ : state) {
    find_state.set_query("the", source, 1);
    benchmark::DoNotOptimize(find_state.matches.data());
  }
  state.counters["matches"] = static_cast<double>(find_state.matches.size());
}
BENCHMARK(BM_FindTheInCorpus)->Unit(benchmark::kMillisecond);

// A single U+0130 anywhere sends the whole search through the
// character-by-character comparison.
void BM_FindTheInCorpusCharacterByCharacter(benchmark::State& state) {
  Rope source(corpus_text());
  source.insert(0, "\xC4\xB0 ");
  find::FindState find_state;
  for (auto _ : state) {
    find_state.set_query("the", source, 1);
    benchmark::DoNotOptimize(find_state.matches.data());
  }
  state.counters["matches"] = static_cast<double>(find_state.matches.size());
}
BENCHMARK(BM_FindTheInCorpusCharacterByCharacter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
