// The reading operations of the history repository.
#include "chronicle/git_history.h"

#include <algorithm>

#include "chronicle/git_support.h"
#include "core/utf8.h"

namespace tessary::chronicle {
namespace {

// The size is passed along with the bytes, so a NUL inside a document does not cut the text short.
// The result is a string of its own, so callers may free the blob as soon as they have it.
std::string blob_text(const git_blob* blob) {
  const auto* bytes = static_cast<const char*>(git_blob_rawcontent(blob));
  return utf8::lossy(std::string_view(bytes, static_cast<std::size_t>(git_blob_rawsize(blob))));
}

// The tree of a revision: `NotFound` when the text names no object, `Io`
// when the object cannot be read as a tree.
HistoryResult<git::Tree> resolve_tree(git_repository* repository, std::string_view revision) {
  git_object* found = nullptr;
  const std::string revision_text(revision);
  if (git_revparse_single(&found, repository, revision_text.c_str()) < 0) return std::unexpected(HistoryError::not_found());
  // Owning the object before the peel frees it on both ways out. The peel hands back a reference
  // of its own, so the tree returned below stays valid after this one is released.
  const git::Object object(found);
  git_object* peeled = nullptr;
  // Peeling follows a commit or an annotated tag down to its tree. A revision that names a blob
  // does exist but has no tree, so it ends here as `Io` and not as `NotFound`.
  const int code = git_object_peel(&peeled, object.get(), GIT_OBJECT_TREE);
  if (code < 0) return std::unexpected(HistoryError::io(git::error_text(code)));
  return git::Tree(reinterpret_cast<git_tree*>(peeled));
}

}  // namespace

GitHistory::GitHistory(git_repository* repository, std::filesystem::path folder)
    : repository_(repository), folder_(std::move(folder)) {}
GitHistory::GitHistory(GitHistory&&) noexcept = default;
GitHistory& GitHistory::operator=(GitHistory&&) noexcept = default;
GitHistory::~GitHistory() = default;

// Defined here because the header only forward-declares git_repository and does not include
// libgit2.
void GitHistory::RepositoryDeleter::operator()(git_repository* repository) const { git_repository_free(repository); }

HistoryResult<std::string> GitHistory::read_file_at(std::string_view revision, std::string_view path) {
  // The path is looked up in the revision's tree, never written into a
  // revision expression, so a name holding ':' or '^' is read as it is.
  auto tree = resolve_tree(repository_.get(), revision);
  if (!tree) {
    // An unknown revision and an unknown path both come out as `NotFound`; only a failure to read
    // keeps its own text.
    if (tree.error().kind == HistoryErrorKind::Io) return std::unexpected(tree.error());
    return std::unexpected(HistoryError::not_found());
  }
  git_tree_entry* found = nullptr;
  const std::string name(path);
  int code = git_tree_entry_bypath(&found, tree->get(), name.c_str());
  if (code == GIT_ENOTFOUND) return std::unexpected(HistoryError::not_found());
  if (code < 0) return std::unexpected(HistoryError::io(git::error_text(code)));
  // An entry looked up by path belongs to the caller and must be freed, unlike the entries that
  // git_tree_entry_byindex lends out in the loops further down.
  const git::TreeEntry entry(found);
  git_object* object = nullptr;
  code = git_tree_entry_to_object(&object, repository_.get(), entry.get());
  if (code < 0) return std::unexpected(HistoryError::io(git::error_text(code)));
  const git::Object owned(object);
  // A path that names a folder is found in the tree but is no document, so it gives `Io` with the
  // name and not `NotFound`.
  if (git_object_type(object) != GIT_OBJECT_BLOB) return std::unexpected(HistoryError::io("not a file: " + name));
  return blob_text(reinterpret_cast<const git_blob*>(object));
}

HistoryResult<std::vector<std::string>> GitHistory::changed_paths(std::string_view older, std::string_view newer) {
  auto old_tree = resolve_tree(repository_.get(), older);
  if (!old_tree) return std::unexpected(old_tree.error());
  auto new_tree = resolve_tree(repository_.get(), newer);
  if (!new_tree) return std::unexpected(new_tree.error());
  git_diff* made = nullptr;
  // Null options mean the default comparison, and no rename detection is run afterwards. A
  // document renamed from "a.md" to "b.md" is therefore a deletion and an addition, and both names
  // are listed.
  const int code = git_diff_tree_to_tree(&made, repository_.get(), old_tree->get(), new_tree->get(), nullptr);
  if (code < 0) return std::unexpected(HistoryError::io(git::error_text(code)));
  const git::Diff diff(made);
  std::vector<std::string> paths;
  const std::size_t count = git_diff_num_deltas(diff.get());
  for (std::size_t i = 0; i < count; ++i) {
    const git_diff_delta* delta = git_diff_get_delta(diff.get(), i);
    const char* path = delta->status == GIT_DELTA_DELETED ? delta->old_file.path : delta->new_file.path;
    paths.push_back(utf8::lossy(path == nullptr ? "" : path));
  }
  std::sort(paths.begin(), paths.end());
  // std::unique drops only equal neighbours, so the sort has to come first. Two names that differ
  // only in invalid bytes can become equal once those bytes are replaced.
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  return paths;
}

HistoryResult<std::string> GitHistory::manuscript_text_at(std::string_view revision) {
  auto tree = resolve_tree(repository_.get(), revision);
  if (!tree) return std::unexpected(tree.error());
  std::string text;
  const std::size_t count = git_tree_entrycount(tree->get());
  for (std::size_t i = 0; i < count; ++i) {
    const git_tree_entry* entry = git_tree_entry_byindex(tree->get(), i);
    if (entry == nullptr) return std::unexpected(HistoryError::io("cannot read a tree entry"));
    git_object* object = nullptr;
    const int code = git_tree_entry_to_object(&object, repository_.get(), entry);
    if (code < 0) return std::unexpected(HistoryError::io(git::error_text(code)));
    const git::Object owned(object);
    // Only blobs directly in the root tree are read; a folder entry is skipped, not descended
    // into.
    if (git_object_type(object) != GIT_OBJECT_BLOB) continue;
    text += blob_text(reinterpret_cast<const git_blob*>(object));
    // The newline is added whatever the document ends with: "a" and "b" give "a\nb\n", and a text
    // that already ends in a newline is followed by an empty line.
    text += '\n';
  }
  return text;
}

HistoryResult<SnapshotFiles> GitHistory::entries_at(std::string_view revision) {
  // Answered before the lookup, so an empty revision succeeds with an empty map, while the other
  // readers hand it on to resolve_tree.
  if (revision.empty()) return SnapshotFiles{};
  auto tree = resolve_tree(repository_.get(), revision);
  if (!tree) return std::unexpected(tree.error());
  SnapshotFiles entries;
  const std::size_t count = git_tree_entrycount(tree->get());
  for (std::size_t i = 0; i < count; ++i) {
    const git_tree_entry* entry = git_tree_entry_byindex(tree->get(), i);
    if (entry == nullptr) return std::unexpected(HistoryError::io("cannot read a tree entry"));
    git_object* object = nullptr;
    const int code = git_tree_entry_to_object(&object, repository_.get(), entry);
    if (code < 0) return std::unexpected(HistoryError::io(git::error_text(code)));
    const git::Object owned(object);
    if (git_object_type(object) != GIT_OBJECT_BLOB) continue;
    const char* name = git_tree_entry_name(entry);
    entries.emplace(utf8::lossy(name == nullptr ? "" : name), blob_text(reinterpret_cast<const git_blob*>(object)));
  }
  return entries;
}

std::optional<std::string> GitHistory::head_revision() {
  git_oid id;
  // HEAD is followed through the branch it names to a commit id, so a repository without commits
  // fails here and gives no value.
  if (git_reference_name_to_id(&id, repository_.get(), "HEAD") < 0) return std::nullopt;
  return git::oid_text(id);
}

HistoryResult<std::vector<Revision>> GitHistory::list_revisions() {
  git_oid head;
  // With no commit there is nothing to walk: the answer is an empty list, not an error.
  if (git_reference_name_to_id(&head, repository_.get(), "HEAD") < 0) return std::vector<Revision>{};
  git_revwalk* made = nullptr;
  int code = git_revwalk_new(&made, repository_.get());
  if (code < 0) return std::unexpected(HistoryError::io(git::error_text(code)));
  const git::RevisionWalk walk(made);
  // The history is one line, so the topological order is exact even when
  // the clock went back between two snapshots.
  git_revwalk_sorting(walk.get(), GIT_SORT_TOPOLOGICAL | GIT_SORT_REVERSE);
  if ((code = git_revwalk_push(walk.get(), &head)) < 0) return std::unexpected(HistoryError::io(git::error_text(code)));
  std::vector<Revision> revisions;
  git_oid id;
  while ((code = git_revwalk_next(&id, walk.get())) == 0) {
    git_commit* found = nullptr;
    if ((code = git_commit_lookup(&found, repository_.get(), &id)) < 0) {
      return std::unexpected(HistoryError::io(git::error_text(code)));
    }
    const git::Commit commit(found);
    // A commit time before 1970 is negative and is raised to 0, which keeps the rule that
    // `Revision` states for its time.
    const git_time_t seconds = std::max<git_time_t>(0, git_commit_time(commit.get()));
    revisions.push_back(Revision{git::oid_text(id), std::chrono::system_clock::time_point{std::chrono::seconds(seconds)}});
  }
  // The loop stops on any non-zero code, but only GIT_ITEROVER means that the walk reached its
  // end. With another code the list may be incomplete, so the error is returned in its place.
  if (code != GIT_ITEROVER) return std::unexpected(HistoryError::io(git::error_text(code)));
  return revisions;
}

// Works from changed_paths, then reads both versions of each path and compares them line by line.
// The first document that cannot be read ends the whole call with its error, and the hunks
// gathered so far are dropped.
HistoryResult<std::vector<DeletedHunk>> GitHistory::deleted_hunks(std::string_view older, std::string_view newer) {
  auto paths = changed_paths(older, newer);
  if (!paths) return std::unexpected(paths.error());
  std::vector<DeletedHunk> hunks;
  for (const std::string& path : *paths) {
    auto read = [&](std::string_view revision) -> HistoryResult<std::string> {
      auto text = read_file_at(revision, path);
      // changed_paths has already resolved both revisions, so `NotFound` here points to the path:
      // an added document has no old text and a deleted one no new text. Reading the absent side
      // as empty lets the same comparison serve both cases.
      if (!text && text.error().kind == HistoryErrorKind::NotFound) return std::string();
      return text;
    };
    auto old_text = read(older);
    if (!old_text) return std::unexpected(old_text.error());
    auto new_text = read(newer);
    if (!new_text) return std::unexpected(new_text.error());
    for (const std::vector<std::string>& group : diff_deleted_lines(*old_text, *new_text)) {
      std::string joined;
      for (const std::string& line : group) {
        // The first line is recognised by its address, not its content, so a group of two equal
        // lines "x" and "x" still becomes "x\nx".
        if (&line != &group.front()) joined += '\n';
        joined += line;
      }
      hunks.push_back(DeletedHunk{path, std::move(joined)});
    }
  }
  return hunks;
}

}  // namespace tessary::chronicle
