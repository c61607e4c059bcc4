// Switching the whole 150,000-word corpus between the rich and the raw editor.
#include <benchmark/benchmark.h>

#include "corpus/corpus.h"
#include "editor/target.h"
#include "markdown/from_markdown.h"

namespace {

using namespace tessary;

// Times switch_editing_mode on one editor that holds the parsed corpus, with its caret at offset
// 0. Each result is destroyed inside the loop, so that counts too. The four repetitions rebuild
// the editor but share the corpus text.
void BM_ModeSwitchCorpus(benchmark::State& state) {
  static const std::string corpus = corpus::generate_novel();
  editor::Editor target(editor::WysiwygEditor(document::Document::from_parsed(markdown::from_markdown(corpus))));
  target.rich()->place_caret_after_edit(0);
  for (auto _ : state) {
    editor::ModeSwitch result = editor::switch_editing_mode(target);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_ModeSwitchCorpus)->Unit(benchmark::kMillisecond)->Repetitions(4)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
