// Preferences, About and the session reflection: from the command to the
// page's "ready" (its first frame painted) with a warm view, and a theme
// change from the Preferences page on the program's side (the theme
// published, settings.toml saved, the page's theme script issued). The
// first paint needs an X display: run it under xvfb-run.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gtk_pump.h"
#include "chrome/dialog_panels/about.h"
#include "chrome/dialog_panels/prefs.h"
#include "chrome/dialog_panels/reflection.h"
#include "chrome/webview/asset.h"
#include "chrome/webview/hosts.h"
#include "chrome/webview/ipc_message.h"
#include "i18n/ui_text.h"
#include "platform/linux/gtk_panel_system.h"
#include "theme/palette.h"
#include "theme/theme.h"

namespace {

using tessary::bench::pump_until;
using tessary::bench::pump_for;

using namespace tessary;
using Clock = std::chrono::steady_clock;
namespace panels = chrome::dialog_panels;

// settings.toml goes to a scratch folder, never the account's.
const std::filesystem::path& scratch_config() {
  // The lambda runs on the first call alone; later calls just return the stored path. An existing
  // folder is accepted, so a second run of the program reuses the same one along with whatever it
  // holds.
  static const std::filesystem::path folder = [] {
    std::filesystem::path made = std::filesystem::temp_directory_path() / "tessary-bench-dialogs";
    std::filesystem::create_directories(made);
    ::setenv("XDG_CONFIG_HOME", made.c_str(), 1);
    return made;
  }();
  return folder;
}

// A panel system whose windows only remember that a script was run.
class StandInWindow final : public platform::PanelWindow {
 public:
  bool exists() const override { return true; }
  void show() override {}
  void hide() override {}
  void present() override {}
  void move_resize(const platform::PhysicalRect&) override {}
  void resize(std::int32_t, std::int32_t) override {}
  std::optional<platform::PhysicalRect> client_rect() const override { return std::nullopt; }
  void set_opacity(double) override {}
  void set_shape(std::span<const platform::ShapeSpan>) override {}
  void focus_view() override {}
  // No page runs the script here. DoNotOptimize only keeps the finished text alive, so its
  // building stays in the measured time and its execution does not.
  void run_script(std::string script) override { benchmark::DoNotOptimize(script.data()); }
  void start_timer(std::function<bool()>) override {}
  void stop_timer() override {}
  void destroy() override {}
  unsigned long native_id() const override { return 0; }
};

// Stands in for the desktop so that the theme change can be timed without a display. Creating a
// panel keeps its message callback, through which the benchmark then speaks as the page would.
class StandInSystem final : public platform::PanelSystem {
 public:
  std::expected<std::unique_ptr<platform::PanelWindow>, std::string> create_panel(const platform::PanelWindowSpec&,
                                                                                  platform::PanelCallbacks callbacks) override {
    message = callbacks.message;
    return std::make_unique<StandInWindow>();
  }
  std::optional<platform::PhysicalRect> owner_rect() const override { return platform::PhysicalRect{0, 0, 800, 600}; }
  std::optional<platform::PhysicalRect> work_area() const override { return std::nullopt; }
  platform::FrameExtents dialog_frame() const override { return {}; }
  void present_owner() override {}
  // Empty until create_panel has run, and replaced by each later panel. Calling it while empty
  // would throw std::bad_function_call.
  std::function<void(std::string_view)> message;
};

void BM_theme_change_from_page(benchmark::State& state) {
  // Has to come before Preferences opens, so that the settings saved by the messages below land in
  // the scratch folder.
  scratch_config();
  StandInSystem system;
  chrome::webview::PanelHosts hosts(system);
  std::vector<theme::Theme> themes = theme::list_themes();
  panels::open_preferences(hosts, themes, std::nullopt, [] {});
  // The two texts alternate (turn 0 sends index 0, turn 1 sends index 1, turn 2 index 0 again), so
  // each message names a different theme from the one before.
  const std::string texts[] = {R"({"type":"themeChanged","index":0})", R"({"type":"themeChanged","index":1})"};
  std::size_t turn = 0;
  for (auto _ : state) system.message(texts[turn++ % 2]);
}
BENCHMARK(BM_theme_change_from_page)->Unit(benchmark::kMillisecond);

// A null system means that GTK found no display. The hosts are built on *system and are declared
// after it, so they are destroyed first; the unique_ptr keeps the system's address fixed if the
// struct is moved.
struct Desktop {
  GtkWindow* owner = nullptr;
  std::unique_ptr<platform::GtkPanelSystem> system;
  std::unique_ptr<chrome::webview::PanelHosts> hosts;
  bool ready = false;
};

// One desktop for the run, with its view warmed; the panel system tells
// when a page posts "ready" by the handler the hosts give each window.
Desktop& desktop() {
  static Desktop instance = [] {
    Desktop made;
    // The variable is set before GTK starts, because GLib remembers the user's configuration
    // folder once it has looked it up.
    scratch_config();
    // GDK heeds this only before GTK is initialised. With X11 as the sole choice, a session
    // without an X server fails in the next check.
    gdk_set_allowed_backends("x11");
    // Unlike gtk_init, gtk_init_check reports a missing display instead of ending the program. The
    // half-made desktop goes back with its system null, which measure() turns into a skipped
    // benchmark.
    if (gtk_init_check(nullptr, nullptr) == FALSE) return made;
    made.owner = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_default_size(made.owner, 800, 600);
    gtk_widget_show_all(GTK_WIDGET(made.owner));
    pump_for(std::chrono::milliseconds(100));
    made.system = std::make_unique<platform::GtkPanelSystem>(
        made.owner,
        platform::PanelSystemServices{
            [](std::string_view address) { return chrome::webview::serve_panel_asset(address); },
            [](const std::string&) {}},
        platform::PanelViewOptions{});
    made.hosts = std::make_unique<chrome::webview::PanelHosts>(*made.system);
    made.system->prewarm();
    // The view may not exist yet, so the null test has to come before WebKit is asked about its
    // loading.
    pump_until([&] {
      return made.system->warm_view() != nullptr && !webkit_web_view_is_loading(made.system->warm_view());
    });
    pump_for(std::chrono::milliseconds(200));
    return made;
  }();
  return instance;
}

// The panel's own window and page, shown through its host as its command
// shows it, with a handler that notes "ready"; the time to it in seconds.
using Show = std::function<bool(Desktop&, chrome::webview::MessageHandler)>;

// Gives nothing when the panel could not be shown or "ready" did not come. The handler sets
// d.ready from inside the main loop, so the wait has to pump that loop rather than block.
std::optional<double> first_paint(Desktop& d, const Show& show) {
  // The previous sample left this true; without the reset the wait would end at once.
  d.ready = false;
  const auto start = Clock::now();
  const bool shown = show(d, [&d](std::string_view text) {
    if (auto message = chrome::webview::receive_ipc_message(text);
        message && std::holds_alternative<chrome::webview::ipc::Ready>(*message)) {
      d.ready = true;
    }
  });
  if (!shown || !pump_until([&] { return d.ready; })) return std::nullopt;
  // Read before the panel is closed, so that neither the closing nor the 30 ms of pumping after it
  // enters the sample.
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // The caller's Show does not tell which kind of panel it opened, so both places are tried: the
  // modal one for About and the reflection, the dialog slot for Preferences.
  if (auto modal = d.hosts->active_modal()) d.hosts->close_panel(*modal);
  if (auto prefs = d.hosts->dialog(chrome::webview::DialogSlot::PREFS_WINDOW)) d.hosts->close_panel(*prefs);
  pump_for(std::chrono::milliseconds(30));
  return seconds;
}

// Called from within the Show functions, so deriving the palette counts towards the time to first
// paint.
chrome::webview::HostSpec spec(std::string class_name, std::int32_t width, std::int32_t height) {
  return {std::move(class_name), "Tessary", width, height, theme::css_hex_color(theme::derive_palette().surface)};
}

void measure(benchmark::State& state, const Show& show) {
  Desktop& d = desktop();
  if (d.system == nullptr) {
    state.SkipWithError("no X display: run under xvfb-run");
    return;
  }
  std::vector<double> samples;
  for (auto _ : state) {
    const std::optional<double> seconds = first_paint(d, show);
    if (!seconds) {
      state.SkipWithError("the page never sent ready");
      return;
    }
    samples.push_back(*seconds);
    // Reports only the seconds from first_paint(), which is why the benchmarks that come through
    // here are registered with UseManualTime.
    state.SetIterationTime(*seconds);
  }
  std::sort(samples.begin(), samples.end());
  // With 20 samples this is index 10 of the sorted list, the upper of the two middle values.
  // Seconds become milliseconds.
  state.counters["median_ms"] = samples[samples.size() / 2] * 1000;
  state.counters["max_ms"] = samples.back() * 1000;
}

void BM_warm_preferences_first_paint(benchmark::State& state) {
  measure(state, [](Desktop& d, chrome::webview::MessageHandler handler) {
    // The theme list is read inside the timed part, as it belongs to opening the page. The page
    // builder below refers to this local, so it must not be called after this function returns.
    const std::vector<theme::Theme> themes = theme::list_themes();
    return d.hosts->show_dialog_webview(
        chrome::webview::DialogSlot::PREFS_WINDOW, spec("TessaryPrefsPanel", 400, 270),
        [&themes] { return panels::build_prefs_page(themes); }, std::move(handler));
  });
}

void BM_warm_about_first_paint(benchmark::State& state) {
  measure(state, [](Desktop& d, chrome::webview::MessageHandler handler) {
    std::optional<std::string> page = panels::build_about_page(i18n::ui_text());
    // A page that could not be built gives false here without showing a window, and measure() then
    // skips the benchmark.
    return page && d.hosts->show_modal_webview(spec("TessaryAboutPanel", 360, 320), std::move(*page),
                                               std::move(handler), nullptr);
  });
}

void BM_warm_reflection_first_paint(benchmark::State& state) {
  measure(state, [](Desktop& d, chrome::webview::MessageHandler handler) {
    // Fixed figures, so that each sample builds and paints the same page.
    neuro::SessionReflection reflection;
    reflection.kind = static_cast<std::uint32_t>(neuro::ReflectionKind::WordsMoving);
    reflection.net_words = 412;
    reflection.flow_minutes = 25;
    reflection.set_aside = 2;
    std::optional<std::string> page =
        panels::build_reflection_page(panels::reflection_texts(reflection, i18n::ui_text()), i18n::ui_text());
    return page && d.hosts->show_modal_webview(spec("TessaryReflectionPanel", 380, 180), std::move(*page),
                                               std::move(handler), nullptr);
  });
}

// The fixed count gives the median and maximum 20 samples, instead of a number the library picks
// from the timings.
BENCHMARK(BM_warm_preferences_first_paint)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_warm_about_first_paint)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_warm_reflection_first_paint)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
