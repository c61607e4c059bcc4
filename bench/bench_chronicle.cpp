// The history worker on the corpus cut at its 40 chapters into the documents
// of a manuscript in a temporary folder (with the repository's files flushed
// to disk): one snapshot processed end to end (reading the files, the
// commit, the deleted hunks, the new manuscript text, extraction and the
// index), with the git program's add and commit after the same edit beside
// it; opening a manuscript's history with a current index, with one ten
// revisions behind and with none; and the closing snapshot as the UI thread
// waits for it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "chronicle/deletions_index.h"
#include "chronicle/git_history.h"
#include "chronicle/state.h"
#include "chronicle/thread.h"
#include "corpus/corpus.h"
#include "history_chapters.h"

namespace {

using namespace tessary;
using namespace tessary::chronicle;

using bench::chapters;
using bench::ScratchFolder;

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_manuscript(const std::filesystem::path& folder, const SnapshotFiles& files) {
  for (const auto& [name, text] : files) write_file(folder / name, text);
}

// Deletes the second paragraph of one document (a different one each time).
std::string delete_a_paragraph(SnapshotFiles& files, std::size_t edit) {
  auto document = std::next(files.begin(), static_cast<std::ptrdiff_t>(edit % files.size()));
  std::string& text = document->second;
  const std::size_t first = text.find("\n\n");
  const std::size_t second = first == std::string::npos ? std::string::npos : text.find("\n\n", first + 2);
  if (second != std::string::npos) text.erase(first, second - first);
  return document->first;
}

ChronicleWorkerState worker_state() { return ChronicleWorkerState(ChronicleEnvironment{}, spdlog::default_logger()); }

command::Snapshot snapshot_of(const std::filesystem::path& folder, const SnapshotFiles& files, const std::string& open) {
  return command::Snapshot{folder, files.at(open), folder / open, 1};
}

void BM_WorkerSnapshotAfterDeletingAParagraph(benchmark::State& state) {
  ScratchFolder folder;
  SnapshotFiles files = chapters();
  write_manuscript(folder.path(), files);
  ChronicleWorkerState worker = worker_state();
  (void)worker.process_snapshot(snapshot_of(folder.path(), files, files.begin()->first));
  std::size_t edit = 0;
  std::size_t passages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string open = delete_a_paragraph(files, edit++);
    write_file(folder.path() / open, files.at(open));
    state.ResumeTiming();
    ChronicleReply reply = worker.process_snapshot(snapshot_of(folder.path(), files, open));
    if (auto* taken = std::get_if<reply::SnapshotTaken>(&reply)) passages += taken->new_lost.size();
  }
  state.counters["passages_per_snapshot"] = static_cast<double>(passages) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WorkerSnapshotAfterDeletingAParagraph)->Unit(benchmark::kMillisecond);

void BM_WorkerFirstSnapshotIntoEmptyRepository(benchmark::State& state) {
  // The previous round's folder goes while the timing is paused.
  std::unique_ptr<ChronicleWorkerState> worker;
  std::unique_ptr<ScratchFolder> folder;
  for (auto _ : state) {
    state.PauseTiming();
    worker.reset();
    folder = std::make_unique<ScratchFolder>();
    write_manuscript(folder->path(), chapters());
    worker = std::make_unique<ChronicleWorkerState>(ChronicleEnvironment{}, spdlog::default_logger());
    state.ResumeTiming();
    benchmark::DoNotOptimize(
        worker->process_snapshot(snapshot_of(folder->path(), chapters(), chapters().begin()->first)));
  }
}
BENCHMARK(BM_WorkerFirstSnapshotIntoEmptyRepository)->Unit(benchmark::kMillisecond)->Iterations(10);

// The git program on a work tree of the same files, after the same edit.
void BM_GitProgramAfterDeletingAParagraph(benchmark::State& state) {
  ScratchFolder folder;
  const std::string quoted = "'" + folder.path().string() + "'";
  const std::string git = "cd " + quoted + " && HOME=" + quoted +
                          " GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=b GIT_AUTHOR_EMAIL=b@b GIT_COMMITTER_NAME=b"
                          " GIT_COMMITTER_EMAIL=b@b git ";
  SnapshotFiles files = chapters();
  write_manuscript(folder.path(), files);
  if (std::system((git + "init -q && " + git + "add -A && " + git + "commit -q -m start").c_str()) != 0) {
    state.SkipWithError("git is not available");
    return;
  }
  const std::string add_and_commit = git + "add -A && " + git + "commit -q -m edit";
  std::size_t edit = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string open = delete_a_paragraph(files, edit++);
    write_file(folder.path() / open, files.at(open));
    state.ResumeTiming();
    if (std::system(add_and_commit.c_str()) != 0) state.SkipWithError("git commit failed");
  }
}
BENCHMARK(BM_GitProgramAfterDeletingAParagraph)->Unit(benchmark::kMillisecond);

// A manuscript with 100 revisions, each deleting a paragraph, and the index
// file as it stood after revision 90 and after the last.
struct History {
  ScratchFolder folder;
  std::string index_at_90;
  std::string index_current;
};

History& history_of_100() {
  static History history = [] {
    History made;
    SnapshotFiles files = chapters();
    write_manuscript(made.folder.path(), files);
    ChronicleWorkerState worker = worker_state();
    for (std::size_t edit = 0; edit < 100; ++edit) {
      const std::string open = delete_a_paragraph(files, edit * 7);
      write_file(made.folder.path() / open, files.at(open));
      (void)worker.process_snapshot(snapshot_of(made.folder.path(), files, open));
      if (edit == 89) made.index_at_90 = read_file(deletions_index_path(made.folder.path()));
    }
    made.index_current = read_file(deletions_index_path(made.folder.path()));
    return made;
  }();
  return history;
}

// The current index, made to hold 1,000 passages.
void BM_OpenHistoryWithCurrentIndex(benchmark::State& state) {
  History& history = history_of_100();
  const std::filesystem::path folder = history.folder.path();
  GitHistory repository = *open_or_init_repo(history_repository_path(folder));
  std::vector<LostPassage> passages;
  for (int i = 0; i < 1000; ++i) {
    passages.push_back(LostPassage{"A passage set aside long ago, number " + std::to_string(i) + ".",
                                   *repository.head_revision(), "chapter-01.md", std::chrono::system_clock::now()});
  }
  save_deletions_index(folder, *repository.head_revision(), passages);
  for (auto _ : state) {
    ChronicleWorkerState worker = worker_state();
    benchmark::DoNotOptimize(worker.answer_lost_passages(folder));
  }
  state.counters["revisions"] = 100;
  state.counters["passages"] = 1000;
  write_file(deletions_index_path(folder), history.index_current);
}
BENCHMARK(BM_OpenHistoryWithCurrentIndex)->Unit(benchmark::kMillisecond);

void BM_OpenHistoryCatchingUpTenRevisions(benchmark::State& state) {
  History& history = history_of_100();
  const std::filesystem::path folder = history.folder.path();
  for (auto _ : state) {
    state.PauseTiming();
    write_file(deletions_index_path(folder), history.index_at_90);
    state.ResumeTiming();
    ChronicleWorkerState worker = worker_state();
    benchmark::DoNotOptimize(worker.answer_lost_passages(folder));
  }
}
BENCHMARK(BM_OpenHistoryCatchingUpTenRevisions)->Unit(benchmark::kMillisecond);

void BM_OpenHistoryRebuildingOneHundredRevisions(benchmark::State& state) {
  History& history = history_of_100();
  const std::filesystem::path folder = history.folder.path();
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(deletions_index_path(folder));
    state.ResumeTiming();
    ChronicleWorkerState worker = worker_state();
    benchmark::DoNotOptimize(worker.answer_lost_passages(folder));
  }
}
BENCHMARK(BM_OpenHistoryRebuildingOneHundredRevisions)->Unit(benchmark::kMillisecond)->Iterations(5);

// The UI thread's closing snapshot with an idle worker, after one edit.
void BM_ClosingSnapshotAndWait(benchmark::State& state) {
  ScratchFolder folder;
  SnapshotFiles files = chapters();
  write_manuscript(folder.path(), files);
  std::unique_ptr<ChronicleState> service = start_chronicle();
  const std::string first = files.begin()->first;
  service->snapshot_and_wait(std::chrono::steady_clock::now(), files.at(first), folder.path(), folder.path() / first);
  std::size_t edit = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string open = delete_a_paragraph(files, edit++);
    write_file(folder.path() / open, files.at(open));
    const std::uint64_t before = service->request_counter();
    state.ResumeTiming();
    service->snapshot_and_wait(std::chrono::steady_clock::now(), files.at(open), folder.path(), folder.path() / open);
    state.PauseTiming();
    if (service->request_counter() != before + 1 || !service->enabled()) state.SkipWithError("snapshot not taken");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ClosingSnapshotAndWait)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
