/*
 * Sets libgit2 up behind a once_flag, which makes concurrent first callers wait until it is ready,
 * and copies the library's error messages and object ids into strings.
 */
#include "chronicle/git_support.h"

#include <mutex>

namespace tessary::chronicle::git {

void ensure_library() {
  static std::once_flag once;
  std::call_once(once, [] {
    git_libgit2_init();
    git_libgit2_opts(GIT_OPT_SET_OWNER_VALIDATION, 0);
    git_libgit2_opts(GIT_OPT_ENABLE_FSYNC_GITDIR, 1);
  });
}

std::string error_text(int code) {
  const git_error* error = git_error_last();
  if (error != nullptr && error->message != nullptr) return error->message;
  return "libgit2 error " + std::to_string(code);
}

std::string oid_text(const git_oid& id) {
  // One byte more than the digits, for the terminating NUL.
  char text[GIT_OID_HEXSZ + 1];
  git_oid_tostr(text, sizeof text, &id);
  return text;
}

}  // namespace tessary::chronicle::git
