// The find bar in real WebKit: from Ctrl+F (the bar made, warm view ready)
// to its page's "ready" (its first frame painted), and a hidden bar shown
// again to its "ready". Needs an X display: run it under xvfb-run.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "gtk_pump.h"
#include "chrome/popups/find_bar.h"
#include "chrome/webview/asset.h"
#include "chrome/webview/hosts.h"
#include "core/clock.h"
#include "platform/linux/gtk_panel_system.h"

namespace {

using tessary::bench::pump_until;

using namespace tessary;
using Steady = std::chrono::steady_clock;

// hosts is built on *system and declared after it, so it is destroyed first. The system object
// sits on the heap, so its address stays the same when the struct is returned from the lambda in
// desktop().
struct Desktop {
  GtkWindow* owner = nullptr;
  std::unique_ptr<platform::GtkPanelSystem> system;
  std::unique_ptr<chrome::webview::PanelHosts> hosts;
};

// Built on the first call and shared by both benchmarks, so GTK setup and warm-up run once per
// process. Without a display the early return leaves system null, which callers test before they
// use system or hosts.
Desktop& desktop() {
  static Desktop instance = [] {
    Desktop made;
    gdk_set_allowed_backends("x11");
    if (gtk_init_check(nullptr, nullptr) == FALSE) return made;
    made.owner = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_default_size(made.owner, 900, 700);
    gtk_widget_show_all(GTK_WIDGET(made.owner));
    made.system = std::make_unique<platform::GtkPanelSystem>(
        made.owner,
        platform::PanelSystemServices{
            [](std::string_view address) { return chrome::webview::serve_panel_asset(address); },
            [](const std::string&) {}},
        platform::PanelViewOptions{});
    made.hosts = std::make_unique<chrome::webview::PanelHosts>(*made.system);
    made.system->prewarm();
    // Pumps until the warm view exists and has stopped loading, to keep that load out of the first
    // timed sample.
    pump_until([&] { return made.system->warm_view() != nullptr && !webkit_web_view_is_loading(made.system->warm_view()); });
    return made;
  }();
  return instance;
}

void report(benchmark::State& state, std::vector<double> samples) {
  // The middle index and back() below need at least one sample.
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  // With 15 samples this is index 7, the eighth fastest; an even count takes the upper of the two
  // middle values. Samples are in seconds, hence the factor of 1000.
  state.counters["median_ms"] = samples[samples.size() / 2] * 1000;
  state.counters["max_ms"] = samples.back() * 1000;
}

// True once the bar has stopped waiting, whatever ended the wait. The timed loops therefore also
// check the elapsed time, to tell a paint from the fallback.
bool ready(const chrome::popups::FindBar& bar) { return bar.phase() != chrome::popups::RevealPhase::WaitReady; }

// A new bar each time (the window made, its page loaded and painted).
void BM_find_bar_first_paint_warm(benchmark::State& state) {
  Desktop& d = desktop();
  if (!d.system) {
    state.SkipWithError("no X display: run under xvfb-run");
    return;
  }
  std::vector<double> samples;
  for (auto _ : state) {
    // Constructed before the clock starts, so the sample covers show_empty() and the wait, not the
    // constructor.
    auto bar = std::make_unique<chrome::popups::FindBar>(*d.hosts, *d.system, SystemClock::instance(),
                                                         chrome::popups::FindBarTexts{}, "{} of {}", "No matches");
    const auto start = Steady::now();
    bar->show_empty();
    const bool painted = pump_until([&] { return ready(*bar); });
    const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
    // 400 ms is the fallback without "ready": not a paint.
    if (!painted || seconds >= 0.399) {
      state.SkipWithError("the page never sent ready");
      return;
    }
    samples.push_back(seconds);
    // The benchmark uses manual time, so only this value counts; making and destroying the bar do
    // not.
    state.SetIterationTime(seconds);
    bar.reset();
    // The condition never holds, so only the zero-second argument bounds this call.
    pump_until([] { return false; }, std::chrono::seconds(0));
  }
  report(state, samples);
}
BENCHMARK(BM_find_bar_first_paint_warm)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

// The same bar hidden and shown again.
void BM_find_bar_shown_again(benchmark::State& state) {
  Desktop& d = desktop();
  if (!d.system) {
    state.SkipWithError("no X display: run under xvfb-run");
    return;
  }
  chrome::popups::FindBar bar(*d.hosts, *d.system, SystemClock::instance(), chrome::popups::FindBarTexts{},
                              "{} of {}", "No matches");
  bar.show_empty();
  // The first show is waited for but not timed, so the samples cover only later shows of this same
  // bar.
  pump_until([&] { return ready(bar); });
  std::vector<double> samples;
  for (auto _ : state) {
    bar.dismiss();
    // The bar has to be fully hidden before the clock starts, otherwise the sample would include
    // the end of the dismissal or show a bar still on screen.
    if (!pump_until([&] { return bar.hidden(); })) {
      state.SkipWithError("the bar never hid");
      return;
    }
    const auto start = Steady::now();
    bar.show_empty();
    const bool painted = pump_until([&] { return ready(bar); });
    const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
    // Same limit as above: a wait that ends at the fallback is rejected instead of entering the
    // median.
    if (!painted || seconds >= 0.399) {
      state.SkipWithError("the page never sent ready");
      return;
    }
    samples.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  report(state, samples);
}
BENCHMARK(BM_find_bar_shown_again)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
