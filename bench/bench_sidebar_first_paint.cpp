// The sidebar's first paint with the 40-chapter outline of the corpus, warm
// (a view warmed in the background, the closed chapters' scenes cached):
// from the open call, outline and page included, to the page's "ready";
// and shown again after it was hidden, to "ready". Needs an X display: run
// it under xvfb-run.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "gtk_pump.h"
#include "chrome/shell/sidebar.h"
#include "chrome/shell/sidebar_window.h"
#include "chrome/sidebar_panel/page.h"
#include "chrome/webview/asset.h"
#include "chrome/webview/hosts.h"
#include "history_chapters.h"
#include "manuscript/manuscript.h"
#include "platform/linux/gtk_panel_system.h"
#include "settings/settings_globals.h"

namespace {

using tessary::bench::pump_until;
using tessary::bench::pump_for;

using namespace tessary;
using Clock = std::chrono::steady_clock;
using chrome::sidebar_panel::RevealPhase;

// What both benchmarks share for the life of the process. The hosts are built from a reference to
// the panel system, so they are declared after it and destroyed before it. The cache is filled by
// warm_up and read again by each later outline call.
struct Desktop {
  GtkWindow* owner = nullptr;
  std::unique_ptr<platform::GtkPanelSystem> system;
  std::unique_ptr<chrome::webview::PanelHosts> hosts;
  bench::ScratchFolder folder;
  std::optional<manuscript::Manuscript> book;
  chrome::shell::StructureCache cache;
};

// Built once, on the first call, and handed out by reference afterwards. Without a display the
// early return leaves system null, which is what the benchmarks test before they touch anything
// else.
Desktop& desktop() {
  static Desktop made = [] {
    Desktop d;
    // GDK takes the backend choice only before it is initialised, so this has to come ahead of
    // gtk_init_check.
    gdk_set_allowed_backends("x11");
    if (gtk_init_check(nullptr, nullptr) == FALSE) return d;
    d.owner = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_default_size(d.owner, 1000, 800);
    gtk_widget_show_all(GTK_WIDGET(d.owner));
    pump_for(std::chrono::milliseconds(100));
    d.system = std::make_unique<platform::GtkPanelSystem>(
        d.owner,
        platform::PanelSystemServices{
            [](std::string_view address) { return chrome::webview::serve_panel_asset(address); },
            [](const std::string&) {}});
    d.hosts = std::make_unique<chrome::webview::PanelHosts>(*d.system);
    manuscript::ensure_manuscript(d.folder.path());
    // The chapter files must be on disk before load_manuscript reads the folder.
    for (const auto& [name, text] : bench::chapters()) std::ofstream(d.folder.path() / name, std::ios::binary) << text;
    d.book = manuscript::load_manuscript(d.folder.path());
    return d;
  }();
  return made;
}

// Takes chapter-01.md as the open chapter, with one scene given directly; the other chapters go
// through the shared cache.
std::vector<chrome::sidebar_panel::OutlineFile> outline(Desktop& d) {
  return chrome::shell::build_structure_model(d.cache, *d.book, d.folder.path() / "chapter-01.md",
                                              {{"Open scene", true}}, settings::scene_detection());
}

// Run before any timing: waits until the prewarmed view exists and has stopped loading, then
// builds one outline and drops it, only to fill the cache.
void warm_up(Desktop& d) {
  d.system->prewarm();
  pump_until([&] { return d.system->warm_view() != nullptr && !webkit_web_view_is_loading(d.system->warm_view()); });
  pump_for(std::chrono::milliseconds(200));
  outline(d);
}

// Takes samples in seconds and reports milliseconds. The vector is a copy, so sorting leaves the
// caller's order alone. With 20 samples the median is index 10, the eleventh smallest.
void report(benchmark::State& state, std::vector<double> samples) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  state.counters["median_ms"] = samples[samples.size() / 2] * 1000;
  state.counters["max_ms"] = samples.back() * 1000;
}

// At namespace scope because the windows are given its address, so it outlives each of them.
const std::optional<std::filesystem::path> NO_MANUSCRIPT;

// The goals pane alone (no outline): the yardstick for the outline's share.
void BM_sidebar_first_paint_warm(benchmark::State& state) {
  const bool with_outline = state.range(0) != 0;
  Desktop& d = desktop();
  if (!d.system) {
    state.SkipWithError("no X display: run under xvfb-run");
    return;
  }
  warm_up(d);
  std::vector<double> samples;
  for (auto _ : state) {
    // The clock starts before the page is made, so building the outline counts towards the sample.
    const auto start = Clock::now();
    // 1: the structure pane with the outline; 2: the outline built into
    // the hidden structure pane, the goals pane shown; 0: no outline.
    auto page = chrome::sidebar_panel::sidebar_page(
        state.range(0) == 1 ? chrome::sidebar_panel::SidebarPane::Structure : chrome::sidebar_panel::SidebarPane::Goals,
        {}, with_outline ? outline(d) : std::vector<chrome::sidebar_panel::OutlineFile>{});
    auto window = chrome::shell::SidebarWindow::open(*d.hosts, {20, 60, 280, 700}, std::move(*page), &NO_MANUSCRIPT,
                                                     SystemClock::instance(), {});
    // Pumping the GTK loop is what lets the page's message arrive; leaving WaitReady ends the
    // measured span.
    if (!window || !pump_until([&] { return window->phase() != RevealPhase::WaitReady; })) {
      state.SkipWithError("the sidebar never sent ready");
      return;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    samples.push_back(seconds);
    state.SetIterationTime(seconds);
    // The sample is already taken, so closing the window and letting its events run out is not
    // counted and does not spill into the next round.
    window->destroy();
    pump_for(std::chrono::milliseconds(20));
  }
  report(state, samples);
}

// One window serves all rounds. Its page, outline and first opening lie outside the timing, so a
// sample covers only reveal to ready.
void BM_sidebar_shown_again(benchmark::State& state) {
  Desktop& d = desktop();
  if (!d.system) {
    state.SkipWithError("no X display: run under xvfb-run");
    return;
  }
  warm_up(d);
  auto page = chrome::sidebar_panel::sidebar_page(chrome::sidebar_panel::SidebarPane::Structure, {}, outline(d));
  auto window = chrome::shell::SidebarWindow::open(*d.hosts, {20, 60, 280, 700}, std::move(*page), &NO_MANUSCRIPT,
                                                   SystemClock::instance(), {});
  // Waits for Idle, not just for ready, so that the first fade_out starts from a finished reveal.
  if (!window || !pump_until([&] { return window->phase() == RevealPhase::Idle; })) {
    state.SkipWithError("the sidebar never appeared");
    return;
  }
  std::vector<double> samples;
  for (auto _ : state) {
    window->fade_out();
    if (!pump_until([&] { return window->hidden(); })) {
      state.SkipWithError("the sidebar never hid");
      return;
    }
    const auto start = Clock::now();
    window->reveal({20, 60, 280, 700});
    if (!pump_until([&] { return window->phase() != RevealPhase::WaitReady; })) {
      state.SkipWithError("the sidebar never sent ready again");
      return;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    samples.push_back(seconds);
    state.SetIterationTime(seconds);
    // Lets the reveal finish, untimed, before the next round hides the window again.
    pump_until([&] { return window->phase() == RevealPhase::Idle; });
  }
  report(state, samples);
}

}  // namespace

// The argument picks the case inside the benchmark: outline shown, outline built but hidden, then
// none as the baseline.
BENCHMARK(BM_sidebar_first_paint_warm)->Arg(1)->Arg(2)->Arg(0)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sidebar_shown_again)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
