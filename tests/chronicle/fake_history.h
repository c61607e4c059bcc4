/*
 * Stands in for the on-disk repository by handing the worker a FakeBackend that forwards to a
 * FakeHistory the test also holds. FakeRepositories keeps one such history for each manuscript
 * folder, so reopening a folder finds the commits made before. The worker's calls and the test's
 * controls may come from different threads, and FakeHistory guards its state with one mutex. A
 * commit passes a fixed series of gates: it is counted, waits while commits are held, then throws,
 * fails, repeats the last id or is appended.
 */
#pragma once
// A history repository in memory for the worker's tests: commits are kept
// as their document sets, every call is counted, and a test can make the
// next commit wait until released, or make a call fail or throw.

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "chronicle/history.h"
#include "chronicle_test_support.h"

namespace tessary::chronicle::testing {

class FakeHistory {
 public:
  struct Commit {
    std::string id;
    SnapshotFiles files;
    std::chrono::system_clock::time_point time;
  };

  // What the worker calls, counted.
  struct Calls {
    int commit = 0;
    int deleted_hunks = 0;
    int manuscript_text = 0;
    int list_revisions = 0;
    // Rises for read_file_at too, since FakeBackend answers that through entries_at.
    int entries = 0;
    // Raised by the opener through note_opened, so a test that fetches a history with at() leaves
    // it unchanged.
    int opened = 0;
  };

  HistoryResult<std::string> commit_snapshot(const SnapshotFiles& files, const HistorySignature& signature) {
    std::unique_lock lock(mutex_);
    ++calls_.commit;
    // Counted before the wait, so wait_for_commits_entered can tell a test that a commit has begun
    // and is being held.
    ++commits_entered_;
    changed_.notify_all();
    // Waiting gives up the mutex, so reads, the controls and release_commits still get through
    // while a commit is held.
    changed_.wait(lock, [&] { return !hold_commits_; });
    // Read after the wait, so a test can hold a commit, choose its outcome and then release it. A
    // throw wins over a failure when both are set.
    if (throw_in_commit_) throw std::runtime_error(*throw_in_commit_);
    if (fail_commit_) return std::unexpected(*fail_commit_);
    // Only the last commit is compared: committing A, A, B, A leaves three commits, A, B and A.
    if (!commits_.empty() && commits_.back().files == files) return commits_.back().id;
    // Ids are the commit's number padded to 40 characters. The tenth starts as 39 zeros and "10",
    // 41 characters, and the next line keeps the last 40, leaving 38 zeros and "10".
    std::string id = std::string(39, '0') + std::to_string(commits_.size() + 1);
    id = id.substr(id.size() - 40);
    commits_.push_back(Commit{id, files, signature.time});
    return id;
  }

  HistoryResult<std::vector<DeletedHunk>> deleted_hunks(std::string_view older, std::string_view newer) {
    std::lock_guard lock(mutex_);
    ++calls_.deleted_hunks;
    if (fail_deleted_hunks_) return std::unexpected(*fail_deleted_hunks_);
    const Commit* a = find(older);
    const Commit* b = find(newer);
    if (!a || !b) return std::unexpected(HistoryError::not_found());
    return hunks_between(documents(a->files), documents(b->files));
  }

  HistoryResult<std::string> manuscript_text_at(std::string_view revision) {
    std::lock_guard lock(mutex_);
    ++calls_.manuscript_text;
    const Commit* commit = find(revision);
    if (!commit) return std::unexpected(HistoryError::not_found());
    return manuscript_text(documents(commit->files));
  }

  HistoryResult<SnapshotFiles> entries_at(std::string_view revision) {
    std::lock_guard lock(mutex_);
    ++calls_.entries;
    // An empty revision stands for having no documents and succeeds, whereas deleted_hunks and
    // manuscript_text_at look it up and answer not found.
    if (revision.empty()) return SnapshotFiles{};
    const Commit* commit = find(revision);
    if (!commit) return std::unexpected(HistoryError::not_found());
    return commit->files;
  }

  std::optional<std::string> head_revision() {
    std::lock_guard lock(mutex_);
    if (commits_.empty()) return std::nullopt;
    return commits_.back().id;
  }

  HistoryResult<std::vector<Revision>> list_revisions() {
    std::lock_guard lock(mutex_);
    ++calls_.list_revisions;
    std::vector<Revision> revisions;
    for (const Commit& commit : commits_) {
      // Oldest first, in the order of committing, with the time cut to whole seconds.
      revisions.push_back(Revision{commit.id, std::chrono::time_point_cast<std::chrono::seconds>(commit.time)});
    }
    return revisions;
  }

  // Control from the test's thread.
  void hold_commits() {
    std::lock_guard lock(mutex_);
    hold_commits_ = true;
  }
  void release_commits() {
    {
      // The lock ends before the notify, so a woken commit need not wait for this thread to let go
      // of the mutex.
      std::lock_guard lock(mutex_);
      hold_commits_ = false;
    }
    changed_.notify_all();
  }
  // Waits until `count` commits have begun in all.
  void wait_for_commits_entered(int count) {
    // The count runs from construction and includes commits that failed, threw or changed nothing.
    // There is no timeout, so a commit that never comes hangs the test.
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return commits_entered_ >= count; });
  }
  void fail_deleted_hunks(std::optional<HistoryError> error) {
    // The error stays in force for later calls until nullopt is passed; fail_commit and
    // throw_in_commit work the same way.
    std::lock_guard lock(mutex_);
    fail_deleted_hunks_ = std::move(error);
  }
  void fail_commit(std::optional<HistoryError> error) {
    std::lock_guard lock(mutex_);
    fail_commit_ = std::move(error);
  }
  void throw_in_commit(std::optional<std::string> what) {
    std::lock_guard lock(mutex_);
    throw_in_commit_ = std::move(what);
  }
  void note_opened() {
    std::lock_guard lock(mutex_);
    ++calls_.opened;
  }
  // Adds a commit as if an earlier run had made it.
  std::string add_commit(const SnapshotFiles& files, std::chrono::system_clock::time_point time) {
    // Takes the ordinary path, so it raises both commit counters. No hold, failure or throw may be
    // set at this point, because the result is dereferenced unchecked.
    return *commit_snapshot(files, history_signature(time));
  }

  Calls calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<Commit> commits() {
    std::lock_guard lock(mutex_);
    return commits_;
  }

 private:
  // The caller must hold mutex_ for as long as it uses the pointer, since a push_back may move the
  // commits.
  const Commit* find(std::string_view id) const {
    for (const Commit& commit : commits_) {
      if (commit.id == id) return &commit;
    }
    return nullptr;
  }
  static Documents documents(const SnapshotFiles& files) { return Documents(files.begin(), files.end()); }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Commit> commits_;
  Calls calls_;
  int commits_entered_ = 0;
  bool hold_commits_ = false;
  std::optional<HistoryError> fail_deleted_hunks_;
  std::optional<HistoryError> fail_commit_;
  std::optional<std::string> throw_in_commit_;
};

// The backend the worker owns, forwarding to a history the test keeps.
class FakeBackend final : public HistoryBackend {
 public:
  explicit FakeBackend(std::shared_ptr<FakeHistory> history) : history_(std::move(history)) {}
  HistoryResult<std::string> commit_snapshot(const SnapshotFiles& files, std::string_view,
                                             const HistorySignature& signature) override {
    // The snapshot message is dropped, so a test can't check it through commits().
    return history_->commit_snapshot(files, signature);
  }
  HistoryResult<std::string> read_file_at(std::string_view revision, std::string_view path) override {
    // Fetches the whole document set first, so an unknown revision and an unknown path both end as
    // not found.
    auto entries = history_->entries_at(revision);
    if (!entries) return std::unexpected(entries.error());
    auto found = entries->find(path);
    if (found == entries->end()) return std::unexpected(HistoryError::not_found());
    return found->second;
  }
  HistoryResult<std::vector<std::string>> changed_paths(std::string_view, std::string_view) override {
    return std::unexpected(HistoryError::io("not used"));
  }
  HistoryResult<std::string> manuscript_text_at(std::string_view revision) override {
    return history_->manuscript_text_at(revision);
  }
  HistoryResult<SnapshotFiles> entries_at(std::string_view revision) override { return history_->entries_at(revision); }
  std::optional<std::string> head_revision() override { return history_->head_revision(); }
  HistoryResult<std::vector<Revision>> list_revisions() override { return history_->list_revisions(); }
  HistoryResult<std::vector<DeletedHunk>> deleted_hunks(std::string_view older, std::string_view newer) override {
    return history_->deleted_hunks(older, newer);
  }

 private:
  std::shared_ptr<FakeHistory> history_;
};

// An opener that gives each repository folder its own fake history.
class FakeRepositories {
 public:
  std::shared_ptr<FakeHistory> at(const std::filesystem::path& manuscript_folder) {
    std::lock_guard lock(mutex_);
    // Normalizing makes "m/x/../a" and "m/a" one history, but a trailing separator survives it, so
    // "m/a/" would get another.
    auto& history = histories_[manuscript_folder.lexically_normal().native()];
    if (!history) history = std::make_shared<FakeHistory>();
    return history;
  }
  HistoryOpener opener() {
    // Captures this, so the FakeRepositories object must outlive every opener it gives out.
    return [this](const std::filesystem::path& repository) -> HistoryResult<std::unique_ptr<HistoryBackend>> {
      // repository = <manuscript>/tessary/history
      auto history = at(repository.parent_path().parent_path());
      history->note_opened();
      return std::make_unique<FakeBackend>(history);
    };
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<FakeHistory>> histories_;
};

}  // namespace tessary::chronicle::testing
