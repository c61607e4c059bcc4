#pragma once
// The history repository over libgit2.
//
// Opening looks at exactly the repository folder, never above it: writers
// often keep a manuscript inside their own Git work tree, and snapshots must
// never land in that repository. A missing or empty folder becomes a new
// bare repository, made in a private sibling folder and renamed into place,
// so that a program killed while it is being made never leaves a folder
// that is neither empty nor a repository.
//
// Committing holds an exclusive lock on the repository folder: two running
// instances commit one after the other, and lock and temporary files that a
// killed writer left behind are removed before anything is written, since
// no live writer can own them.

#include <filesystem>
#include <memory>

#include "chronicle/history.h"

struct git_repository;

namespace tessary::chronicle {

class GitHistory final : public HistoryBackend {
 public:
  GitHistory(GitHistory&&) noexcept;
  GitHistory& operator=(GitHistory&&) noexcept;
  ~GitHistory() override;

  HistoryResult<std::string> commit_snapshot(const SnapshotFiles& files, std::string_view message,
                                             const HistorySignature& signature) override;
  HistoryResult<std::string> read_file_at(std::string_view revision, std::string_view path) override;
  HistoryResult<std::vector<std::string>> changed_paths(std::string_view older, std::string_view newer) override;
  HistoryResult<std::string> manuscript_text_at(std::string_view revision) override;
  HistoryResult<SnapshotFiles> entries_at(std::string_view revision) override;
  std::optional<std::string> head_revision() override;
  HistoryResult<std::vector<Revision>> list_revisions() override;
  HistoryResult<std::vector<DeletedHunk>> deleted_hunks(std::string_view older, std::string_view newer) override;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  friend HistoryResult<GitHistory> open_or_init_repo(const std::filesystem::path& repository_folder);
  GitHistory(git_repository* repository, std::filesystem::path folder);

  struct RepositoryDeleter {
    void operator()(git_repository* repository) const;
  };
  std::unique_ptr<git_repository, RepositoryDeleter> repository_;
  std::filesystem::path folder_;
};

// Opens the repository in the folder, or makes a new bare one there when the
// folder is missing or empty. A folder that holds anything else gives `Init`
// ("history folder is not empty and is not a repository: " and its path).
HistoryResult<GitHistory> open_or_init_repo(const std::filesystem::path& repository_folder);

// Whether this build stops itself at the test-only crash points (debug
// builds, when TESSARY_CRASH_POINT names one).
bool crash_points_built();

// The environment variable that names a crash point, and the one point: right
// after the new repository was made in its private sibling folder, before it
// is renamed into place.
inline constexpr const char* CRASH_POINT_VARIABLE = "TESSARY_CRASH_POINT";
inline constexpr std::string_view CRASH_BEFORE_INIT_RENAME = "history-init-before-rename";

}  // namespace tessary::chronicle
