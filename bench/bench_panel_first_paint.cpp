// How long a panel takes from the open call to its page's "ready" (its first
// frame painted), with a bare WebKit view loading a one-line page beside it
// as the yardstick, and what the panels cost in memory. Needs an X display:
// run it under xvfb-run (the README says how).
//
//   cold: the first view of a fresh process, without a warm view; run the
//         program once per figure (--benchmark_filter=cold_panel or
//         cold_bare), five times;
//   warm: after the hidden view has warmed up, 30 opens of a test modal
//         (median in the counter "median_ms").
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gtk_pump.h"
#include "chrome/webview/asset.h"
#include "chrome/webview/hosts.h"
#include "chrome/webview/ipc_message.h"
#include "chrome/webview/page.h"
#include "platform/linux/gtk_panel_system.h"
#include "theme/palette.h"

namespace {

using tessary::bench::pump_until;
using tessary::bench::pump_for;

using namespace tessary;
using Clock = std::chrono::steady_clock;

constexpr std::string_view TEST_PAGE = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>{{SHARED_CSS}}</style></head>
<body><img src="tessary://panel/logo.png" style="width:240px"><h1>{{TITLE}}</h1><p>Version 0.1.0</p>
<script>{{SHARED_JS}}</script></body></html>)";

// The bare view's page: one line, ready after one composited frame as the
// shared script reports it.
constexpr const char* BARE_PAGE =
    "<p>x</p><script>requestAnimationFrame(function(){requestAnimationFrame(function(){"
    "window.webkit.messageHandlers.tessary.postMessage('ready');});});</script>";

struct Desktop {
  GtkWindow* owner = nullptr;
  std::unique_ptr<platform::GtkPanelSystem> system;
  std::unique_ptr<chrome::webview::PanelHosts> hosts;
  std::string page;
};

Desktop& desktop() {
  static Desktop instance = [] {
    Desktop made;
    gdk_set_allowed_backends("x11");
    if (gtk_init_check(nullptr, nullptr) == FALSE) return made;
    made.owner = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_default_size(made.owner, 800, 600);
    gtk_widget_show_all(GTK_WIDGET(made.owner));
    pump_for(std::chrono::milliseconds(100));
    platform::PanelViewOptions options;
    options.hardware_acceleration = std::getenv("TESSARY_BENCH_PANEL_GPU") != nullptr;
    made.system = std::make_unique<platform::GtkPanelSystem>(
        made.owner,
        platform::PanelSystemServices{
            [](std::string_view address) { return chrome::webview::serve_panel_asset(address); },
            [](const std::string&) {}},
        options);
    made.hosts = std::make_unique<chrome::webview::PanelHosts>(*made.system);
    const chrome::webview::FillEntry entries[] = {{"TITLE", "About Tessary", chrome::webview::FillContext::Html}};
    made.page = *chrome::webview::compose_page(TEST_PAGE, entries);
    return made;
  }();
  return instance;
}

// Opens the test modal and waits for its ready; the time in seconds.
std::optional<double> open_test_modal(Desktop& d) {
  bool ready = false;
  const auto start = Clock::now();
  const bool opened = d.hosts->show_modal_webview(
      {"TessaryAboutPanel", "About Tessary", 360, 320, "#f3f3f3"}, d.page,
      [&](std::string_view text) {
        if (auto message = chrome::webview::receive_ipc_message(text);
            message && std::holds_alternative<chrome::webview::ipc::Ready>(*message)) {
          ready = true;
        }
      },
      nullptr);
  if (!opened || !pump_until([&] { return ready; })) return std::nullopt;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  d.hosts->close_panel(*d.hosts->active_modal());
  pump_for(std::chrono::milliseconds(20));
  return seconds;
}

// A bare view in a plain window, related to the warm view when there is one.
std::optional<double> open_bare_view(Desktop& d) {
  bool ready = false;
  const auto start = Clock::now();
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 360, 320);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "tessary");
  g_signal_connect(content, "script-message-received::tessary",
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult*, gpointer flag) {
                     *static_cast<bool*>(flag) = true;
                   }),
                   &ready);
  gpointer view = d.system->warm_view() != nullptr
                      ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", d.system->warm_view(),
                                     "user-content-manager", content, nullptr)
                      : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", d.system->context(),
                                     "user-content-manager", content, nullptr);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), BARE_PAGE, "tessary://panel/");
  gtk_widget_show_all(window);
  const bool arrived = pump_until([&] { return ready; });
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  g_signal_handlers_disconnect_by_data(content, &ready);
  gtk_widget_destroy(window);
  g_object_unref(content);
  pump_for(std::chrono::milliseconds(20));
  if (!arrived) return std::nullopt;
  return seconds;
}

void warm_up(Desktop& d) {
  d.system->prewarm();
  // The warm view has its web process once it has loaded its empty page.
  pump_until([&] { return d.system->warm_view() != nullptr && !webkit_web_view_is_loading(d.system->warm_view()); });
  pump_for(std::chrono::milliseconds(200));
}

void report(benchmark::State& state, std::vector<double> samples) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  state.counters["median_ms"] = samples[samples.size() / 2] * 1000;
  state.counters["max_ms"] = samples.back() * 1000;
}

template <class Open>
void measure(benchmark::State& state, Open open, bool warm) {
  Desktop& d = desktop();
  if (d.system == nullptr) {
    state.SkipWithError("no X display: run under xvfb-run");
    return;
  }
  if (warm) warm_up(d);
  std::vector<double> samples;
  for (auto _ : state) {
    const std::optional<double> seconds = open(d);
    if (!seconds) {
      state.SkipWithError("the page never sent ready");
      return;
    }
    samples.push_back(*seconds);
    state.SetIterationTime(*seconds);
  }
  report(state, samples);
}

void BM_cold_panel_first_paint(benchmark::State& state) { measure(state, open_test_modal, false); }
void BM_cold_bare_view_first_paint(benchmark::State& state) { measure(state, open_bare_view, false); }
void BM_warm_panel_first_paint(benchmark::State& state) { measure(state, open_test_modal, true); }
void BM_warm_bare_view_first_paint(benchmark::State& state) { measure(state, open_bare_view, true); }

// Resident memory of one process in kB: VmRSS and RssAnon.
std::pair<double, double> resident_kb(const std::string& status_path) {
  std::ifstream in(status_path);
  double rss = 0, anon = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("VmRSS:")) rss = std::stod(line.substr(6));
    if (line.starts_with("RssAnon:")) anon = std::stod(line.substr(8));
  }
  return {rss, anon};
}

void BM_panel_memory(benchmark::State& state) {
  Desktop& d = desktop();
  if (d.system == nullptr) {
    state.SkipWithError("no X display: run under xvfb-run");
    return;
  }
  warm_up(d);
  for (auto _ : state) benchmark::DoNotOptimize(d.system->warm());
  const auto [rss, anon] = resident_kb("/proc/self/status");
  double helpers = 0;
  const std::string parent = std::to_string(getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "status");
    std::string line;
    bool child = false;
    while (std::getline(in, line)) {
      if (line.starts_with("PPid:") && std::stoi(line.substr(5)) == getpid()) child = true;
    }
    if (child) helpers += resident_kb((entry.path() / "status").string()).first;
  }
  state.counters["main_VmRSS_MB"] = rss / 1024;
  state.counters["main_RssAnon_MB"] = anon / 1024;
  state.counters["web_helpers_VmRSS_MB"] = helpers / 1024;
  (void)parent;
}

}  // namespace

BENCHMARK(BM_cold_panel_first_paint)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cold_bare_view_first_paint)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_warm_panel_first_paint)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_warm_bare_view_first_paint)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_panel_memory)->Iterations(1);
BENCHMARK_MAIN();
