// The history service's share of a turn of the UI thread with nothing due:
// draining an empty reply channel and evaluating the snapshot rule. The
// allocations are counted by replacing the global allocation functions of
// this program; the turn must make none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "chronicle/state.h"

namespace {

std::atomic<std::int64_t> g_allocations{0};

void* counted_alloc(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

void* operator new(std::size_t size) { return counted_alloc(size); }
void* operator new[](std::size_t size) { return counted_alloc(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using namespace tessary;
using namespace tessary::chronicle;

void BM_HistoryTurnWithNothingDue(benchmark::State& state) {
  auto [command_sender, command_receiver] = make_channel<ChronicleCommand>();
  auto [reply_sender, reply_receiver] = make_channel<ChronicleReply>();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  std::thread ended([finished] { finished->store(true); });
  while (!finished->load()) std::this_thread::yield();
  ChronicleState service(std::move(command_sender), std::move(reply_receiver),
                         ChronicleWorker{std::move(ended), finished});
  // Dirty, but the last edit is a second old: not due.
  SteadyInstant now = std::chrono::steady_clock::now();
  service.note_edit(now);
  now += std::chrono::seconds(1);
  const std::int64_t before = g_allocations.load();
  for (auto _ : state) {
    service.drain_chronicle_replies(now);
    benchmark::DoNotOptimize(service.snapshot_due(now));
  }
  state.counters["allocations_per_turn"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HistoryTurnWithNothingDue);

}  // namespace

BENCHMARK_MAIN();
