// The UTF-8 codec's whole-text check, which every document read and every
// Markdown parse pays once: on the corpus (mostly ASCII prose with
// typographic punctuation) and on a text of Japanese (three bytes a
// character, no ASCII run to skip). ICU's decoding loop checks the same
// bytes alone beside it, as the yardstick.
#include <benchmark/benchmark.h>
#include <unicode/utf8.h>

#include <string>

#include "core/utf8.h"
#include "corpus/corpus.h"

namespace {

const std::string& text_of(std::int64_t kind) {
  static const std::string corpus = tessary::corpus::generate_novel({.words = 150000});
  static const std::string japanese = [] {
    std::string text;
    while (text.size() < corpus.size()) text += "\xE5\x90\xBE\xE8\xBC\xA9\xE3\x81\xAF\xE7\x8C\xAB\xE3\x81\xA7\xE3\x81\x82\xE3\x82\x8B\xE3\x80\x82\n";
    return text;
  }();
  return kind == 0 ? corpus : japanese;
}

void BM_utf8_validate(benchmark::State& state) {
  const std::string& text = text_of(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(tessary::utf8::is_valid(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_icu_validate(benchmark::State& state) {
  const std::string& text = text_of(state.range(0));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (auto _ : state) {
    bool valid = true;
    std::int32_t position = 0;
    while (position < length && valid) {
      UChar32 character = 0;
      U8_NEXT(bytes, position, length, character);
      valid = character >= 0;
    }
    benchmark::DoNotOptimize(valid);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

// Argument 0: the corpus; 1: Japanese text of the same size.
BENCHMARK(BM_utf8_validate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_icu_validate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
