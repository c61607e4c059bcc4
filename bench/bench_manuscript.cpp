// Manuscript folders: listing 200 documents on this machine's disk, putting
// them in manuscript order and reconciling 200 `files` entries with them, as
// a refresh of the sidebar and menus does; and the in-memory steps alone.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <fmt/format.h>

#include "manuscript/manuscript.h"

namespace {

using namespace tessary;

// A manuscript folder of 200 documents (mixed case, some non-ASCII names)
// whose entries are in a shuffled order with a few flags off.
class ManuscriptFixture {
 public:
  // Writes the files first, then shuffles only the list of names, so the entries match the disk in
  // content but not in order. Every fifth entry, 40 of the 200, gets false. The process id in the
  // folder name keeps simultaneous runs apart.
  ManuscriptFixture() {
    folder_ = std::filesystem::temp_directory_path() / fmt::format("tessary-bench-manuscript-{}", ::getpid());
    std::filesystem::create_directories(folder_);
    std::vector<std::string> names;
    for (int index = 0; index < 200; ++index) {
      // Index 21 gives "Chapter 021 – Übergang.md" and index 8 gives "scene 008 – draft.md".
      std::string name = fmt::format("{} {:03} – {}.md", index % 3 == 0 ? "Chapter" : "scene", index,
                                     index % 7 == 0 ? "Übergang" : "draft");
      std::ofstream(folder_ / name) << "text\n";
      names.push_back(std::move(name));
    }
    // The fixed seed repeats the same shuffle from run to run with the same standard library.
    std::mt19937 random(11);
    std::shuffle(names.begin(), names.end(), random);
    for (std::size_t index = 0; index < names.size(); ++index) {
      config_.files.push_back(manuscript::FileEntry{names[index], index % 5 != 0});
    }
  }
  ~ManuscriptFixture() {
    // The overload that takes an error code reports a failed removal there instead of throwing out
    // of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  const std::filesystem::path& folder() const { return folder_; }
  const manuscript::ManuscriptConfig& config() const { return config_; }

 private:
  std::filesystem::path folder_;
  manuscript::ManuscriptConfig config_;
};

// Built on the first call and shared by all the benchmarks here; its destructor removes the folder
// when the program exits.
ManuscriptFixture& fixture() {
  static ManuscriptFixture instance;
  return instance;
}

void BM_ListOrderSync200(benchmark::State& state) {
  const ManuscriptFixture& data = fixture();
  for (auto _ : state) {
    manuscript::DocumentListing listing = manuscript::read_document_listing(data.folder());
    std::vector<std::filesystem::path> ordered = manuscript::order_documents(data.config().files, listing.documents);
    // A fresh copy for each pass, so that reconciling starts from the same entries every time; the
    // copy is part of the figure.
    manuscript::ManuscriptConfig config = data.config();
    bool changed = manuscript::sync_file_entries(config, listing);
    benchmark::DoNotOptimize(ordered);
    benchmark::DoNotOptimize(changed);
  }
}
BENCHMARK(BM_ListOrderSync200)->Unit(benchmark::kMicrosecond);

void BM_List200(benchmark::State& state) {
  const ManuscriptFixture& data = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(manuscript::list_documents(data.folder()));
}
BENCHMARK(BM_List200)->Unit(benchmark::kMicrosecond);

void BM_OrderAndSyncInMemory200(benchmark::State& state) {
  const ManuscriptFixture& data = fixture();
  // Read once before the loop, which keeps the disk out of the timing.
  manuscript::DocumentListing listing = manuscript::read_document_listing(data.folder());
  for (auto _ : state) {
    benchmark::DoNotOptimize(manuscript::order_documents(data.config().files, listing.documents));
    manuscript::ManuscriptConfig config = data.config();
    benchmark::DoNotOptimize(manuscript::sync_file_entries(config, listing));
  }
}
BENCHMARK(BM_OrderAndSyncInMemory200)->Unit(benchmark::kMicrosecond);

void BM_RenderAndParseConfig200(benchmark::State& state) {
  const ManuscriptFixture& data = fixture();
  for (auto _ : state) {
    // The dereference relies on rendering having produced a value. Rendering and parsing are timed
    // together as one round trip.
    std::string text = *manuscript::render_manuscript_config(data.config());
    benchmark::DoNotOptimize(manuscript::parse_manuscript_config(text));
  }
}
BENCHMARK(BM_RenderAndParseConfig200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
