#pragma once
// What the shell benchmarks give the application state in place of the
// desktop: no history on disk, dialogs that are cancelled at once, an empty
// clipboard; an application state built on them without a window; and the
// percentile of a set of samples, and the timing of one kind of turn.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app_actions/load.h"
#include "core/clock.h"
#include "chrome/menu/default_bindings.h"
#include "chrome/shell/app.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/event_loop.h"
#include "editor/shared/clipboard_provider.h"
#include "neuro/history_store.h"
#include "platform/shell/dialogs.h"

namespace tessary::bench {

class NoHistory final : public neuro::HistoryStore {
 public:
  neuro::SessionHistory load() override { return {}; }
  void save(const neuro::SessionHistory&) override {}
};

// Every dialog is cancelled at once.
class NoDialogs final : public platform::Dialogs {
 public:
  std::optional<std::filesystem::path> open_file(const platform::FileDialogSpec&) override { return std::nullopt; }
  std::optional<std::filesystem::path> save_file(const platform::FileDialogSpec&) override { return std::nullopt; }
  std::optional<std::filesystem::path> pick_folder(const platform::FileDialogSpec&) override { return std::nullopt; }
  platform::DialogResult message(const platform::MessageDialogSpec&) override {
    return {platform::DialogResultKind::Cancel, {}};
  }
  void open_url(const std::string&) override {}
};

class NoClipboard final : public editor::ClipboardProvider {
 public:
  std::optional<std::string> get_text() override { return std::nullopt; }
  void set_text(std::string_view) override {}
};

// An application state after the first resume, without a window: its
// render channel ends in a receiver the benchmark empties. `clock` outlives
// the harness.
struct ShellHarness {
  ShellHarness(std::string markdown, const Clock& clock) {
    app.services.clock = &clock;
    app.services.dialogs = &dialogs;
    app.services.clipboard = &clipboard;
    app.neuro_store = std::make_unique<NoHistory>();
    app.neuro = neuro::create_neuro_state(clock, *app.neuro_store);
    app.bindings = chrome::menu::default_key_bindings();
    app.active_contexts.insert("Editor");
    app.inner_size = {1267, 918};
    auto [sender, render_receiver] = make_channel<render_thread::RenderCommand>();
    app.render_sender = std::move(sender);
    receiver = std::move(render_receiver);
    app.editor = app_actions::editor_for_text(std::move(markdown), EditingMode::Wysiwyg);
    // The first layout, as the start-up leaves it.
    chrome::shell::relayout_after_edit(app);
    drain();
  }
  void drain() {
    while (receiver.try_recv()) {
    }
  }
  // The caret in the middle of the text, on a character boundary.
  void caret_mid() {
    const Rope text = app.editor->text();
    std::uint64_t caret = text.len_bytes() / 2;
    while (!text.is_char_boundary(caret)) ++caret;
    app.editor->set_selection({caret, caret, 1});
  }
  NoDialogs dialogs;
  NoClipboard clipboard;
  chrome::shell::App app;
  Receiver<render_thread::RenderCommand> receiver;
  chrome::shell::EventLoop loop;
};

inline double percentile(std::vector<double> samples, double fraction) {
  if (samples.empty()) return 0;
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1));
  std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(at), samples.end());
  return samples[at];
}

// Each iteration moves `clock` on by `step` and times `turn` alone (the
// benchmark's manual time); the render channel is emptied outside the
// timing. The median and the 99th percentile of the turns, in microseconds,
// become counters.
template <typename Turn>
void time_turns(benchmark::State& state, ShellHarness& harness, FakeClock& clock, std::chrono::milliseconds step,
                Turn turn) {
  std::vector<double> micros;
  for (auto _ : state) {
    clock.advance(step);
    const auto start = std::chrono::steady_clock::now();
    turn();
    const auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    state.PauseTiming();
    harness.drain();
    state.ResumeTiming();
  }
  state.counters["median_us"] = percentile(micros, 0.5);
  state.counters["p99_us"] = percentile(micros, 0.99);
}

}  // namespace tessary::bench
