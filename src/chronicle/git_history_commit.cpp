// Committing a snapshot: under an exclusive lock on the repository folder,
// with what killed writers left behind cleared first.
#include <chrono>
#include <system_error>

#include "chronicle/folder_lock.h"
#include "chronicle/git_history.h"
#include "chronicle/git_support.h"

namespace tessary::chronicle {
namespace {

constexpr std::chrono::milliseconds COMMIT_LOCK_TIMEOUT{2000};
constexpr std::string_view TEMPORARY_OBJECT_PREFIX = "tmp_object_git2_";

void remove_quietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// libgit2 moves a reference by writing "<name>.lock" and renaming it, and
// writes each object to a temporary file first. A writer killed in between
// leaves those files; a stale lock refuses every later commit. Every writer
// of this repository holds the folder lock, so while it is held such files
// can only be leftovers.
void remove_leftovers(const std::filesystem::path& folder) {
  remove_quietly(folder / "HEAD.lock");
  remove_quietly(folder / "packed-refs.lock");
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(folder / "refs", error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().extension() == ".lock" && !it->is_directory()) remove_quietly(it->path());
  }
  // libgit2 makes its temporary object files in "objects" itself, so the
  // loose objects below it (which grow with every snapshot) are not walked.
  error.clear();
  for (std::filesystem::directory_iterator it(folder / "objects", error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename().string().starts_with(TEMPORARY_OBJECT_PREFIX)) remove_quietly(it->path());
  }
}

HistoryResult<git_oid> write_tree(git_repository* repository, const SnapshotFiles& files) {
  git_treebuilder* made = nullptr;
  int code = git_treebuilder_new(&made, repository, nullptr);
  if (code < 0) return std::unexpected(HistoryError::commit(git::error_text(code)));
  const git::TreeBuilder builder(made);
  for (const auto& [name, text] : files) {
    git_oid blob;
    if ((code = git_blob_create_from_buffer(&blob, repository, text.data(), text.size())) < 0 ||
        (code = git_treebuilder_insert(nullptr, builder.get(), name.c_str(), &blob, GIT_FILEMODE_BLOB)) < 0) {
      return std::unexpected(HistoryError::commit(git::error_text(code)));
    }
  }
  git_oid tree;
  if ((code = git_treebuilder_write(&tree, builder.get())) < 0) {
    return std::unexpected(HistoryError::commit(git::error_text(code)));
  }
  return tree;
}

// The tree id of a commit, when it can be read.
std::optional<git_oid> commit_tree_id(const git_commit* commit) {
  const git_oid* id = git_commit_tree_id(commit);
  if (id == nullptr) return std::nullopt;
  return *id;
}

}  // namespace

HistoryResult<std::string> GitHistory::commit_snapshot(const SnapshotFiles& files, std::string_view message,
                                                       const HistorySignature& signature) {
  // The turnstile is the folder holding the repository, which outlives it.
  auto lock = FolderLock::acquire_in_turn(folder_, folder_.parent_path(), COMMIT_LOCK_TIMEOUT);
  if (!lock) {
    if (lock.error().failure == FolderLock::Failure::Busy) {
      return std::unexpected(HistoryError::commit("history is in use by another process"));
    }
    return std::unexpected(HistoryError::commit(lock.error().text));
  }
  remove_leftovers(folder_);
  git_repository* repository = repository_.get();

  auto tree_id = write_tree(repository, files);
  if (!tree_id) return std::unexpected(tree_id.error());

  // The parent is read under the lock: whatever moved HEAD before, the new
  // commit goes on top of it.
  git::Commit parent;
  git_oid head;
  if (git_reference_name_to_id(&head, repository, "HEAD") == 0) {
    git_commit* found = nullptr;
    if (git_commit_lookup(&found, repository, &head) == 0) {
      parent.reset(found);
      const std::optional<git_oid> parent_tree = commit_tree_id(found);
      if (parent_tree && git_oid_equal(&*parent_tree, &*tree_id)) return git::oid_text(head);
    }
  }

  git_tree* found_tree = nullptr;
  int code = git_tree_lookup(&found_tree, repository, &*tree_id);
  if (code < 0) return std::unexpected(HistoryError::commit(git::error_text(code)));
  const git::Tree tree(found_tree);

  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(signature.time.time_since_epoch()).count();
  git_signature* made = nullptr;
  code = git_signature_new(&made, signature.name.c_str(), signature.email.c_str(),
                           static_cast<git_time_t>(seconds > 0 ? seconds : 0), 0);
  if (code < 0) return std::unexpected(HistoryError::commit(git::error_text(code)));
  const git::Signature author(made);

  // Moving HEAD through "HEAD" makes libgit2 check that the branch still
  // names the parent (or, for a first commit, nothing), so a HEAD moved in
  // the meantime refuses the commit rather than losing a snapshot.
  const git_commit* parents[] = {parent.get()};
  const std::string text(message);
  git_oid id;
  code = git_commit_create(&id, repository, "HEAD", author.get(), author.get(), nullptr, text.c_str(), tree.get(),
                           parent ? 1 : 0, parents);
  if (code < 0) return std::unexpected(HistoryError::commit(git::error_text(code)));
  return git::oid_text(id);
}

}  // namespace tessary::chronicle
