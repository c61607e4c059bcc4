// The sidebar's outline and statistics on the 150,000-word corpus: the
// corpus as the one open document; cut into its chapters as a manuscript,
// with a warm cache (the open chapter scanned, the others only stat'ed, as in
// a typing pause) and a cold one (every chapter read and parsed); and the
// statistics push.

#include <benchmark/benchmark.h>

#include <fstream>

#include "app_actions/load.h"
#include "chrome/shell/app.h"
#include "chrome/shell/sidebar.h"
#include "chrome/sidebar_panel/goals.h"
#include "chrome/sidebar_panel/outline.h"
#include "corpus/corpus.h"
#include "history_chapters.h"
#include "manuscript/manuscript.h"
#include "shell_stand_ins.h"

namespace {

using namespace tessary;
using namespace tessary::bench;

struct Harness {
  explicit Harness(std::string text) {
    app.neuro_store = std::make_unique<NoHistory>();
    app.neuro = neuro::create_neuro_state(clock, *app.neuro_store);
    app.services.clock = &clock;
    app.editor = app_actions::editor_for_text(std::move(text), EditingMode::Wysiwyg);
  }
  FakeClock clock;
  chrome::shell::App app;
};

// The chapters written into a manuscript; the first one is open.
struct ChapterManuscript {
  ChapterManuscript() {
    manuscript::ensure_manuscript(folder.path());
    for (const auto& [name, text] : chapters()) std::ofstream(folder.path() / name, std::ios::binary) << text;
    open = folder.path() / chapters().begin()->first;
    harness = std::make_unique<Harness>(chapters().begin()->second);
    harness->app.document_path = app_actions::DocumentPath::file(open);
  }
  ScratchFolder folder;
  std::filesystem::path open;
  std::unique_ptr<Harness> harness;
};

void BM_OutlineOneDocument(benchmark::State& state) {
  Harness h(corpus::generate_novel());
  h.app.document_path = app_actions::DocumentPath::file("/novel/novel.md");
  for (auto _ : state) {
    benchmark::DoNotOptimize(chrome::sidebar_panel::outline_update_script(chrome::shell::build_sidebar_outline(h.app)));
  }
}
BENCHMARK(BM_OutlineOneDocument)->Unit(benchmark::kMillisecond);

void BM_OutlineManuscriptWarm(benchmark::State& state) {
  ChapterManuscript m;
  chrome::shell::App& app = m.harness->app;
  chrome::shell::build_sidebar_outline(app);
  const std::uint64_t parsed = app.structure_cache.parsed;
  for (auto _ : state) {
    benchmark::DoNotOptimize(chrome::sidebar_panel::outline_update_script(chrome::shell::build_sidebar_outline(app)));
  }
  if (app.structure_cache.parsed != parsed) state.SkipWithError("a warm outline parsed a closed chapter");
  state.counters["documents"] = static_cast<double>(app.outline_files.size());
}
BENCHMARK(BM_OutlineManuscriptWarm)->Unit(benchmark::kMillisecond);

void BM_OutlineManuscriptCold(benchmark::State& state) {
  ChapterManuscript m;
  chrome::shell::App& app = m.harness->app;
  for (auto _ : state) {
    app.structure_cache.entries.clear();
    benchmark::DoNotOptimize(chrome::sidebar_panel::outline_update_script(chrome::shell::build_sidebar_outline(app)));
  }
}
BENCHMARK(BM_OutlineManuscriptCold)->Unit(benchmark::kMillisecond);

void BM_StatisticsPush(benchmark::State& state) {
  Harness h(corpus::generate_novel());
  neuro::set_session_words(h.app.neuro, h.app.editor->word_count());
  const chrome::shell::WordTotals totals{400000, h.app.editor->word_count()};
  for (auto _ : state) {
    benchmark::DoNotOptimize(chrome::sidebar_panel::stats_update_script(
        chrome::shell::session_stats(h.app.neuro, *h.app.editor, 90000, totals)));
  }
}
BENCHMARK(BM_StatisticsPush)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
