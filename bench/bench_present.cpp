// Frames on llvmpipe through surfaceless EGL at 1280 × 800, the corpus in
// the middle of the view: a full frame, the frame of one typed character
// (its glyph animation running, effects settled) and a caret blink frame.
// Wall time per frame (to the end of the GPU's work), the process's CPU time
// per frame (llvmpipe's threads included) and, from a second run whose
// device waits for the GPU after every pass, the time of each pass.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/forwarding_device.h"
#include "core/clock.h"
#include "corpus/corpus.h"
#include "editor/target.h"
#include "markdown/from_markdown.h"
#include "platform/linux/gl_device.h"
#include "rendering/caret_state.h"
#include "rendering/renderer.h"
#include "text_layout/engine/layout_engine.h"

namespace {

using namespace tessary;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kWidth = 1280, kHeight = 800;

FakeClock& bench_clock() {
  static FakeClock clock;
  return clock;
}

double process_cpu_ms() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double since_ms(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// Times every pass and copy: the GPU's work is waited for before the pass
// begins (what came before is "uploads") and after it ends.
class PassTimingDevice final : public gpu::ForwardingDevice {
 public:
  explicit PassTimingDevice(std::unique_ptr<gpu::Device> inner) : ForwardingDevice(std::move(inner)) {}
  std::map<std::string, double> totals;  // ms

  void begin_pass(const gpu::RenderPassDesc& desc) override {
    settle("uploads");
    label_ = desc.label;
    inner().begin_pass(desc);
  }
  void end_pass() override {
    inner().end_pass();
    settle(label_);
  }
  void copy_texture(const gpu::Texture& s, gpu::Rect r, const gpu::Texture& d, std::uint32_t x, std::uint32_t y) override {
    settle("uploads");
    inner().copy_texture(s, r, d, x, y);
    settle("copy to window");
  }
  gpu::SurfaceFrame acquire() override {
    mark_ = Clock::now();
    return inner().acquire();
  }
  bool present() override {
    const bool presented = inner().present();
    settle("present");
    return presented;
  }

 private:
  void settle(const std::string& what) {
    gpu::finish_gpu_work();
    const auto now = Clock::now();
    totals[what] += std::chrono::duration<double, std::milli>(now - mark_).count();
    mark_ = now;
  }
  std::string label_;
  Clock::time_point mark_ = Clock::now();
};

// The corpus laid out by the UI thread's engine, and a renderer on GL
// showing a paragraph in the middle of the document.
struct Scene {
  editor::Editor editor{editor::WysiwygEditor(
      document::Document::from_parsed(markdown::from_markdown(corpus::generate_novel())), bench_clock())};
  text_layout::FontFaces fonts;
  text_layout::LayoutEngine engine = text_layout::load_shaping_font();
  text_layout::TextMetrics metrics = text_layout::text_metrics_for_size(0);
  text_layout::SharedDocumentLayout layout;
  std::unique_ptr<rendering::Renderer> renderer;
  PassTimingDevice* timing = nullptr;
  std::uint64_t caret = 0;

  explicit Scene(bool time_passes) {
    auto device = gpu::bring_up_device(std::nullopt);
    if (!device) {
      std::fprintf(stderr, "no headless GL: %s\n", device.error().message.c_str());
      std::exit(1);
    }
    std::unique_ptr<gpu::Device> used = std::move(*device);
    if (time_passes) {
      auto wrapped = std::make_unique<PassTimingDevice>(std::move(used));
      timing = wrapped.get();
      used = std::move(wrapped);
    }
    rendering::RendererBringUp made = rendering::bring_up_renderer(std::move(used));
    rendering::configure_surface(made.context, kWidth, kHeight);
    auto styles = editor.style_snapshot();
    layout = text_layout::layout_document(engine, editor.text(), *styles, kWidth, 1, fonts, metrics,
                                          editor::EditHint::none());
    const Rope text = editor.text();
    renderer = rendering::Renderer::create(std::move(made), {text, *styles, layout}, 1.0f, bench_clock());
    // A paragraph in the middle of the document, the caret in it, halfway
    // down the view.
    const std::size_t middle = layout->paragraphs.size() / 2;
    renderer->scroll().scroll_to(layout->tops[middle] - kHeight / 2.0f);
    caret = layout->starts[middle] + 5;
    renderer->relayout_on_render_thread(layout, editor::EditHint::none(), caret);
    editor.rich()->set_selection({caret, caret, 0});
    // Settled: the first frames, the caret in place, the effects eased.
    for (int i = 0; i < 200; ++i) frame(1.0 / 30);
    if (timing) timing->totals.clear();
  }

  void tick() { renderer->tick(caret, caret, 0); }

  void frame(double after) {
    bench_clock().advance(std::chrono::duration_cast<SteadyInstant::duration>(std::chrono::duration<double>(after)));
    tick();
    renderer->present(caret, caret);
    gpu::finish_gpu_work();
  }

  // The UI thread's part of a keystroke.
  editor::EditHint type_one() {
    editor.rich()->set_selection({caret, caret, 0});
    editor.rich()->type_char(U'e');
    ++caret;
    const editor::EditHint hint = editor.rich()->take_edit_hint();
    auto styles = editor.style_snapshot();
    layout = text_layout::layout_document(engine, editor.text(), *styles, kWidth, 1, fonts, metrics, hint);
    return hint;
  }
};

struct Samples {
  std::vector<double> wall_ms;
  double cpu_ms = 0;
  std::map<std::string, double> passes;  // ms, summed over the timed frames

  void add(double wall, double cpu, Scene& scene) {
    wall_ms.push_back(wall);
    cpu_ms += cpu;
    if (!scene.timing) return;
    for (const auto& [pass, total] : scene.timing->totals) passes[pass] += total;
    scene.timing->totals.clear();
  }

  void report(benchmark::State& state) {
    std::sort(wall_ms.begin(), wall_ms.end());
    const auto at = [&](double q) {
      return wall_ms[std::min(wall_ms.size() - 1, static_cast<std::size_t>(q * static_cast<double>(wall_ms.size())))];
    };
    const auto n = static_cast<double>(wall_ms.size());
    state.counters["median_ms"] = at(0.5);
    state.counters["p95_ms"] = at(0.95);
    state.counters["process_cpu_ms"] = cpu_ms / n;
    for (const auto& [pass, total] : passes) state.counters[pass] = total / n;
  }
};

void full_frame(benchmark::State& state, bool time_passes) {
  Scene scene(time_passes);
  Samples samples;
  for (auto _ : state) {
    scene.renderer->pacer().request_full_frame();
    const double cpu = process_cpu_ms();
    const auto start = Clock::now();
    scene.renderer->present(scene.caret, scene.caret);
    gpu::finish_gpu_work();
    const double wall = since_ms(start);
    samples.add(wall, process_cpu_ms() - cpu, scene);
    state.SetIterationTime(wall / 1e3);
  }
  samples.report(state);
}
void BM_FullFrame(benchmark::State& state) { full_frame(state, false); }
void BM_FullFramePerPass(benchmark::State& state) { full_frame(state, true); }
BENCHMARK(BM_FullFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_FullFramePerPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// One keystroke mid-paragraph, then its frame: the relayout on the render
// thread, the tick and the partial frame it asks for. Between keystrokes the
// frames of its animation run at 60 frames a second, untimed.
void typing_frame(benchmark::State& state, bool time_passes) {
  Scene scene(time_passes);
  Samples samples;
  std::size_t partial = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const editor::EditHint hint = scene.type_one();
    state.ResumeTiming();
    const double cpu = process_cpu_ms();
    const auto start = Clock::now();
    scene.renderer->record_edit(hint);
    scene.renderer->relayout_on_render_thread(scene.layout, scene.renderer->take_pending_edit(), scene.caret);
    bench_clock().advance(std::chrono::milliseconds(1));
    scene.tick();
    if (!scene.renderer->pacer().full_frame) ++partial;
    scene.renderer->present(scene.caret, scene.caret);
    gpu::finish_gpu_work();
    const double wall = since_ms(start);
    samples.add(wall, process_cpu_ms() - cpu, scene);
    state.SetIterationTime(wall / 1e3);
    state.PauseTiming();
    for (int i = 0; i < 6; ++i) scene.frame(1.0 / 60);
    if (scene.timing) scene.timing->totals.clear();
    state.ResumeTiming();
  }
  samples.report(state);
  state.counters["partial_frames"] = static_cast<double>(partial);
}
void BM_TypingFrame(benchmark::State& state) { typing_frame(state, false); }
void BM_TypingFramePerPass(benchmark::State& state) { typing_frame(state, true); }
BENCHMARK(BM_TypingFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(80);
BENCHMARK(BM_TypingFramePerPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// A blink step: the caret's alpha changes and its square with the bloom's
// reach is drawn again.
void caret_blink_frame(benchmark::State& state, bool time_passes) {
  Scene scene(time_passes);
  Samples samples;
  const rendering::CaretVisual& caret = scene.renderer->caret().visual;
  for (auto _ : state) {
    const rendering::DamageRect square =
        rendering::caret_rect(caret.x, caret.y, caret.height, 1.0f, scene.renderer->intensities().cursor_pulse);
    scene.renderer->pacer().full_frame = false;
    scene.renderer->pacer().damage = {square};
    const double cpu = process_cpu_ms();
    const auto start = Clock::now();
    scene.renderer->present(scene.caret, scene.caret);
    gpu::finish_gpu_work();
    const double wall = since_ms(start);
    samples.add(wall, process_cpu_ms() - cpu, scene);
    state.SetIterationTime(wall / 1e3);
  }
  samples.report(state);
}
void BM_CaretBlinkFrame(benchmark::State& state) { caret_blink_frame(state, false); }
void BM_CaretBlinkFramePerPass(benchmark::State& state) { caret_blink_frame(state, true); }
BENCHMARK(BM_CaretBlinkFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_CaretBlinkFramePerPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
