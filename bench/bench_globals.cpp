// Process-wide values read on hot paths: the current theme, the settings
// globals and a logger looked up by its target, each from one thread and
// from several at once.
#include <benchmark/benchmark.h>

#include "core/log.h"
#include "settings/settings_globals.h"
#include "theme/theme.h"

namespace {

using namespace tessary;

void BM_CurrentThemeRead(benchmark::State& state) {
  for (auto _ : state) {
    auto current = theme::current_theme();
    benchmark::DoNotOptimize(current->highlight_text);
  }
}
BENCHMARK(BM_CurrentThemeRead)->ThreadRange(1, 4);

void BM_TextSizeRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(settings::text_size());
}
BENCHMARK(BM_TextSizeRead)->ThreadRange(1, 4);

void BM_LogGet(benchmark::State& state) {
  log::get("tessary::document::style");
  for (auto _ : state) {
    auto logger = log::get("tessary::document::style");
    benchmark::DoNotOptimize(logger.get());
  }
}
BENCHMARK(BM_LogGet)->ThreadRange(1, 4);

}  // namespace

BENCHMARK_MAIN();
