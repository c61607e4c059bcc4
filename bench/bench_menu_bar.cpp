// The menu bar on GTK: assembling it from the menu tables (on the way to the
// window's first frame) and refilling Open Recent after a save or an open.
// Needs an X display (run under xvfb-run).
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "chrome/shell/app.h"
#include "chrome/shell/menu_bar.h"
#include "platform/linux/gtk_menu_bar.h"
#include "session/session.h"

namespace {

using namespace tessary;

// Times assembling a GTK menu bar and rebuilding its recent-files menu. Both benchmarks first ask
// gtk_ready, which tries to initialise GTK once and remembers the answer, and skip with an error
// if there is no display. Each then works from a session of eight files on disk, and drain_gtk
// handles the pending events while the clock is paused, so one iteration's leftovers are not
// charged to the next.
bool gtk_ready() {
  static const bool ready = gtk_init_check(nullptr, nullptr) != FALSE;
  return ready;
}

void drain_gtk() {
  while (gtk_events_pending() != FALSE) gtk_main_iteration_do(FALSE);
}

// A session that remembers `count` files which exist.
session::SessionState session_with_recent_files(const std::filesystem::path& folder, int count) {
  session::SessionState state;
  std::filesystem::create_directories(folder);
  for (int i = 0; i < count; ++i) {
    const std::filesystem::path path = folder / ("chapter-" + std::to_string(i) + ".md");
    std::ofstream(path) << "text\n";
    session::record_file_state(state, path, 0, 0, 0, 0);
  }
  return state;
}

void BM_AssembleMenuBar(benchmark::State& state) {
  if (!gtk_ready()) {
    state.SkipWithError("no X display");
    return;
  }
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tessary-bench-menu-bar";
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration gets a new app and bar, so every assembly starts from an empty bar.
    auto app = std::make_unique<chrome::shell::App>();
    app->session = session_with_recent_files(folder, 8);
    auto bar = std::make_unique<platform::GtkMenuBarWidget>();
    state.ResumeTiming();
    chrome::shell::assemble_menu_bar(*app, *bar);
    state.PauseTiming();
    // The bar goes before the app it was assembled with, and the events this raises are drained
    // before timing resumes.
    bar.reset();
    app.reset();
    drain_gtk();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_AssembleMenuBar)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_RebuildRecentMenu(benchmark::State& state) {
  if (!gtk_ready()) {
    state.SkipWithError("no X display");
    return;
  }
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tessary-bench-recent-menu";
  chrome::shell::App app;
  app.session = session_with_recent_files(folder, 8);
  // Declared after app, so it is destroyed first.
  platform::GtkMenuBarWidget bar;
  chrome::shell::assemble_menu_bar(app, bar);
  for (auto _ : state) {
    chrome::shell::rebuild_recent_menu(app);
    state.PauseTiming();
    drain_gtk();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RebuildRecentMenu)->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace

BENCHMARK_MAIN();
