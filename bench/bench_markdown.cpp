// Markdown reading and writing on the 150,000-word corpus (and on twice and
// eight times that, to see that both stay linear), with cmark-gfm parsing the
// same bytes alone in the same process as the yardstick for reading.
#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include "corpus/corpus.h"
#include "markdown/from_markdown.h"
#include "markdown/to_markdown.h"

namespace {

// Times from_markdown, a bare cmark-gfm parse and to_markdown on generated novels of three sizes,
// each reporting bytes per second. corpus_of generates all three texts on its first call, before
// any timed loop, and returns a reference to one of them. 150000 and 300000 select the first two,
// and any other number gets the largest.
const std::string& corpus_of(std::int64_t words) {
  static const std::string single = tessary::corpus::generate_novel({.words = 150000});
  // The chapters grow with the words, 300,000 / 80 and 1,200,000 / 320 both being 3,750 words a
  // chapter, so the larger texts differ in length and not in shape.
  static const std::string doubled = tessary::corpus::generate_novel({.words = 300000, .chapters = 80});
  static const std::string eightfold = tessary::corpus::generate_novel({.words = 1200000, .chapters = 320});
  return words == 150000 ? single : words == 300000 ? doubled : eightfold;
}

void BM_from_markdown(benchmark::State& state) {
  const std::string& markdown = corpus_of(state.range(0));
  for (auto _ : state) {
    auto document = tessary::markdown::from_markdown(markdown);
    benchmark::DoNotOptimize(document.text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * markdown.size()));
}

void BM_cmark_gfm_alone(benchmark::State& state) {
  const std::string& markdown = corpus_of(state.range(0));
  // Must come before the lookups below, which find only registered extensions.
  cmark_gfm_core_extensions_ensure_registered();
  for (auto _ : state) {
    cmark_parser* parser = cmark_parser_new(CMARK_OPT_VALIDATE_UTF8);
    cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension("table"));
    cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension("strikethrough"));
    cmark_parser_feed(parser, markdown.data(), markdown.size());
    cmark_node* root = cmark_parser_finish(parser);
    benchmark::DoNotOptimize(root);
    // The finished tree belongs to the caller and is not freed with the parser. Freeing it here
    // counts in the figure, just as the document's destruction does in BM_from_markdown.
    cmark_node_free(root);
    cmark_parser_free(parser);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * markdown.size()));
}

void BM_to_markdown(benchmark::State& state) {
  const auto document = tessary::markdown::from_markdown(corpus_of(state.range(0)));
  for (auto _ : state) {
    std::string written = tessary::markdown::to_markdown(document);
    benchmark::DoNotOptimize(written.data());
  }
  // Counts the bytes of the document's text, not of the Markdown written, so this rate has a
  // different base from the reading benchmarks'.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.text.size()));
}

}  // namespace

BENCHMARK(BM_from_markdown)->Arg(150000)->Arg(300000)->Arg(1200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cmark_gfm_alone)->Arg(150000)->Arg(300000)->Arg(1200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_to_markdown)->Arg(150000)->Arg(300000)->Arg(1200000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
