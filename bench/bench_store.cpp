// Settings and session files: parsing and rendering in memory (the typed
// reader and the pretty writer, with toml++'s parse alone beside them), the
// content hash of 1 MB, and whole saves on this machine's disk with their
// flushes and folder sync.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <toml++/toml.h>

#include "config/atomic_write.h"
#include "core/content_hash.h"
#include "corpus/corpus.h"
#include "session/session.h"
#include "settings/settings.h"

namespace {

using namespace tessary;

// Gives values to settings of different kinds (strings, enums, a window rectangle, groups of
// flags), so that reader and writer have work to do for each. The address has line breaks in it,
// which a plain one-line TOML string cannot hold unescaped.
settings::Settings full_settings() {
  settings::Settings record;
  record.active_theme = "Catppuccin Macchiato";
  record.text_size = settings::TextSize::Large;
  record.window = settings::WindowGeometry{120, 80, 1440, 900};
  record.default_editing_mode = EditingMode::Wysiwyg;
  record.skipped_update_version = "1.4.2";
  record.sidebar = settings::SidebarState{true, settings::SidebarPane::Structure};
  record.scene_detection = document::SceneDetection{true, false, true, true};
  record.author_name = "Ada Writer";
  record.pen_name = "A. W. Pen";
  record.contact_address = "12 Long Road\nSmall Town\nAB1 2CD";
  record.contact_phone = "+44 1234 567890";
  record.contact_email = "ada@example.org";
  return record;
}

// The seed is fixed, so each run gets the same 50 entries. The values are drawn inside braces,
// which are evaluated left to right; in a parenthesised call the order would be up to the
// compiler. Paths fall into five folders of ten: index 37 becomes "part 3/chapter-37.md". Every
// third entry, from index 0, is in raw mode, 17 in all.
session::SessionState session_of_50() {
  session::SessionState state;
  std::mt19937_64 random(5);
  for (int index = 0; index < 50; ++index) {
    std::string key = "/home/writer/Documents/My Novel/part " + std::to_string(index / 10) + "/chapter-" +
                      std::to_string(index) + ".md";
    state.files[key] = session::FileEntry{random() % 900000, random() % 900000, -13.25f, random(),
                                          1700000000u + static_cast<std::uint64_t>(index),
                                          index % 3 == 0 ? EditingMode::Raw : EditingMode::Wysiwyg};
  }
  // Taken from the map itself, so the last file is one that has an entry.
  state.last_file = state.files.begin()->first;
  state.tutorial_completed = true;
  return state;
}

// The text comes from the program's own writer, rendered once outside the loop, so the parser is
// timed on the layout it meets in a saved file.
void BM_SettingsParse(benchmark::State& state) {
  std::string text = *settings::render_settings(full_settings());
  for (auto _ : state) benchmark::DoNotOptimize(settings::parse_settings(text));
}
BENCHMARK(BM_SettingsParse);

void BM_SettingsRender(benchmark::State& state) {
  settings::Settings record = full_settings();
  for (auto _ : state) benchmark::DoNotOptimize(settings::render_settings(record));
}
BENCHMARK(BM_SettingsRender);

// The parsed record is dereferenced unchecked, so this relies on the reader accepting what the
// writer produced.
void BM_SettingsParseAndRender(benchmark::State& state) {
  std::string text = *settings::render_settings(full_settings());
  for (auto _ : state) {
    auto record = settings::parse_settings(text);
    benchmark::DoNotOptimize(settings::render_settings(*record));
  }
}
BENCHMARK(BM_SettingsParseAndRender);

// The same text as in BM_SettingsParse; the difference between the two figures is what the typed
// reader adds to toml++.
void BM_SettingsTomlppParseOnly(benchmark::State& state) {
  std::string text = *settings::render_settings(full_settings());
  for (auto _ : state) benchmark::DoNotOptimize(toml::parse(text));
}
BENCHMARK(BM_SettingsTomlppParseOnly);

// The size of the rendered text is reported as a counter, to set the times of the session
// benchmarks against.
void BM_Session50ParseAndRender(benchmark::State& state) {
  std::string text = *session::render_session(session_of_50());
  state.counters["bytes"] = static_cast<double>(text.size());
  for (auto _ : state) {
    auto record = session::parse_session(text);
    benchmark::DoNotOptimize(session::render_session(*record));
  }
}
BENCHMARK(BM_Session50ParseAndRender);

void BM_Session50Parse(benchmark::State& state) {
  std::string text = *session::render_session(session_of_50());
  for (auto _ : state) benchmark::DoNotOptimize(session::parse_session(text));
}
BENCHMARK(BM_Session50Parse);

void BM_Session50Render(benchmark::State& state) {
  session::SessionState record = session_of_50();
  for (auto _ : state) benchmark::DoNotOptimize(session::render_session(record));
}
BENCHMARK(BM_Session50Render);

void BM_Session50TomlppParseOnly(benchmark::State& state) {
  std::string text = *session::render_session(session_of_50());
  for (auto _ : state) benchmark::DoNotOptimize(toml::parse(text));
}
BENCHMARK(BM_Session50TomlppParseOnly);

void BM_ContentHash1MB(benchmark::State& state) {
  std::string text = corpus::generate_document_of_size(1 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(compute_content_hash(text));
  // Uses the real length of the text, not the size asked for, so the rate stays right if the
  // generator does not hit 1,048,576 bytes exactly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ContentHash1MB);

// A folder on the same disk as the build, removed afterwards.
struct DiskFolder {
  // The process id in the name keeps two runs started from the same directory out of each other's
  // folder. The system's temporary directory is often held in memory, where a flush costs next to
  // nothing.
  DiskFolder() : path(std::filesystem::current_path() / ("bench-store-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~DiskFolder() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

// The folder is made before the loop and removed after it, so neither is timed. Saves after the
// first find the file of the one before already there, as in normal use.
void BM_SaveSettingsToDisk(benchmark::State& state) {
  DiskFolder folder;
  settings::Settings record = full_settings();
  for (auto _ : state) settings::save_settings(folder.path, record);
}
// Real time, because a thread waiting for the disk uses hardly any CPU time, and the default CPU
// figure would leave most of a save out.
BENCHMARK(BM_SaveSettingsToDisk)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SaveSession50ToDisk(benchmark::State& state) {
  DiskFolder folder;
  session::SessionState record = session_of_50();
  for (auto _ : state) session::save_session(folder.path, record);
}
BENCHMARK(BM_SaveSession50ToDisk)->Unit(benchmark::kMicrosecond)->UseRealTime();

// With the argument's number of other documents in the folder: each write
// looks through the folder for temporary files a crash left.
void BM_WriteDocument1MBToDisk(benchmark::State& state) {
  DiskFolder folder;
  // Argument 0 leaves the folder empty; 200 fills it with chapter-0.md to chapter-199.md. The same
  // file is written in both cases, so the difference between the two figures is the cost of
  // looking through the folder.
  for (std::int64_t other = 0; other < state.range(0); ++other) {
    std::ofstream(folder.path / ("chapter-" + std::to_string(other) + ".md")) << "text\n";
  }
  std::string text = corpus::generate_document_of_size(1 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(config::write_file_atomically(folder.path / "novel.md", text));
}
BENCHMARK(BM_WriteDocument1MBToDisk)->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
