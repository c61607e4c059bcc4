// The render thread as the shell runs it, on llvmpipe: the keystroke's way
// from the UI thread's DocumentChanged to the frame that shows it, the idle
// cost of a window with nothing moving (inactive, then active with the caret
// blinking), and under an X server the spans from start and from attach to
// the first frame on a window.
//
// The render thread draws through a device that forwards to the GL device
// and notes, for every frame, whether it was full, which layout the loop had
// published when it was drawn, when present returned and when the GPU had
// finished it (a headless present only flushes; a window's swap needs the
// pixels). Its set-up runs on the render thread, so it also learns that
// thread's CPU clock.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gpu/forwarding_device.h"
#include "corpus/corpus.h"
#include "editor/target.h"
#include "markdown/from_markdown.h"
#include "platform/linux/gl_device.h"
#include "platform/linux/gl_device_setup.h"
#include "render_thread/render_thread.h"
#include "text_layout/engine/layout_engine.h"

// Last: Xlib's macros would break the headers above.
#include <X11/Xlib.h>

namespace {

using namespace tessary;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kWidth = 1280, kHeight = 800;

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double cpu_clock_ms(clockid_t clock) {
  timespec now{};
  if (clock_gettime(clock, &now) != 0) return 0;
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double process_cpu_ms() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct FrameRecord {
  bool full = false;
  const void* layout = nullptr;  // the layout published when the frame was drawn
  Clock::time_point presented;   // present returned
  Clock::time_point finished;    // and the GPU was done with the frame
};

// What the render thread's device saw; read by the benchmark's thread.
struct FrameLog {
  std::mutex mutex;
  std::vector<FrameRecord> frames;
  render_thread::SharedFeedback feedback;  // set before attach
};

class RecordingDevice final : public gpu::ForwardingDevice {
 public:
  RecordingDevice(std::unique_ptr<gpu::Device> inner, FrameLog& log) : ForwardingDevice(std::move(inner)), log_(log) {}
  void begin_pass(const gpu::RenderPassDesc& desc) override {
    if (desc.label == std::string_view("scene pass")) full_ = !desc.scissor.has_value();
    inner().begin_pass(desc);
  }
  bool present() override {
    const bool shown = inner().present();
    FrameRecord record{full_, nullptr, Clock::now(), {}};
    gpu::finish_gpu_work();
    record.finished = Clock::now();
    std::lock_guard lock(log_.mutex);
    if (log_.feedback) record.layout = log_.feedback->snapshot().layout.get();
    log_.frames.push_back(record);
    return shown;
  }

 private:
  FrameLog& log_;
  bool full_ = false;
};

class RecordingSetup final : public gpu::DeviceSetup {
 public:
  explicit RecordingSetup(FrameLog& log) : inner_(gpu::gl_device_setup(std::nullopt)), log_(log) {}

  std::expected<std::unique_ptr<gpu::Device>, gpu::GpuError> bring_up() override {
    pthread_getcpuclockid(pthread_self(), &thread_clock);
    auto device = inner_->bring_up();
    if (!device) return std::unexpected(device.error());
    auto recording = std::make_unique<RecordingDevice>(std::move(*device), log_);
    device_ = recording.get();
    return recording;
  }
  std::expected<std::array<std::uint32_t, 2>, gpu::GpuError> attach(gpu::Device&,
                                                                   const gpu::SurfaceTarget& target) override {
    return inner_->attach(device_->inner(), target);
  }

  // The render thread's CPU clock, known once bring-up ran.
  clockid_t thread_clock = CLOCK_THREAD_CPUTIME_ID;

 private:
  std::unique_ptr<gpu::DeviceSetup> inner_;
  FrameLog& log_;
  RecordingDevice* device_ = nullptr;
};

// The corpus as the UI thread holds it, with its layout at the window's width.
struct UiSide {
  FakeClock editor_clock;
  editor::Editor editor{editor::WysiwygEditor(
      document::Document::from_parsed(markdown::from_markdown(corpus::generate_novel())), editor_clock)};
  text_layout::FontFaces fonts;
  text_layout::LayoutEngine engine = text_layout::load_shaping_font();
  text_layout::TextMetrics metrics = text_layout::text_metrics_for_size(0);
  text_layout::SharedDocumentLayout layout;
  std::uint64_t caret = 0;
  float middle_top = 0;
  int typed = 0;

  UiSide() {
    layout = lay_out(editor::EditHint::none());
    const std::size_t middle = layout->paragraphs.size() / 2;
    caret = layout->starts[middle] + 5;
    middle_top = layout->tops[middle];
    editor.rich()->set_selection({caret, caret, 0});
  }

  text_layout::SharedDocumentLayout lay_out(const editor::EditHint& hint) {
    return text_layout::layout_document(engine, editor.text(), *editor.style_snapshot(), kWidth, 1, fonts, metrics,
                                        hint);
  }

  // The UI thread's part of a keystroke, up to the command it sends.
  render_thread::DocumentChanged type_one(render_thread::SharedAppliedSignal applied) {
    editor.rich()->set_selection({caret, caret, 0});
    // Words of five letters, so that the paragraph wraps as prose does.
    editor.rich()->type_char(++typed % 6 == 0 ? U' ' : U'e');
    ++caret;
    const editor::EditHint hint = editor.rich()->take_edit_hint();
    layout = lay_out(hint);
    return {editor.style_snapshot(), {}, hint, editor.text(), {caret, caret, 1}, std::move(applied), layout};
  }

  render_thread::AttachRequest attach_request(gpu::SurfaceTarget target) {
    return {target, 1.0, editor.text(), editor.style_snapshot(), layout};
  }
};

struct Running {
  FrameLog log;
  RecordingSetup* setup = nullptr;
  std::unique_ptr<render_thread::RenderThread> thread;
};

// A render thread on a headless 1280 × 800 surface, the corpus scrolled to
// its middle, the caret halfway down the view, the first frames drawn.
std::unique_ptr<Running> start_headless(UiSide& ui) {
  auto running = std::make_unique<Running>();
  auto setup = std::make_unique<RecordingSetup>(running->log);
  running->setup = setup.get();
  running->thread = render_thread::RenderThread::start(std::move(setup), true);
  {
    std::lock_guard lock(running->log.mutex);
    running->log.feedback = running->thread->feedback();
  }
  running->thread->attach(ui.attach_request(gpu::HeadlessSurface{kWidth, kHeight}));
  if (auto ready = running->thread->wait_ready(); !ready) {
    std::fprintf(stderr, "no headless GL: %s\n", ready.error().c_str());
    std::exit(1);
  }
  running->thread->wait_first_frame(30s);
  running->thread->send(render_thread::ScrollTo{ui.middle_top - kHeight / 2.0f});
  running->thread->send(render_thread::SetSelection{{ui.caret, ui.caret, 1}});
  return running;
}

double quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(q * static_cast<double>(values.size())))];
}

// Keystrokes at 10 a second through the running thread. Each waits until
// the loop has laid it out, then finds the first frame drawn with its
// layout. The heat is never sent, so it holds still; the first seconds of
// typing let the effects settle and are not counted.
void BM_KeystrokeLatency(benchmark::State& state) {
  const int warm_up = static_cast<int>(state.range(0));
  const int counted = static_cast<int>(state.range(1));
  UiSide ui;
  std::unique_ptr<Running> running = start_headless(ui);
  std::this_thread::sleep_for(1s);
  std::vector<double> to_present, to_finished, waited;
  int full = 0;
  std::size_t frames_counted_from = 0, frames_counted_to = 0;
  for (auto _ : state) {
    for (int key = 0; key < warm_up + counted; ++key) {
      if (key == warm_up) {
        std::lock_guard lock(running->log.mutex);
        frames_counted_from = running->log.frames.size();
      }
      const Clock::time_point due = Clock::now() + 100ms;
      auto applied = std::make_shared<render_thread::AppliedSignal>();
      render_thread::DocumentChanged change = ui.type_one(applied);
      const void* layout_sent = nullptr;
      std::size_t frames_before = 0;
      {
        std::lock_guard lock(running->log.mutex);
        frames_before = running->log.frames.size();
      }
      const Clock::time_point sent = Clock::now();
      running->thread->send(std::move(change));
      applied->wait_for(5s);
      // The layout the loop published for this keystroke: the band of the
      // UI thread's layout, laid out from it on the render thread.
      layout_sent = running->thread->feedback()->snapshot().layout.get();
      std::optional<FrameRecord> shown;
      std::optional<FrameRecord> in_flight;
      for (const auto until = Clock::now() + 5s; !shown && Clock::now() < until;) {
        {
          std::lock_guard lock(running->log.mutex);
          for (std::size_t i = frames_before; i < running->log.frames.size(); ++i) {
            const FrameRecord& frame = running->log.frames[i];
            if (frame.layout == layout_sent) {
              shown = frame;
              break;
            }
            if (!in_flight && frame.presented > sent) in_flight = frame;
          }
        }
        if (!shown) std::this_thread::sleep_for(100us);
      }
      if (key >= warm_up && shown) {
        to_present.push_back(ms_between(sent, shown->presented));
        to_finished.push_back(ms_between(sent, shown->finished));
        waited.push_back(in_flight ? ms_between(sent, in_flight->finished) : 0.0);
        full += shown->full ? 1 : 0;
      }
      std::this_thread::sleep_until(due);
    }
    std::lock_guard lock(running->log.mutex);
    frames_counted_to = running->log.frames.size();
  }
  running->thread->stop_and_join();
  // Between keystrokes the glyph animations draw frames of their own.
  state.counters["frames_per_keystroke"] =
      static_cast<double>(frames_counted_to - frames_counted_from) / static_cast<double>(std::max(counted, 1));
  state.counters["keystrokes"] = static_cast<double>(to_present.size());
  state.counters["median_ms"] = quantile(to_finished, 0.5);
  state.counters["p95_ms"] = quantile(to_finished, 0.95);
  state.counters["present_return_median_ms"] = quantile(to_present, 0.5);
  state.counters["present_return_p95_ms"] = quantile(to_present, 0.95);
  state.counters["full_frames"] = full;
  state.counters["waited_in_flight"] =
      static_cast<double>(std::count_if(waited.begin(), waited.end(), [](double w) { return w > 0; }));
  state.counters["wait_in_flight_median_ms"] = quantile(
      [&] {
        std::vector<double> positive;
        for (const double w : waited)
          if (w > 0) positive.push_back(w);
        return positive;
      }(),
      0.5);
  state.counters["wait_in_flight_max_ms"] = waited.empty() ? 0 : *std::max_element(waited.begin(), waited.end());
}
// 10 s of warming up, then 300 keystrokes at 10 a second.
BENCHMARK(BM_KeystrokeLatency)->Args({100, 300})->Iterations(1)->Unit(benchmark::kSecond);

// Nothing moves: frames presented and the CPU time of the render thread
// (and of the whole process, llvmpipe's threads included) over the run.
void idle(benchmark::State& state, bool inactive) {
  const auto seconds = std::chrono::seconds(state.range(0));
  UiSide ui;
  std::unique_ptr<Running> running = start_headless(ui);
  running->thread->send(render_thread::SetInactive{inactive});
  std::this_thread::sleep_for(3s);  // the scroll and the effects settle
  std::size_t frames = 0;
  std::uint64_t passes = 0;
  double thread_cpu = 0, process_cpu = 0;
  for (auto _ : state) {
    std::size_t frames_before = 0;
    {
      std::lock_guard lock(running->log.mutex);
      frames_before = running->log.frames.size();
    }
    const std::uint64_t passes_before = running->thread->feedback()->snapshot().passes;
    const double thread_before = cpu_clock_ms(running->setup->thread_clock);
    const double process_before = process_cpu_ms();
    std::this_thread::sleep_for(seconds);
    thread_cpu = cpu_clock_ms(running->setup->thread_clock) - thread_before;
    process_cpu = process_cpu_ms() - process_before;
    passes = running->thread->feedback()->snapshot().passes - passes_before;
    std::lock_guard lock(running->log.mutex);
    frames = running->log.frames.size() - frames_before;
  }
  running->thread->stop_and_join();
  const double wall_ms = std::chrono::duration<double, std::milli>(seconds).count();
  state.counters["seconds"] = static_cast<double>(seconds.count());
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["passes"] = static_cast<double>(passes);
  state.counters["render_thread_cpu_us_per_pass"] = passes > 0 ? thread_cpu * 1e3 / static_cast<double>(passes) : 0;
  state.counters["render_thread_cpu_pct"] = thread_cpu / wall_ms * 100.0;
  state.counters["process_cpu_pct"] = process_cpu / wall_ms * 100.0;
}
void BM_IdleInactive(benchmark::State& state) { idle(state, true); }
void BM_IdleActiveCaretBlinking(benchmark::State& state) { idle(state, false); }
BENCHMARK(BM_IdleInactive)->Arg(30)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleActiveCaretBlinking)->Arg(30)->Iterations(1)->Unit(benchmark::kSecond);

// Under an X server: start (bring-up begins at once), the window made and
// mapped meanwhile, attach with it, the first frame on it. Each iteration is a new thread and device;
// the first warms the shader cache.
void BM_StartToFirstFrameOnAWindow(benchmark::State& state) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    state.SkipWithError("no X display");
    return;
  }
  UiSide ui;
  const char* name = std::getenv("DISPLAY");
  std::vector<double> from_start, from_attach, to_attach;
  for (auto _ : state) {
    const Clock::time_point started = Clock::now();
    auto thread = render_thread::RenderThread::start(gpu::gl_device_setup(std::string(name != nullptr ? name : "")), true);
    // Meanwhile the UI thread makes its window.
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, 0, 0);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent event;;) {
      XNextEvent(display, &event);
      if (event.type == MapNotify) break;
    }
    const Clock::time_point attached = Clock::now();
    thread->attach(ui.attach_request(gpu::WindowSurface{window}));
    if (!thread->wait_ready() || !thread->wait_first_frame(30s)) {
      state.SkipWithError("no first frame");
      break;
    }
    const Clock::time_point first = Clock::now();
    to_attach.push_back(ms_between(started, attached));
    from_start.push_back(ms_between(started, first));
    from_attach.push_back(ms_between(attached, first));
    state.SetIterationTime(ms_between(started, first) / 1e3);
    thread->stop_and_join();
    XDestroyWindow(display, window);
    XSync(display, False);
  }
  XCloseDisplay(display);
  if (from_start.empty()) return;
  state.counters["cold_start_to_first_ms"] = from_start.front();
  state.counters["cold_attach_to_first_ms"] = from_attach.front();
  from_start.erase(from_start.begin());
  from_attach.erase(from_attach.begin());
  state.counters["start_to_attach_median_ms"] = quantile(to_attach, 0.5);
  state.counters["warm_start_to_first_median_ms"] = quantile(from_start, 0.5);
  state.counters["warm_attach_to_first_median_ms"] = quantile(from_attach, 0.5);
}
BENCHMARK(BM_StartToFirstFrameOnAWindow)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
