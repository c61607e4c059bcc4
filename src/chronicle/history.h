#pragma once
// The history store of a manuscript: a private, bare Git repository in
// "<manuscript>/tessary/history" that holds one line of snapshot commits,
// each with a flat tree of the manuscript's documents. The worker thread
// talks to it through `HistoryBackend`; `GitHistory` is its implementation.

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chronicle/diff.h"

namespace tessary::chronicle {

inline constexpr std::string_view HISTORY_FOLDER_NAME = "history";
inline constexpr std::string_view SNAPSHOT_MESSAGE = "Tessary writing snapshot";
inline constexpr std::string_view HISTORY_AUTHOR_NAME = "Tessary";
// The author address of every snapshot; like the support address, a
// placeholder of the program's own that reaches nobody.
inline constexpr std::string_view HISTORY_EMAIL = "history@tessary.invalid";

struct HistorySignature {
  std::string name;
  std::string email;
  // The instant of the snapshot.
  std::chrono::system_clock::time_point time;
  bool operator==(const HistorySignature&) const = default;
};

struct Revision {
  // 40 lower-case hexadecimal digits.
  std::string id;
  // The commit time, never before the epoch.
  std::chrono::system_clock::time_point time;
  bool operator==(const Revision&) const = default;
};

enum class HistoryErrorKind { Init, Commit, NotFound, Io };

struct HistoryError {
  HistoryErrorKind kind = HistoryErrorKind::Io;
  // The library's own error text (none for NotFound).
  std::string payload;
  bool operator==(const HistoryError&) const = default;

  static HistoryError init(std::string text) { return {HistoryErrorKind::Init, std::move(text)}; }
  static HistoryError commit(std::string text) { return {HistoryErrorKind::Commit, std::move(text)}; }
  static HistoryError not_found() { return {HistoryErrorKind::NotFound, {}}; }
  static HistoryError io(std::string text) { return {HistoryErrorKind::Io, std::move(text)}; }
};

// "history commit failed: failed to lock file", ... as warnings show it.
std::string display_text(const HistoryError& error);
// `Commit("failed to lock file")`, `NotFound`: the kind with its payload as a
// quoted, escaped string.
std::string debug_form(const HistoryError& error);

template <typename T>
using HistoryResult = std::expected<T, HistoryError>;

// Documents of one snapshot by entry name (their file names), in name order.
using SnapshotFiles = std::map<std::string, std::string, std::less<>>;

class HistoryBackend {
 public:
  virtual ~HistoryBackend() = default;

  // Commits the files as the new HEAD on top of the current one and returns
  // its id; when the tree equals HEAD's, returns HEAD's id and commits
  // nothing.
  virtual HistoryResult<std::string> commit_snapshot(const SnapshotFiles& files, std::string_view message,
                                                     const HistorySignature& signature) = 0;
  // The text of a document in a revision, invalid UTF-8 replaced by U+FFFD.
  virtual HistoryResult<std::string> read_file_at(std::string_view revision, std::string_view path) = 0;
  // The paths that differ between two revisions' trees, sorted, each once.
  virtual HistoryResult<std::vector<std::string>> changed_paths(std::string_view older, std::string_view newer) = 0;
  // Every document of a revision, in tree order, each followed by "\n".
  virtual HistoryResult<std::string> manuscript_text_at(std::string_view revision) = 0;
  // Every document of a revision by entry name, read as `read_file_at`
  // reads one; an empty revision text names none and gives no entries.
  virtual HistoryResult<SnapshotFiles> entries_at(std::string_view revision) = 0;
  // The commit HEAD names; absent when it is unborn or cannot be read.
  virtual std::optional<std::string> head_revision() = 0;
  // From the first commit to HEAD.
  virtual HistoryResult<std::vector<Revision>> list_revisions() = 0;
  // The deleted groups of lines of each changed document, in path order.
  virtual HistoryResult<std::vector<DeletedHunk>> deleted_hunks(std::string_view older, std::string_view newer) = 0;
};

using HistoryOpener =
    std::function<HistoryResult<std::unique_ptr<HistoryBackend>>(const std::filesystem::path& repository_folder)>;

// folder/tessary/history
std::filesystem::path history_repository_path(const std::filesystem::path& manuscript_folder);

HistorySignature history_signature(std::chrono::system_clock::time_point time);

// `open_or_init_repo` with the result behind the interface.
HistoryResult<std::unique_ptr<HistoryBackend>> open_history_backend(const std::filesystem::path& repository_folder);

}  // namespace tessary::chronicle
