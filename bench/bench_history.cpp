// History: snapshots of the corpus cut into its 40 chapters, committed to a
// fresh repository and after one edit (with the git program's own add and
// commit beside it), lost-passage extraction between two versions of the
// corpus, the line diff on pathological input, and the deletions index.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "chronicle/deletions_index.h"
#include "chronicle/diff.h"
#include "chronicle/git_history.h"
#include "chronicle/line_diff.h"
#include "core/utf8.h"
#include "corpus/corpus.h"
#include "history_chapters.h"

namespace {

using namespace tessary;
using namespace tessary::chronicle;

using bench::chapters;
using bench::ScratchFolder;

// Aborts the whole program when the repository can't be opened, so callers may use the result
// unchecked. The history lies two folders below the scratch folder.
GitHistory open_repository(const std::filesystem::path& folder) {
  auto opened = open_or_init_repo(folder / "tessary" / "history");
  if (!opened) std::abort();
  return std::move(*opened);
}

void BM_CommitSnapshotIntoEmptyRepository(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    ScratchFolder folder;
    // Declared after folder, so the history is destroyed first and never outlives the folder that
    // holds its files.
    GitHistory history = open_repository(folder.path());
    state.ResumeTiming();
    benchmark::DoNotOptimize(
        history.commit_snapshot(chapters(), SNAPSHOT_MESSAGE, history_signature(std::chrono::system_clock::now())));
  }
  state.counters["documents"] = static_cast<double>(chapters().size());
}
// With a fixed count the library doesn't pick its own from the measured time, which leaves out the
// repository made anew for each pass.
BENCHMARK(BM_CommitSnapshotIntoEmptyRepository)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CommitSnapshotAfterOneEdit(benchmark::State& state) {
  ScratchFolder folder;
  GitHistory history = open_repository(folder.path());
  // The edits pile up in this local map from pass to pass and end with the run.
  SnapshotFiles files = chapters();
  (void)history.commit_snapshot(files, SNAPSHOT_MESSAGE, history_signature(std::chrono::system_clock::now()));
  std::size_t edit = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Passes walk the documents in map order and start over after the last: with 40 documents,
    // edit 40 gives 40 % 40 = 0, the first again, and inserts "An edit 40. ". The number goes up
    // inside the insertion, after the document is chosen.
    auto document = std::next(files.begin(), static_cast<std::ptrdiff_t>(edit % files.size()));
    document->second.insert(document->second.size() / 2, "An edit " + std::to_string(edit++) + ". ");
    state.ResumeTiming();
    benchmark::DoNotOptimize(
        history.commit_snapshot(files, SNAPSHOT_MESSAGE, history_signature(std::chrono::system_clock::now())));
  }
}
BENCHMARK(BM_CommitSnapshotAfterOneEdit)->Unit(benchmark::kMillisecond);

// The git program on a work tree of the same files, after the same kind of
// edit: what a writer would run by hand.
void BM_GitProgramAddAndCommitAfterOneEdit(benchmark::State& state) {
  ScratchFolder folder;
  // Single quotes keep a path with spaces one word for the shell.
  std::string quoted = "'";
  quoted += folder.path().string();
  quoted += "'";
  // A prefix that ends just before the subcommand. It is repeated for each command of a chain
  // because the shell applies such variable settings only to the command they precede. HOME in the
  // scratch folder keeps the user's own git configuration out of the measurement.
  std::string git = "cd ";
  git += quoted;
  git += " && HOME=";
  git += quoted;
  // git refuses to commit without an identity, and with the configuration shut out it has to come
  // from these variables.
  git += " GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=b GIT_AUTHOR_EMAIL=b@b GIT_COMMITTER_NAME=b"
         " GIT_COMMITTER_EMAIL=b@b git ";
  SnapshotFiles files = chapters();
  auto write_file = [&](const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on file before git
    // runs. Binary mode keeps the bytes as they are.
    std::ofstream(folder.path() / name, std::ios::binary) << text;
  };
  for (const auto& [name, text] : files) write_file(name, text);
  if (std::system((git + "init -q && " + git + "add -A && " + git + "commit -q -m start").c_str()) != 0) {
    state.SkipWithError("git is not available");
    return;
  }
  const std::string add_and_commit = git + "add -A && " + git + "commit -q -m edit";
  std::size_t edit = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto document = std::next(files.begin(), static_cast<std::ptrdiff_t>(edit % files.size()));
    // The insertion always lengthens the file. That matters because git commit exits with a
    // failure when nothing has changed.
    document->second.insert(document->second.size() / 2, "An edit " + std::to_string(edit++) + ". ");
    write_file(document->first, document->second);
    state.ResumeTiming();
    // The time includes starting a shell and two git processes, not just git's own work.
    if (std::system(add_and_commit.c_str()) != 0) state.SkipWithError("git commit failed");
  }
}
BENCHMARK(BM_GitProgramAddAndCommitAfterOneEdit)->Unit(benchmark::kMillisecond);

// Two versions of the corpus: 1% of the paragraphs deleted and 1% edited,
// all within 10 of the 40 documents.
struct TwoVersions {
  // Both maps keep the same names, since only texts are changed; BM_LostPassageExtraction relies
  // on this when it looks up newer texts with at().
  SnapshotFiles older;
  SnapshotFiles newer;
};

TwoVersions two_versions() {
  TwoVersions versions{chapters(), chapters()};
  std::size_t paragraphs_total = 0;
  for (const auto& [name, text] : versions.older) {
    // Stepping by 2 counts separators without overlap, the same way the loop below cuts
    // paragraphs. A last paragraph without a separator isn't counted.
    for (std::size_t at = text.find("\n\n"); at != std::string::npos; at = text.find("\n\n", at + 2)) ++paragraphs_total;
  }
  // Integer division twice: 5000 separators give 50 changes, then 50 / 10 = 5 deletions and 5
  // edits in each chosen document. Below 1000 separators the second division gives 0 and the
  // versions stay equal.
  const std::size_t changes = paragraphs_total / 100;
  // The fixed seed picks the same paragraphs on every run, so timings compare.
  std::mt19937_64 random(30104);
  std::size_t document_index = 0;
  for (auto& [name, text] : versions.newer) {
    if (document_index++ % 4 != 0) continue;  // 10 of 40
    std::vector<std::string> paragraphs;
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find("\n\n", start);
      // Each piece keeps its separator, so joining the pieces restores the text exactly.
      end = end == std::string::npos ? text.size() : end + 2;
      paragraphs.push_back(text.substr(start, end - start));
      start = end;
    }
    // More than 2 paragraphs are needed because one is erased before the edit: from 3, index 1 or
    // 2 goes, 2 remain, and the modulus is still 1 rather than 0. Index 0 is never picked, so the
    // opening paragraph stays.
    for (std::size_t i = 0; i < changes / 10 && paragraphs.size() > 2; ++i) {
      paragraphs.erase(paragraphs.begin() + static_cast<std::ptrdiff_t>(1 + random() % (paragraphs.size() - 1)));
      paragraphs[1 + random() % (paragraphs.size() - 1)].insert(0, "Edited, ");
    }
    text.clear();
    for (const std::string& paragraph : paragraphs) text += paragraph;
  }
  return versions;
}

void BM_LostPassageExtraction(benchmark::State& state) {
  // Built on the first call and shared by both arguments and by any repeated calls from the
  // library.
  static const TwoVersions versions = two_versions();
  std::string newer_text;
  for (const auto& [name, text] : versions.newer) newer_text += text + "\n";
  std::vector<LostPassage> base_index;
  for (long i = 0; i < state.range(0); ++i) {
    base_index.push_back(LostPassage{"An old passage that was lost some time ago, number " + std::to_string(i), std::string(40, 'a'),
                                     "chapter-" + std::to_string(i % 40) + ".md", std::chrono::system_clock::now()});
  }
  std::size_t found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh copy, so nothing the extraction does to the index carries over into the next pass.
    // The copying isn't timed.
    std::vector<LostPassage> index = base_index;
    state.ResumeTiming();
    std::vector<DeletedHunk> hunks;
    for (const auto& [name, text] : versions.older) {
      const std::string& newer = versions.newer.at(name);
      // Only changed documents, at most 10 of the 40, reach the diff.
      if (newer == text) continue;
      for (const auto& group : diff_deleted_lines(text, newer)) {
        std::string joined;
        // The newline goes in only once something is joined: "x", "", "y" become "x\n\ny", while
        // an empty first line leaves no trace.
        for (const std::string& line : group) joined += (joined.empty() ? "" : "\n") + line;
        hunks.push_back(DeletedHunk{name, std::move(joined)});
      }
    }
    found = extract_lost_passages(index, hunks, newer_text, std::string(40, 'b'), std::chrono::system_clock::now()).size();
    benchmark::DoNotOptimize(index.data());
  }
  state.counters["passages"] = static_cast<double>(found);
}
BENCHMARK(BM_LostPassageExtraction)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DiffIdenticalLinesAgainstOneFewer(benchmark::State& state) {
  // Every line is equally frequent, so a diff that anchors on rare lines finds none to prefer.
  const std::vector<std::string_view> older(20000, "the same line\n");
  const std::vector<std::string_view> newer(19999, "the same line\n");
  for (auto _ : state) benchmark::DoNotOptimize(histogram_diff(older, newer));
}
BENCHMARK(BM_DiffIdenticalLinesAgainstOneFewer)->Unit(benchmark::kMillisecond);

void BM_DiffAlternatingAgainstShuffled(benchmark::State& state) {
  std::vector<std::string_view> older;
  for (int i = 0; i < 20000; ++i) older.push_back(i % 2 == 0 ? "a\n" : "b\n");
  std::vector<std::string_view> newer = older;
  // Shuffling keeps 10000 of each line on both sides, so only the order differs.
  std::mt19937_64 random(5);
  std::shuffle(newer.begin(), newer.end(), random);
  for (auto _ : state) benchmark::DoNotOptimize(histogram_diff(older, newer));
}
BENCHMARK(BM_DiffAlternatingAgainstShuffled)->Unit(benchmark::kMillisecond);

std::vector<LostPassage> ten_thousand_passages() {
  std::vector<LostPassage> lost;
  const std::string novel = corpus::generate_novel();
  // Needs a novel longer than 300 bytes, or the modulus is zero or wraps. The start stays below
  // size - 300, so each cut has its full 280 bytes: with a modulus of 1000000, i = 2000 starts at
  // 994000.
  for (std::size_t i = 0; i < 10000; ++i) {
    // Cut anywhere, a piece may split a character: mend it as a read from
    // history would.
    lost.push_back(LostPassage{utf8::lossy(novel.substr((i * 997) % (novel.size() - 300), 280)), std::string(40, 'c'),
                               "chapter-" + std::to_string(i % 40) + ".md",
                               std::chrono::system_clock::time_point{std::chrono::seconds(1700000000 + i)}});
  }
  return lost;
}

void BM_SaveDeletionsIndex(benchmark::State& state) {
  ScratchFolder folder;
  const std::vector<LostPassage> lost = ten_thousand_passages();
  for (auto _ : state) save_deletions_index(folder.path(), std::string(40, 'd'), lost);
  // file_size throws if the file is missing, so this also depends on the save having written it.
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(deletions_index_path(folder.path())));
}
BENCHMARK(BM_SaveDeletionsIndex)->Unit(benchmark::kMillisecond);

void BM_LoadDeletionsIndex(benchmark::State& state) {
  ScratchFolder folder;
  save_deletions_index(folder.path(), std::string(40, 'd'), ten_thousand_passages());
  std::size_t passages = 0;
  for (auto _ : state) {
    const auto loaded = load_deletions_index(folder.path());
    // A failed load counts as 0, which the check after the loop turns into an error instead of a
    // fast timing. Its 10000 must match the count in ten_thousand_passages().
    passages = loaded ? loaded->lost.size() : 0;
    benchmark::DoNotOptimize(passages);
  }
  if (passages != 10000) state.SkipWithError("the index did not load");
  state.counters["passages"] = static_cast<double>(passages);
}
BENCHMARK(BM_LoadDeletionsIndex)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
