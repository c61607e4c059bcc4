// Opening the history repository, and making it when there is none yet.
#include <signal.h>
#include <stdio.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <system_error>

#include "chronicle/folder_lock.h"
#include "chronicle/git_history.h"
#include "chronicle/git_support.h"

namespace tessary::chronicle {
namespace {

constexpr std::string_view INIT_FOLDER_PREFIX = ".init-";
// Making a repository takes milliseconds; another instance doing so at the
// same moment is waited for this long.
constexpr std::chrono::milliseconds INIT_LOCK_TIMEOUT{10000};

HistoryResult<git_repository*> open_exactly(const std::filesystem::path& folder) {
  git_repository* repository = nullptr;
  const int code = git_repository_open_ext(&repository, folder.c_str(),
                                           GIT_REPOSITORY_OPEN_NO_SEARCH | GIT_REPOSITORY_OPEN_NO_DOTGIT, nullptr);
  if (code < 0) return std::unexpected(HistoryError::init(git::error_text(code)));
  return repository;
}

bool is_empty_folder(const std::filesystem::path& folder) {
  std::error_code error;
  return std::filesystem::is_empty(folder, error) && !error;
}

void stop_here_in_tests(std::string_view point) {
#ifdef TESSARY_CRASH_POINTS
  const char* wanted = std::getenv(CRASH_POINT_VARIABLE);
  if (wanted != nullptr && point == wanted) ::raise(SIGKILL);
#else
  (void)point;
#endif
}

std::string random_suffix() {
  std::random_device entropy;
  std::uint64_t value = (static_cast<std::uint64_t>(entropy()) << 32) ^ entropy();
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// Under the parent's lock: the siblings that a killed initialisation left
// (no live one can exist while the lock is held) go first.
void remove_abandoned_init_folders(const std::filesystem::path& folder) {
  const std::string prefix = folder.filename().string() + std::string(INIT_FOLDER_PREFIX);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder.parent_path(), error)) {
    if (entry.path().filename().string().starts_with(prefix)) {
      std::error_code ignored;
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }
}

HistoryResult<git_repository*> initialise(const std::filesystem::path& folder) {
  const std::filesystem::path parent = folder.parent_path();
  auto lock = FolderLock::acquire(parent, INIT_LOCK_TIMEOUT);
  if (!lock) return std::unexpected(HistoryError::init(lock.error().text));

  // Another instance may have made it while this one waited.
  if (auto opened = open_exactly(folder)) return opened;
  remove_abandoned_init_folders(folder);
  if (std::filesystem::exists(folder) && !is_empty_folder(folder)) {
    return std::unexpected(
        HistoryError::init("history folder is not empty and is not a repository: " + folder.string()));
  }

  const std::filesystem::path staging =
      parent / (folder.filename().string() + std::string(INIT_FOLDER_PREFIX) + random_suffix());
  git_repository* made = nullptr;
  const int code = git_repository_init(&made, staging.c_str(), 1);
  if (code < 0) {
    const std::string text = git::error_text(code);
    std::error_code ignored;
    std::filesystem::remove_all(staging, ignored);
    return std::unexpected(HistoryError::init(text));
  }
  git_repository_free(made);
  stop_here_in_tests(CRASH_BEFORE_INIT_RENAME);

  // rename(2) replaces an empty folder in one step: the folder is either
  // still empty or a whole repository.
  if (std::rename(staging.c_str(), folder.c_str()) != 0) {
    const int error = errno;
    std::error_code ignored;
    std::filesystem::remove_all(staging, ignored);
    if (error != ENOTEMPTY && error != EEXIST) {
      return std::unexpected(HistoryError::init("cannot move the new repository into place: " +
                                                std::string(std::strerror(error))));
    }
  }
  sync_folder(parent);
  return open_exactly(folder);
}

}  // namespace

bool crash_points_built() {
#ifdef TESSARY_CRASH_POINTS
  return true;
#else
  return false;
#endif
}

HistoryResult<GitHistory> open_or_init_repo(const std::filesystem::path& given_folder) {
  git::ensure_library();
  // The folder's own name and its parent are used below ("history.init-",
  // the locks), so a relative path, a trailing separator or a "." must not
  // hide them.
  std::error_code error;
  std::filesystem::path repository_folder = std::filesystem::absolute(given_folder, error);
  if (error) repository_folder = given_folder;
  repository_folder = repository_folder.lexically_normal();
  if (!repository_folder.has_filename()) repository_folder = repository_folder.parent_path();
  // A folder that cannot be made shows in the opening or making below.
  std::filesystem::create_directories(repository_folder, error);
  if (auto opened = open_exactly(repository_folder)) return GitHistory(*opened, repository_folder);
  auto made = initialise(repository_folder);
  if (!made) return std::unexpected(made.error());
  return GitHistory(*made, repository_folder);
}

HistoryResult<std::unique_ptr<HistoryBackend>> open_history_backend(const std::filesystem::path& repository_folder) {
  auto opened = open_or_init_repo(repository_folder);
  if (!opened) return std::unexpected(opened.error());
  return std::make_unique<GitHistory>(std::move(*opened));
}

}  // namespace tessary::chronicle
