// What a style snapshot and an undo record of a whole-document replacement
// cost, on the 150,000-word corpus beside a 10 KB document: the time to take
// a snapshot (rich and raw), the bytes it allocates, and the bytes the undo
// record of `replace_all` keeps beyond the document it leaves. Bytes are
// counted by replacing the global allocation functions of this program.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "corpus/corpus.h"
#include "corpus/corpus_document.h"
#include "editor/target.h"
#include "markdown/from_markdown.h"

namespace {

std::atomic<std::int64_t> g_live_bytes{0};
std::atomic<std::int64_t> g_allocated_bytes{0};

void* counted_alloc(std::size_t size) {
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  const auto usable = static_cast<std::int64_t>(malloc_usable_size(memory));
  g_live_bytes.fetch_add(usable, std::memory_order_relaxed);
  g_allocated_bytes.fetch_add(usable, std::memory_order_relaxed);
  return memory;
}

void counted_free(void* memory) {
  if (memory == nullptr) return;
  g_live_bytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(memory)), std::memory_order_relaxed);
  std::free(memory);
}

}  // namespace

void* operator new(std::size_t size) { return counted_alloc(size); }
void* operator new[](std::size_t size) { return counted_alloc(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted_alloc(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted_alloc(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* memory) noexcept { counted_free(memory); }
void operator delete[](void* memory) noexcept { counted_free(memory); }
void operator delete(void* memory, std::size_t) noexcept { counted_free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { counted_free(memory); }

namespace {

using namespace tessary;

const std::string& corpus_text() {
  static const std::string text = corpus::generate_novel();
  return text;
}

const std::string& small_text() {
  static const std::string text = corpus::generate_document_of_size(10 * 1024);
  return text;
}

// The rich editor on the document as the Markdown reader gives it.
editor::Editor rich_editor(const std::string& markdown) {
  return editor::Editor(editor::WysiwygEditor(document::Document::from_parsed(markdown::from_markdown(markdown))));
}

void style_snapshot(benchmark::State& state, editor::Editor& target) {
  // The first one brings the raw fence index up to the end.
  benchmark::DoNotOptimize(target.style_snapshot());
  std::int64_t allocated = 0;
  std::int64_t snapshots = 0;
  for (auto _ : state) {
    const std::int64_t before = g_allocated_bytes.load(std::memory_order_relaxed);
    std::unique_ptr<editor::StyleSnapshot> snapshot = target.style_snapshot();
    allocated += g_allocated_bytes.load(std::memory_order_relaxed) - before;
    ++snapshots;
    benchmark::DoNotOptimize(snapshot.get());
  }
  state.counters["bytes_per_snapshot"] = static_cast<double>(allocated) / static_cast<double>(snapshots);
  state.counters["text_bytes"] = static_cast<double>(target.text_len());
}

void BM_StyleSnapshotRichCorpus(benchmark::State& state) {
  static editor::Editor target = rich_editor(corpus_text());
  style_snapshot(state, target);
}
BENCHMARK(BM_StyleSnapshotRichCorpus)->Unit(benchmark::kNanosecond);

void BM_StyleSnapshotRich10KB(benchmark::State& state) {
  static editor::Editor target = rich_editor(small_text());
  style_snapshot(state, target);
}
BENCHMARK(BM_StyleSnapshotRich10KB)->Unit(benchmark::kNanosecond);

void BM_StyleSnapshotRawCorpus(benchmark::State& state) {
  static editor::Editor target{editor::RawEditor(Rope(corpus_text()))};
  style_snapshot(state, target);
}
BENCHMARK(BM_StyleSnapshotRawCorpus)->Unit(benchmark::kNanosecond);

void BM_StyleSnapshotRaw10KB(benchmark::State& state) {
  static editor::Editor target{editor::RawEditor(Rope(small_text()))};
  style_snapshot(state, target);
}
BENCHMARK(BM_StyleSnapshotRaw10KB)->Unit(benchmark::kNanosecond);

// A character typed in the middle and taken out again, with a snapshot
// after each edit, as layout takes one after every keystroke. The raw
// snapshot first brings the fence index up to the end again from the edited
// line, which the figures beside the ones above show.
void edit_then_snapshot(benchmark::State& state, editor::Editor& target) {
  std::uint64_t middle = target.text_len() / 2;
  const Rope text = target.text();
  while (middle > 0 && !text.is_char_boundary(middle)) --middle;
  for (auto _ : state) {
    target.replace_range(middle, middle, "x");
    benchmark::DoNotOptimize(target.style_snapshot());
    target.replace_range(middle, middle + 1, "");
    benchmark::DoNotOptimize(target.style_snapshot());
  }
}

void BM_TypeAndSnapshotRichCorpus(benchmark::State& state) {
  static editor::Editor target = rich_editor(corpus_text());
  edit_then_snapshot(state, target);
}
BENCHMARK(BM_TypeAndSnapshotRichCorpus)->Unit(benchmark::kMicrosecond);

void BM_TypeAndSnapshotRawCorpus(benchmark::State& state) {
  static editor::Editor target{editor::RawEditor(Rope(corpus_text()))};
  edit_then_snapshot(state, target);
}
BENCHMARK(BM_TypeAndSnapshotRawCorpus)->Unit(benchmark::kMicrosecond);

void BM_TypeAndSnapshotRaw10KB(benchmark::State& state) {
  static editor::Editor target{editor::RawEditor(Rope(small_text()))};
  edit_then_snapshot(state, target);
}
BENCHMARK(BM_TypeAndSnapshotRaw10KB)->Unit(benchmark::kMicrosecond);

// The bytes an undo record of `replace_all` keeps: what the replacement adds
// to the live heap, less what the replaced document's own new storage takes
// (measured by building a document from the same contents). The old
// contents are kept alive by a copy of the document taken beforehand, so
// that in both measurements they stay where they were.
void replace_all_record(benchmark::State& state, const std::string& markdown) {
  const document::ParsedDocument contents = markdown::from_markdown(markdown + "\nOne more line.\n");
  double record_bytes = 0;
  double document_bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    editor::Editor target = rich_editor(markdown);
    const document::Document kept = target.rich()->document();
    std::int64_t before = g_live_bytes.load(std::memory_order_relaxed);
    {
      document::Document fresh = document::Document::from_parsed(contents);
      document_bytes = static_cast<double>(g_live_bytes.load(std::memory_order_relaxed) - before);
    }
    before = g_live_bytes.load(std::memory_order_relaxed);
    state.ResumeTiming();
    target.rich()->replace_all(contents, 0);
    state.PauseTiming();
    record_bytes = static_cast<double>(g_live_bytes.load(std::memory_order_relaxed) - before) - document_bytes;
    state.ResumeTiming();
  }
  state.counters["record_bytes"] = record_bytes;
  state.counters["document_bytes"] = document_bytes;
}

void BM_ReplaceAllUndoRecordCorpus(benchmark::State& state) { replace_all_record(state, corpus_text()); }
BENCHMARK(BM_ReplaceAllUndoRecordCorpus)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReplaceAllUndoRecord10KB(benchmark::State& state) { replace_all_record(state, small_text()); }
BENCHMARK(BM_ReplaceAllUndoRecord10KB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
