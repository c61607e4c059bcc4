// The popups' filtering as the writer types: quick open over 200 document
// names (filter, rows JSON and the results script together) and recover over
// 1,000 passages of 500 KB. Names and passages are lower-cased once, when
// the popup opens, outside the timed part.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "chrome/popups/quick_open_model.h"
#include "chrome/popups/recover_model.h"
#include "chronicle/diff.h"

namespace {

using namespace tessary::chrome::popups;

// Accented, Greek and capital letters are mixed in so that lower-casing and matching also work on
// multi-byte text.
const std::vector<std::string> SYLLABLES = {"chap", "ter", "the", "chase", "notes", "rain", "Île", "straße", "ö",
                                            "draft", "scene", "-", "_", " ", "é", "Ωμέγα", "end", "x", "one", "two"};

// The fixed seed gives the same names on every run, so timings compare like with like.
std::vector<std::string> names(std::size_t count) {
  std::mt19937 random(7);
  std::vector<std::string> out;
  while (out.size() < count) {
    std::string name;
    // A target of 8 to 40 bytes, not characters. Syllables are added whole, so a name can pass it:
    // at 39 bytes with a target of 40, the 10 bytes of "Ωμέγα" make 49.
    const std::size_t length = 8 + random() % 33;
    while (name.size() < length) name += SYLLABLES[random() % SYLLABLES.size()];
    out.push_back(name);
  }
  return out;
}

// The first six grow letter by letter, as when a word is typed; the rest include non-ASCII and
// single-letter queries.
const std::vector<std::string> QUERIES = {"c", "ch", "cha", "chap", "chapt", "chapte", "n", "no", "dr", "sc",
                                          "ée", "ω", "te", "ras", "one", "x"};

void quick_open_filter(benchmark::State& state) {
  std::vector<QuickOpenCandidate> candidates;
  for (const std::string& name : names(200)) candidates.push_back(quick_open_candidate("/book/" + name + ".md", {}));
  QuickOpenState model = QuickOpenState::over(std::move(candidates));
  std::size_t next = 0;
  for (auto _ : state) {
    // The queries are taken in turn and wrap around: with 16 of them, the 17th iteration filters
    // by "c" again.
    model.filter(QUERIES[next++ % QUERIES.size()]);
    std::string script = model.results();
    benchmark::DoNotOptimize(script);
  }
}
BENCHMARK(quick_open_filter)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void recover_filter(benchmark::State& state) {
  std::mt19937 random(11);
  std::vector<tessary::chronicle::LostPassage> passages;
  std::size_t bytes = 0;
  while (passages.size() < 1000) {
    std::string text;
    // Each passage ends between 500 and 510 bytes, since the last step starts at 499 at most and
    // adds up to 10 bytes and a separator.
    while (text.size() < 500) {
      text += SYLLABLES[random() % SYLLABLES.size()];
      text += random() % 5 == 0 ? "\n" : " ";
    }
    // The size has to be read before the text is moved into the passage below.
    bytes += text.size();
    passages.push_back({std::move(text), "", "chapter.md", {}});
  }
  RecoverState model = RecoverState::over(passages);
  std::size_t next = 0;
  for (auto _ : state) {
    model.filter(QUERIES[next++ % QUERIES.size()]);
    std::string script = model.results();
    benchmark::DoNotOptimize(script);
  }
  // The real total, a little above 500,000 because passages overshoot their target.
  state.counters["passage_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(recover_filter)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Opening: the names or passages lower-cased once.
void quick_open_open(benchmark::State& state) {
  const std::vector<std::string> all = names(200);
  for (auto _ : state) {
    // Rebuilt in each iteration because over() is handed the vector by move. Building the paths
    // and destroying the model are timed too; generating the names is not.
    std::vector<QuickOpenCandidate> candidates;
    for (const std::string& name : all) candidates.push_back(quick_open_candidate("/book/" + name + ".md", {}));
    QuickOpenState model = QuickOpenState::over(std::move(candidates));
    benchmark::DoNotOptimize(model);
  }
}
BENCHMARK(quick_open_open)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
