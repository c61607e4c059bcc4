// The demonstration's costs: building the script; one turn that types a
// character, beside a typed key of the writer in the same document; and,
// played at its own pace over the whole script with the real clock and the
// loop's sleeps, how late each step is released against its due instant.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "chrome/shell/app.h"
#include "chrome/shell/demo_drive.h"
#include "chrome/shell/demo_driver.h"
#include "chrome/shell/demo_script.h"
#include "chrome/shell/event_loop.h"
#include "chrome/shell/key_input.h"
#include "chrome/shell/per_turn.h"
#include "corpus/corpus.h"
#include "shell_stand_ins.h"

namespace {

using namespace tessary;
using namespace tessary::bench;
using namespace std::chrono_literals;

void BM_BuildDemoScript(benchmark::State& state) {
  for (auto _ : state) {
    chrome::shell::DemoScript script = chrome::shell::build_demo_script();
    benchmark::DoNotOptimize(script.size());
  }
}
BENCHMARK(BM_BuildDemoScript)->Unit(benchmark::kMicrosecond);

// The demonstration step of a turn in which the script types one character, in a
// 10 KB document with the caret mid-text.
void BM_DemoTurnTypesACharacter10KB(benchmark::State& state) {
  FakeClock clock;
  ShellHarness h(corpus::generate_document_of_size(10 * 1024), clock);
  h.caret_mid();
  // One character due every 100 ms: each turn below releases exactly one.
  chrome::shell::DemoScript script;
  for (int i = 0; i < 10000; ++i) script.push_back(chrome::shell::demo_step::TypeChar{100ms, U'e'});
  h.app.demo = chrome::shell::make_demo_driver(std::move(script), clock.steady_now());
  time_turns(state, h, clock, 100ms, [&] { chrome::shell::advance_demo(h.app, h.loop); });
}
BENCHMARK(BM_DemoTurnTypesACharacter10KB)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The peer: the writer's key press in the same document.
void BM_KeyPress10KBPeer(benchmark::State& state) {
  FakeClock clock;
  ShellHarness h(corpus::generate_document_of_size(10 * 1024), clock);
  h.caret_mid();
  const platform::KeyInput key{.text = "e"};
  time_turns(state, h, clock, 100ms, [&] { chrome::shell::handle_key_press(h.app, h.loop, key); });
}
BENCHMARK(BM_KeyPress10KBPeer)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The whole script at its own pace (about three minutes): each turn runs the
// per-turn work and then sleeps until the instant the loop would wait for,
// as the event loop does without other events. The render channel is
// emptied every turn, as the render thread would.
void BM_DemoReleaseLateness(benchmark::State& state) {
  for (auto _ : state) {
    ShellHarness h("", SystemClock::instance());
    std::vector<SteadyInstant::duration> lateness;
    h.app.hooks.demonstration = chrome::shell::demo_turn;
    h.app.demo = chrome::shell::make_demo_driver(chrome::shell::build_demo_script(), SystemClock::instance().steady_now());
    h.app.demo->lateness = &lateness;
    const auto started = std::chrono::steady_clock::now();
    while (h.app.demo) {
      chrome::shell::about_to_wait(h.app, h.loop);
      h.drain();
      if (const std::optional<SteadyInstant> wake = h.loop.control_flow().wait_until) {
        std::this_thread::sleep_until(*wake);
      }
    }
    std::vector<double> ms;
    for (const auto late : lateness) ms.push_back(std::chrono::duration<double, std::milli>(late).count());
    state.counters["steps"] = static_cast<double>(ms.size());
    state.counters["median_late_ms"] = percentile(ms, 0.5);
    state.counters["p99_late_ms"] = percentile(ms, 0.99);
    state.counters["max_late_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    state.counters["script_s"] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
}
BENCHMARK(BM_DemoReleaseLateness)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
