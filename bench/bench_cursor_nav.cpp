// Caret motion on the 150,000-word corpus, caret in the middle: word motion
// forwards and backwards, word selection and cluster steps. Each benchmark
// walks on from where the previous step landed (wrapping back after 64 KB) so
// that it crosses words, lines and rope chunks as a writer's caret would.
// The "one paragraph" variants put the whole novel on a single line, where
// the motions must still look only at the text near the caret.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "corpus/corpus.h"
#include "cursor_nav/boundaries.h"
#include "rope/rope.h"

namespace {

using namespace tessary;

constexpr std::uint64_t WALK = 64 * 1024;

const Rope& novel() {
  static const Rope rope(corpus::generate_novel());
  return rope;
}

const Rope& novel_as_one_paragraph() {
  static const Rope rope = [] {
    std::string text = corpus::generate_novel();
    std::replace(text.begin(), text.end(), '\n', ' ');
    return Rope(text);
  }();
  return rope;
}

std::uint64_t middle_of(const Rope& rope) {
  std::uint64_t at = rope.len_bytes() / 2;
  while (!rope.is_char_boundary(at)) --at;
  return at;
}

void word_right(benchmark::State& state, const Rope& rope) {
  const std::uint64_t middle = middle_of(rope);
  std::uint64_t at = middle;
  for (auto _ : state) {
    at = cursor_nav::next_word_boundary(rope, at);
    if (at > middle + WALK) at = middle;
    benchmark::DoNotOptimize(at);
  }
}

void word_left(benchmark::State& state, const Rope& rope) {
  const std::uint64_t middle = middle_of(rope);
  std::uint64_t at = middle;
  for (auto _ : state) {
    at = cursor_nav::prev_word_boundary(rope, at);
    if (at + WALK < middle) at = middle;
    benchmark::DoNotOptimize(at);
  }
}

void word_range(benchmark::State& state, const Rope& rope) {
  const std::uint64_t middle = middle_of(rope);
  std::uint64_t at = middle;
  for (auto _ : state) {
    auto range = cursor_nav::word_range_at(rope, at);
    benchmark::DoNotOptimize(range);
    at = std::max(range.second, at + 1);
    while (at < rope.len_bytes() && !rope.is_char_boundary(at)) ++at;
    if (at > middle + WALK) at = middle;
  }
}

void grapheme_right(benchmark::State& state, const Rope& rope) {
  const std::uint64_t middle = middle_of(rope);
  std::uint64_t at = middle;
  for (auto _ : state) {
    at = cursor_nav::next_grapheme_boundary(rope, at).value_or(middle);
    if (at > middle + WALK) at = middle;
    benchmark::DoNotOptimize(at);
  }
}

void grapheme_left(benchmark::State& state, const Rope& rope) {
  const std::uint64_t middle = middle_of(rope);
  std::uint64_t at = middle;
  for (auto _ : state) {
    at = cursor_nav::prev_grapheme_boundary(rope, at).value_or(middle);
    if (at + WALK < middle) at = middle;
    benchmark::DoNotOptimize(at);
  }
}

BENCHMARK_CAPTURE(word_right, novel, novel());
BENCHMARK_CAPTURE(word_left, novel, novel());
BENCHMARK_CAPTURE(word_range, novel, novel());
BENCHMARK_CAPTURE(grapheme_right, novel, novel());
BENCHMARK_CAPTURE(grapheme_left, novel, novel());
BENCHMARK_CAPTURE(word_right, one_paragraph, novel_as_one_paragraph());
BENCHMARK_CAPTURE(word_left, one_paragraph, novel_as_one_paragraph());
BENCHMARK_CAPTURE(grapheme_right, one_paragraph, novel_as_one_paragraph());

}  // namespace

BENCHMARK_MAIN();
