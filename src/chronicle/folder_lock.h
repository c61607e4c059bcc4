#pragma once
// An exclusive advisory lock (flock) on a folder, held while the object
// lives. The kernel drops it when the process dies, so a lock never outlives
// its holder, and whatever a holder leaves half-done can be cleaned up by the
// next one.

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>

namespace tessary::chronicle {

class FolderLock {
 public:
  enum class Failure { Busy, Error };
  struct Error {
    Failure failure = Failure::Error;
    std::string text;
  };

  // Waits at most `timeout` for the lock; `Busy` when another holder kept it
  // that long.
  static std::expected<FolderLock, Error> acquire(const std::filesystem::path& folder,
                                                  std::chrono::milliseconds timeout);

  // The same, taking turns with other waiters: a waiter first holds the lock
  // of `turnstile` (briefly, until it has the folder's), so a holder that
  // releases the folder and at once wants it again queues behind the waiter
  // instead of starving it.
  static std::expected<FolderLock, Error> acquire_in_turn(const std::filesystem::path& folder,
                                                          const std::filesystem::path& turnstile,
                                                          std::chrono::milliseconds timeout);

  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

 private:
  explicit FolderLock(int descriptor) : descriptor_(descriptor) {}
  int descriptor_ = -1;
};

// Flushes a folder's entries (a rename into it) to the disk; failures are
// ignored, as the rename itself has happened.
void sync_folder(const std::filesystem::path& folder);

}  // namespace tessary::chronicle
