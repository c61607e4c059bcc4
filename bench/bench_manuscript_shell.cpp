// The shell's manuscript work: refreshing a 200-document manuscript with its
// menu section (after every open and save), and a scene moved between two
// corpus-sized closed documents (both read, the scene taken and inserted,
// both written) and that move's undo.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app_actions/load.h"
#include "chrome/shell/app.h"
#include "chrome/shell/manuscript_refresh.h"
#include "chrome/shell/menu_bar.h"
#include "chrome/shell/structure_commands.h"
#include "corpus/corpus.h"
#include "shell_stand_ins.h"
#include "manuscript/manuscript.h"
#include "neuro/history_store.h"

namespace {

using namespace tessary;
using namespace tessary::bench;

// A menu bar that only hands out ids, as cheap as a bar can be, so that the
// figure is the shell's share of a rebuild.
class CountingMenuBar final : public platform::MenuBar {
 public:
  std::string append_submenu(std::string_view, std::string_view) override { return next(); }
  std::string append_item(std::string_view, std::string_view, bool,
                          const std::optional<platform::MenuAccelerator>&) override {
    return next();
  }
  std::string append_separator(std::string_view) override { return next(); }
  void remove(std::string_view) override {}
  void set_enabled(std::string_view, bool) override {}
  void set_colors(const std::optional<platform::MenuBarColors>&) override {}
  void set_menu_loop_handlers(std::function<void()>, std::function<void()>) override {}

 private:
  // Submenus, items and separators draw on one counter, so no id repeats within a bar. The
  // increment comes first, so the ids run "1", "2", "3".
  std::string next() { return std::to_string(++ids_); }
  std::uint64_t ids_ = 0;
};

// Owns a folder under the temporary directory for as long as the object lives. The process id in
// its name keeps simultaneous runs apart.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view name)
      : path_(std::filesystem::temp_directory_path() /
              (std::string(name) + "-" + std::to_string(::getpid()))) {
    // Clears what an earlier process with the same id may have left, so the benchmark starts with
    // an empty folder.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    // With an error code to fill, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  // Binary mode writes the bytes as given, without newline translation. The temporary stream
  // closes at the end of the statement, so the file is complete when the function returns.
  std::ofstream(path, std::ios::binary) << bytes;
}

// An app with just enough set up for the shell calls below. The app keeps a pointer to the clock
// beside it, so a Harness must stay where it was built and not be copied.
struct Harness {
  Harness() {
    // The store has to exist before the next line dereferences it.
    app.neuro_store = std::make_unique<NoHistory>();
    app.neuro = neuro::create_neuro_state(clock, *app.neuro_store);
    app.services.clock = &clock;
    app.editor = app_actions::editor_for_text("Open.\n", EditingMode::Wysiwyg);
  }
  // Declared before app and therefore destroyed after it, so the app's pointer to the clock holds
  // to the end.
  FakeClock clock;
  chrome::shell::App app;
};

void BM_RefreshManuscript200(benchmark::State& state) {
  ScratchFolder folder("tessary-bench-refresh");
  manuscript::ManuscriptConfig config;
  config.daily_goal_words = 1000;
  config.manuscript_word_target = 90000;
  config.spelling.ignored_words = {"Eldra", "Vosk", "Maren"};
  for (int i = 0; i < 200; ++i) {
    char name[32];
    // The longest name, "chapter-199.md", takes 14 characters and a terminator, well within the
    // 32.
    std::snprintf(name, sizeof name, "chapter-%03d.md", i);
    write_file(folder.path() / name, "A short chapter.\n");
    // The manuscript's own order: reversed, so ordering has work to do.
    config.files.insert(config.files.begin(), manuscript::FileEntry{name, true});
  }
  manuscript::save_manuscript_config(config, manuscript::manuscript_config_path(folder.path()));
  Harness h;
  CountingMenuBar bar;
  // Assembled once before the loop, so that the figure covers refreshing a menu bar that already
  // exists and not its first assembly.
  chrome::shell::assemble_menu_bar(h.app, bar);
  h.app.document_path = app_actions::DocumentPath::file(folder.path() / "chapter-100.md");
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    chrome::shell::refresh_manuscript(h.app, false);
    const auto end = std::chrono::steady_clock::now();
    // Samples are kept in milliseconds for the median, while SetIterationTime below takes seconds.
    // The library's own figure is a mean, which a few slow disk accesses can pull up.
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["median_ms"] = percentile(ms, 0.5);
}
BENCHMARK(BM_RefreshManuscript200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// Scene 0 of one corpus moved into the other and taken back, alternately
// timed; the open document is neither.
void BM_SceneMoveBetweenClosedCorpora(benchmark::State& state) {
  ScratchFolder folder("tessary-bench-move");
  manuscript::ensure_manuscript(folder.path());
  const std::filesystem::path a = folder.path() / "a.md";
  const std::filesystem::path b = folder.path() / "b.md";
  write_file(a, corpus::generate_novel());
  // A different seed from the first file's, so that the two documents do not hold the same text.
  write_file(b, corpus::generate_novel({.seed = 7}));
  Harness h;
  // An untitled document in the same folder, so neither a.md nor b.md is the open one and both
  // have to be read from and written to disk.
  h.app.document_path = app_actions::DocumentPath::untitled(folder.path());
  h.app.outline_files = {a, b};
  std::vector<double> move_ms;
  std::vector<double> undo_ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    chrome::shell::reorder_scene(h.app, 0, 1, 1, 1);
    const auto moved = std::chrono::steady_clock::now();
    // Taking the move back in every iteration lets the next one start from the same two files.
    // std::get throws if the step is not a StepFiles, so the benchmark stops should the move have
    // recorded some other kind of step.
    editor::ManuscriptStep step = h.app.manuscript_undo.undo(0, {});
    chrome::shell::undo_structural_move(h.app, std::get<editor::StepFiles>(step).edits, false);
    const auto undone = std::chrono::steady_clock::now();
    move_ms.push_back(std::chrono::duration<double, std::milli>(moved - start).count());
    // This span includes taking the step off the undo history as well as writing the files back.
    undo_ms.push_back(std::chrono::duration<double, std::milli>(undone - moved).count());
    // Only the move counts as iteration time; the undo shows up solely in the undo_median_ms
    // counter.
    state.SetIterationTime(std::chrono::duration<double>(moved - start).count());
  }
  state.counters["move_median_ms"] = percentile(move_ms, 0.5);
  state.counters["undo_median_ms"] = percentile(undo_ms, 0.5);
}
BENCHMARK(BM_SceneMoveBetweenClosedCorpora)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
