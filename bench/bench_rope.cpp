// The rope beside std::string at 1 MB and 10 MB: random single-character
// inserts, small removes, line lookups both ways, copies, a walk over every
// chunk and the comparison of two equal ropes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>

#include "corpus/corpus.h"
#include "rope/rope.h"

namespace {

const std::string& text_of_size(std::size_t megabytes) {
  static std::string one = tessary::corpus::generate_document_of_size(1 << 20);
  static std::string ten = [] {
    std::string out;
    while (out.size() < (10u << 20)) out += one;
    return out;
  }();
  return megabytes == 1 ? one : ten;
}

std::uint64_t ascii_offset(std::mt19937_64& random, const std::string& text) {
  std::uint64_t at = random() % text.size();
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

template <class Text>
void insert_char(Text& text, std::uint64_t at);
template <>
void insert_char(tessary::Rope& text, std::uint64_t at) { text.insert(at, "x"); }
template <>
void insert_char(std::string& text, std::uint64_t at) { text.insert(at, 1, 'x'); }

template <class Text>
void BM_RandomInsert(benchmark::State& state) {
  const std::string& source = text_of_size(static_cast<std::size_t>(state.range(0)));
  Text text(source);
  std::mt19937_64 random(1);
  for (auto _ : state) {
    // Offsets from the source keep the character-boundary search cheap; an
    // ASCII insert never moves a boundary into a character.
    insert_char(text, ascii_offset(random, source));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_RandomInsert, tessary::Rope)->Arg(1)->Arg(10);
BENCHMARK_TEMPLATE(BM_RandomInsert, std::string)->Arg(1)->Arg(10);

void BM_RopeRandomRemove(benchmark::State& state) {
  const std::string& source = text_of_size(static_cast<std::size_t>(state.range(0)));
  tessary::Rope rope(source);
  std::mt19937_64 random(2);
  for (auto _ : state) {
    if (rope.len_bytes() < source.size() / 2) {
      state.PauseTiming();
      rope = tessary::Rope(source);
      state.ResumeTiming();
    }
    std::uint64_t at = random() % (rope.len_bytes() - 8);
    while (!rope.is_char_boundary(at)) --at;
    std::uint64_t end = at + 1 + random() % 4;
    while (!rope.is_char_boundary(end)) ++end;
    rope.remove(at, end);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RopeRandomRemove)->Arg(1)->Arg(10);

void BM_StringRandomRemove(benchmark::State& state) {
  const std::string& source = text_of_size(static_cast<std::size_t>(state.range(0)));
  std::string text = source;
  std::mt19937_64 random(2);
  for (auto _ : state) {
    if (text.size() < source.size() / 2) {
      state.PauseTiming();
      text = source;
      state.ResumeTiming();
    }
    std::uint64_t at = random() % (text.size() - 8);
    text.erase(at, 1 + random() % 4);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StringRandomRemove)->Arg(1)->Arg(10);

void BM_RopeLineOfOffset(benchmark::State& state) {
  const std::string& source = text_of_size(static_cast<std::size_t>(state.range(0)));
  tessary::Rope rope(source);
  std::mt19937_64 random(3);
  for (auto _ : state) benchmark::DoNotOptimize(rope.line_of_offset(random() % source.size()));
}
BENCHMARK(BM_RopeLineOfOffset)->Arg(1)->Arg(10);

void BM_RopeLineStart(benchmark::State& state) {
  const std::string& source = text_of_size(static_cast<std::size_t>(state.range(0)));
  tessary::Rope rope(source);
  std::mt19937_64 random(4);
  for (auto _ : state) benchmark::DoNotOptimize(rope.line_start(random() % rope.len_lines()));
}
BENCHMARK(BM_RopeLineStart)->Arg(1)->Arg(10);

// The plain string needs a scan for the same question.
void BM_StringLineOfOffset(benchmark::State& state) {
  const std::string& source = text_of_size(static_cast<std::size_t>(state.range(0)));
  std::mt19937_64 random(3);
  for (auto _ : state) {
    std::uint64_t at = random() % source.size();
    benchmark::DoNotOptimize(std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  }
}
BENCHMARK(BM_StringLineOfOffset)->Arg(1)->Arg(10);

void BM_RopeCopy(benchmark::State& state) {
  tessary::Rope rope(text_of_size(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    tessary::Rope copy = rope;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_RopeCopy)->Arg(1)->Arg(10);

void BM_StringCopy(benchmark::State& state) {
  const std::string& source = text_of_size(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string copy = source;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_StringCopy)->Arg(1)->Arg(10);

// An edit after a copy was taken: the copy on write of the edited path.
void BM_RopeInsertWhileACopyIsHeld(benchmark::State& state) {
  const std::string& source = text_of_size(10);
  tessary::Rope rope(source);
  std::mt19937_64 random(5);
  for (auto _ : state) {
    tessary::Rope snapshot = rope;
    rope.insert(ascii_offset(random, source), "x");
    benchmark::DoNotOptimize(snapshot);
  }
}
BENCHMARK(BM_RopeInsertWhileACopyIsHeld);

// A rope with the same text as Rope(text) but other chunk boundaries: built
// by appending pieces of an odd size, cut back to character boundaries.
tessary::Rope appended_in_pieces(const std::string& text) {
  constexpr std::size_t piece = 777;
  tessary::Rope rope;
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t end = std::min(text.size(), position + piece);
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    rope.insert(rope.len_bytes(), std::string_view(text).substr(position, end - position));
    position = end;
  }
  return rope;
}

// Every chunk of 10 MB in order, as a search or a save walks the text.
void BM_RopeForEachChunkWalk(benchmark::State& state) {
  const std::string& source = text_of_size(10);
  tessary::Rope rope(source);
  for (auto _ : state) {
    std::uint64_t sum = 0;
    rope.for_each_chunk(0, rope.len_bytes(), [&](std::string_view piece, std::uint64_t) {
      sum += static_cast<unsigned char>(piece.front());
      return true;
    });
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(BM_RopeForEachChunkWalk)->Unit(benchmark::kMicrosecond);

// Two equal 10 MB ropes that share no node and split their text differently.
void BM_RopeEqualDifferentlyChunked(benchmark::State& state) {
  const std::string& source = text_of_size(10);
  tessary::Rope left(source);
  tessary::Rope right = appended_in_pieces(source);
  for (auto _ : state) benchmark::DoNotOptimize(left == right);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(BM_RopeEqualDifferentlyChunked)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
