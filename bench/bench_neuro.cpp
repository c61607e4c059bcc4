// Cost of the rhythm work per keystroke and per event-loop turn, with the
// caret anywhere in the 150,000-word corpus.

#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/clock.h"
#include "corpus/corpus.h"
#include "neuro/frame.h"
#include "neuro/neuro.h"
#include "rope/rope.h"

namespace {

using namespace tessary;
using namespace tessary::neuro;

class NoStore final : public HistoryStore {
 public:
  SessionHistory load() override { return {}; }
  void save(const SessionHistory&) override {}
};

const Rope& corpus_rope() {
  static const Rope rope(corpus::generate_novel());
  return rope;
}

std::vector<std::uint64_t> random_carets(std::uint64_t length, std::size_t count) {
  std::mt19937_64 random(20261217);
  std::uniform_int_distribution<std::uint64_t> offset(0, length);
  std::vector<std::uint64_t> carets(count);
  for (auto& caret : carets) caret = offset(random);
  return carets;
}

// Keystrokes 150 ms apart; every `pause_every`-th one follows a pause of 3 s,
// which ends a burst and reads the text before the caret.
void keystrokes(benchmark::State& bench, std::uint64_t pause_every) {
  const Rope& rope = corpus_rope();
  const std::vector<std::uint64_t> carets = random_carets(rope.len_bytes(), 4096);
  NoStore store;
  NeuroState state = create_neuro_state(SystemClock::instance(), store);
  SteadyInstant now = SystemClock::instance().steady_now();
  std::uint64_t count = 0;
  for (auto _ : bench) {
    ++count;
    now += count % pause_every == 0 ? std::chrono::milliseconds(3000) : std::chrono::milliseconds(150);
    on_keystroke(state, now, TextBeforeCaret(rope, carets[count % carets.size()]));
    benchmark::DoNotOptimize(state.rhythm.heat_target);
    // Keep the calibration's collection from growing without end.
    if (state.calibration.samples && state.calibration.samples->cpms.size() > 4096) {
      state.calibration.samples.emplace();
    }
  }
  bench.counters["corpus_bytes"] = static_cast<double>(rope.len_bytes());
}

void BM_Keystroke_Typing(benchmark::State& bench) { keystrokes(bench, 40); }
void BM_Keystroke_EveryKeyAfterAPause(benchmark::State& bench) { keystrokes(bench, 1); }

void BM_TickNeuro(benchmark::State& bench) {
  NoStore store;
  NeuroState state = create_neuro_state(SystemClock::instance(), store);
  on_keystroke(state, SystemClock::instance().steady_now(), TextBeforeCaret("word", 4));
  for (auto _ : bench) {
    NeuroFrameContent frame = tick_neuro(state);
    benchmark::DoNotOptimize(frame);
  }
}

BENCHMARK(BM_Keystroke_Typing);
BENCHMARK(BM_Keystroke_EveryKeyAfterAPause);
BENCHMARK(BM_TickNeuro);

}  // namespace

BENCHMARK_MAIN();
