// Opening the 150,000-word corpus through the action handler's loader, with
// its two halves apart (reading, line ends and hash; parsing and building the
// editor), and the mode switch of the corpus through the handler, each way.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app_actions/apply_action.h"
#include "app_actions/load.h"
#include "corpus/corpus.h"

namespace {

using namespace tessary;

// The corpus as a file, with LF line ends, removed at exit.
class CorpusFile {
 public:
  CorpusFile()
      : path_(std::filesystem::temp_directory_path() / ("tessary-bench-corpus-" + std::to_string(::getpid()) + ".md")) {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    const std::string text = corpus::generate_novel();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  ~CorpusFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const CorpusFile& corpus_file() {
  static const CorpusFile file;
  return file;
}

class NoDialogs final : public platform::Dialogs {
 public:
  std::optional<std::filesystem::path> open_file(const platform::FileDialogSpec&) override { return std::nullopt; }
  std::optional<std::filesystem::path> save_file(const platform::FileDialogSpec&) override { return std::nullopt; }
  std::optional<std::filesystem::path> pick_folder(const platform::FileDialogSpec&) override { return std::nullopt; }
  platform::DialogResult message(const platform::MessageDialogSpec&) override { return {}; }
  void open_url(const std::string&) override {}
};

void BM_LoadDocumentFileCorpus(benchmark::State& state) {
  const std::filesystem::path& path = corpus_file().path();
  editor::Editor editor{editor::WysiwygEditor(document::Document())};
  app_actions::DocumentPath document_path;
  std::optional<SteadyInstant> last_key_time;
  const session::SessionState session;
  for (auto _ : state) {
    auto requests = app_actions::load_document_file(path, editor, document_path, last_key_time, session, std::nullopt);
    benchmark::DoNotOptimize(requests);
  }
}
BENCHMARK(BM_LoadDocumentFileCorpus)->Unit(benchmark::kMillisecond)->Repetitions(8)->ReportAggregatesOnly(true);

// The first half: read, CR LF to LF, content hash.
void BM_ReadDocumentTextCorpus(benchmark::State& state) {
  const std::filesystem::path& path = corpus_file().path();
  for (auto _ : state) {
    auto text = app_actions::read_document_text(path);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_ReadDocumentTextCorpus)->Unit(benchmark::kMillisecond)->Repetitions(8)->ReportAggregatesOnly(true);

// The second half: parsing the Markdown and building the rich editor.
void BM_EditorForTextCorpus(benchmark::State& state) {
  const std::string text = app_actions::read_document_text(corpus_file().path()).value().text;
  for (auto _ : state) {
    state.PauseTiming();
    std::string copy = text;
    state.ResumeTiming();
    editor::Editor editor = app_actions::editor_for_text(std::move(copy), EditingMode::Wysiwyg);
    benchmark::DoNotOptimize(editor);
  }
}
BENCHMARK(BM_EditorForTextCorpus)->Unit(benchmark::kMillisecond)->Repetitions(8)->ReportAggregatesOnly(true);

// One switch per iteration from the mode given (0 rich, 1 raw); the switch
// back is not timed.
void BM_ToggleEditingModeCorpus(benchmark::State& state) {
  const std::filesystem::path& path = corpus_file().path();
  const bool from_raw = state.range(0) == 1;
  editor::Editor editor =
      app_actions::editor_for_text(app_actions::read_document_text(path).value().text, EditingMode::Wysiwyg);
  editor::MemoryClipboard clipboard;
  text_layout::LayoutView view;
  app_actions::DocumentPath document_path = app_actions::DocumentPath::file(path);
  std::optional<SteadyInstant> last_key_time;
  session::SessionState session;
  NoDialogs dialogs;
  const Clock& clock = SystemClock::instance();
  auto toggle = [&] {
    return app_actions::apply_action(actions::ActionKind::ToggleEditingMode, editor, clipboard, view, document_path,
                                     last_key_time, session, dialogs, clock);
  };
  if (from_raw) toggle();
  for (auto _ : state) {
    app_actions::ActionResult result = toggle();
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    toggle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ToggleEditingModeCorpus)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(8)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
