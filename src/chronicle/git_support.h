#pragma once
// What the history repository's files share of libgit2: the one-time set-up
// of the library, owners of its objects, and its error texts.

#include <git2.h>

#include <memory>
#include <string>

namespace tessary::chronicle::git {

// Sets libgit2 up once per process: initialised (and never shut down, since
// a worker may still be running at exit), owner validation off (the
// repository is the program's own store, and a manuscript copied from
// another account keeps its history), and the repository's files flushed
// to disk before they are renamed into place.
void ensure_library();

template <auto Free>
struct Deleter {
  template <typename T>
  void operator()(T* object) const {
    if (object != nullptr) Free(object);
  }
};

using Repository = std::unique_ptr<git_repository, Deleter<git_repository_free>>;
using Tree = std::unique_ptr<git_tree, Deleter<git_tree_free>>;
using TreeBuilder = std::unique_ptr<git_treebuilder, Deleter<git_treebuilder_free>>;
using TreeEntry = std::unique_ptr<git_tree_entry, Deleter<git_tree_entry_free>>;
using Commit = std::unique_ptr<git_commit, Deleter<git_commit_free>>;
using Object = std::unique_ptr<git_object, Deleter<git_object_free>>;
using Signature = std::unique_ptr<git_signature, Deleter<git_signature_free>>;
using Diff = std::unique_ptr<git_diff, Deleter<git_diff_free>>;
using RevisionWalk = std::unique_ptr<git_revwalk, Deleter<git_revwalk_free>>;

// The text of the library's last error on this thread, or a generic text
// naming the code when it left none.
std::string error_text(int code);

// 40 lower-case hexadecimal digits.
std::string oid_text(const git_oid& id);

}  // namespace tessary::chronicle::git
