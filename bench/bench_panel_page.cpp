// The two pure steps every panel takes: reading a message a page posted (a
// typical 80-byte text), with the JSON library's own document reader on the
// same text beside it as the yardstick; and composing a page (the shared
// stylesheet, the theme block and the shared script filled into a
// template with a few escaped values).
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

#include "chrome/webview/ipc_message.h"
#include "chrome/webview/page.h"
#include "theme/palette.h"

namespace {

// 80 bytes, as a sidebar drop sends it.
const std::string TYPICAL_MESSAGE =
    R"({"type":"sidebarReorder","fromFile":3,"from":12,"toFile":4,"to":0,"epoch":17290})";

void BM_parse_ipc_message(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tessary::chrome::webview::parse_ipc_message(TYPICAL_MESSAGE));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TYPICAL_MESSAGE.size()));
}

void BM_json_dom_parse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(TYPICAL_MESSAGE));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TYPICAL_MESSAGE.size()));
}

void BM_compose_page(benchmark::State& state) {
  using namespace tessary::chrome::webview;
  const std::string page_template =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>{{SHARED_CSS}}</style><style>{{PANEL_CSS}}</style>"
      "</head><body><h1>{{TITLE}}</h1><p>{{VERSION}}</p><script>{{SHARED_JS}}\nvar items={{ITEMS}};"
      "var label='{{LABEL}}';</script></body></html>";
  const FillEntry entries[] = {
      {"PANEL_CSS", "body { padding: 12px; }", FillContext::ProgramMarkup},
      {"TITLE", "About \"Tessary\" & <friends>", FillContext::Html},
      {"VERSION", "Version 0.1.0", FillContext::Html},
      {"ITEMS", R"([{"name":"Chapter 1.md","path":"/home/writer/novel/Chapter 1.md"}])", FillContext::Json},
      {"LABEL", "It's done\n", FillContext::ScriptString},
  };
  const tessary::theme::ThemePalette palette = tessary::theme::derive_palette();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto page = compose_page(page_template, entries, palette);
    bytes = page->size();
    benchmark::DoNotOptimize(page);
  }
  state.counters["page_bytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK(BM_parse_ipc_message);
BENCHMARK(BM_json_dom_parse);
BENCHMARK(BM_compose_page);
BENCHMARK_MAIN();
