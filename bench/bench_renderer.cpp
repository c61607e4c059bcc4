// The renderer's construction on llvmpipe through surfaceless EGL: bring-up
// (context, every program and pipeline, the warm-up draws) without a window;
// the first document at 1280 × 800 from the corpus, adopting the UI thread's
// layout or laying the text out itself; a one-pixel resize of the targets;
// and what the process holds resident at each stage (VmRSS with its
// file-backed and anonymous parts). Run with MESA_SHADER_CACHE_DISABLE=true
// for the cold-cache bring-up figure.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "core/clock.h"
#include "corpus/corpus.h"
#include "editor/target.h"
#include "markdown/from_markdown.h"
#include "platform/linux/gl_device.h"
#include "rendering/renderer.h"
#include "text_layout/engine/layout_engine.h"

namespace {

using namespace tessary;

constexpr std::uint32_t kWidth = 1280, kHeight = 800;

FakeClock& bench_clock() {
  static FakeClock clock;
  return clock;
}

editor::Editor& corpus_editor() {
  static editor::Editor editor(editor::WysiwygEditor(
      document::Document::from_parsed(markdown::from_markdown(corpus::generate_novel())), bench_clock()));
  return editor;
}

// The layout the UI thread hands over with the first document.
const text_layout::SharedDocumentLayout& ui_layout() {
  static text_layout::SharedDocumentLayout layout = [] {
    static text_layout::FontFaces fonts;
    static text_layout::LayoutEngine engine = text_layout::load_shaping_font();
    auto styles = corpus_editor().style_snapshot();
    return text_layout::layout_document(engine, corpus_editor().text(), *styles, kWidth, 1, fonts,
                                        text_layout::text_metrics_for_size(0), editor::EditHint::none());
  }();
  return layout;
}

rendering::RendererBringUp bring_up() {
  auto device = gpu::bring_up_device(std::nullopt);
  if (!device) {
    std::fprintf(stderr, "no headless GL: %s\n", device.error().message.c_str());
    std::exit(1);
  }
  return rendering::bring_up_renderer(std::move(*device));
}

// The document as the render thread receives it: its text and styling,
// made by the UI thread before the renderer is asked for.
struct DocumentSnapshot {
  Rope text = corpus_editor().text();
  std::unique_ptr<editor::StyleSnapshot> styles = corpus_editor().style_snapshot();
};

std::unique_ptr<rendering::Renderer> first_document(rendering::RendererBringUp made, DocumentSnapshot& document,
                                                    bool adopt) {
  rendering::configure_surface(made.context, kWidth, kHeight);
  return rendering::Renderer::create(std::move(made), {document.text, *document.styles, adopt ? ui_layout() : nullptr},
                                     1.0f, bench_clock());
}

struct Resident {
  double vm_rss_mb = 0, rss_file_mb = 0, rss_anon_mb = 0;
};
Resident resident() {
  Resident r;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    auto value = [&] { return std::strtod(line.c_str() + line.find(':') + 1, nullptr) / 1024.0; };
    if (line.rfind("VmRSS:", 0) == 0) r.vm_rss_mb = value();
    if (line.rfind("RssFile:", 0) == 0) r.rss_file_mb = value();
    if (line.rfind("RssAnon:", 0) == 0) r.rss_anon_mb = value();
  }
  return r;
}

// The first bring-up of the process includes the EGL display's own
// initialisation (kept for the process afterwards); run first.
void BM_BringUpFirstInProcess(benchmark::State& state) {
  for (auto _ : state) {
    std::optional<rendering::RendererBringUp> made(bring_up());
    gpu::finish_gpu_work();
    state.PauseTiming();
    made.reset();  // pipelines before the device that made them
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BringUpFirstInProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_BringUpNoWindow(benchmark::State& state) {
  for (auto _ : state) {
    std::optional<rendering::RendererBringUp> made(bring_up());
    gpu::finish_gpu_work();
    state.PauseTiming();
    made.reset();  // pipelines before the device that made them
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BringUpNoWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void first_document_bench(benchmark::State& state, bool adopt) {
  corpus_editor();
  if (adopt) ui_layout();
  std::size_t glyphs = 0;
  double build_ms = 0, finish_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rendering::RendererBringUp made = bring_up();
    gpu::finish_gpu_work();
    DocumentSnapshot document;
    state.ResumeTiming();
    auto started = std::chrono::steady_clock::now();
    auto renderer = first_document(std::move(made), document, adopt);
    auto built = std::chrono::steady_clock::now();
    gpu::finish_gpu_work();
    auto finished = std::chrono::steady_clock::now();
    state.PauseTiming();
    build_ms += std::chrono::duration<double, std::milli>(built - started).count();
    finish_ms += std::chrono::duration<double, std::milli>(finished - built).count();
    glyphs = renderer->text().atlas.entry_count();
    renderer.reset();
    state.ResumeTiming();
  }
  state.counters["atlas_glyphs"] = static_cast<double>(glyphs);
  // Building on the CPU, and waiting for the GPU work it queued.
  state.counters["build_ms"] = build_ms / static_cast<double>(state.iterations());
  state.counters["gpu_wait_ms"] = finish_ms / static_cast<double>(state.iterations());
}
void BM_FirstDocument1280x800Adopting(benchmark::State& state) { first_document_bench(state, true); }
void BM_FirstDocument1280x800LayingOut(benchmark::State& state) { first_document_bench(state, false); }
BENCHMARK(BM_FirstDocument1280x800Adopting)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_FirstDocument1280x800LayingOut)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_ResizeTargets1280To1281(benchmark::State& state) {
  DocumentSnapshot document;
  auto renderer = first_document(bring_up(), document, true);
  std::uint32_t width = kWidth;
  for (auto _ : state) {
    width = width == kWidth ? kWidth + 1 : kWidth;
    benchmark::DoNotOptimize(renderer->resize_targets(width, kHeight));
    gpu::finish_gpu_work();
  }
}
BENCHMARK(BM_ResizeTargets1280To1281)->Unit(benchmark::kMillisecond)->UseRealTime();

// One pass: resident memory before anything, after bring-up, and with the
// renderer holding the corpus's first document at 1280 × 800.
void BM_ResidentMemory(benchmark::State& state) {
  corpus_editor();
  ui_layout();
  for (auto _ : state) {
    Resident before = resident();
    rendering::RendererBringUp made = bring_up();
    gpu::finish_gpu_work();
    Resident context = resident();
    DocumentSnapshot document;
    auto renderer = first_document(std::move(made), document, true);
    gpu::finish_gpu_work();
    Resident with_renderer = resident();
    state.counters["before_VmRSS_MB"] = before.vm_rss_mb;
    state.counters["before_RssAnon_MB"] = before.rss_anon_mb;
    state.counters["bringup_VmRSS_MB"] = context.vm_rss_mb;
    state.counters["bringup_RssFile_MB"] = context.rss_file_mb;
    state.counters["bringup_RssAnon_MB"] = context.rss_anon_mb;
    state.counters["renderer_VmRSS_MB"] = with_renderer.vm_rss_mb;
    state.counters["renderer_RssFile_MB"] = with_renderer.rss_file_mb;
    state.counters["renderer_RssAnon_MB"] = with_renderer.rss_anon_mb;
    state.counters["added_RssAnon_MB"] = with_renderer.rss_anon_mb - before.rss_anon_mb;
  }
}
BENCHMARK(BM_ResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
