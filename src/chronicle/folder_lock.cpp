/*
 * Holds an exclusive flock on a folder for as long as a FolderLock owns the open descriptor.
 * acquire polls until a deadline; acquire_in_turn first takes the lock of a second folder, so that
 * callers sharing that turnstile poll for the real folder one at a time. Ownership moves with the
 * object, and a moved-from one holds -1 and releases nothing. sync_folder stands apart and flushes
 * a folder to disk, silent on failure.
 */
#include "chronicle/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

namespace tessary::chronicle {
namespace {

constexpr std::chrono::milliseconds RETRY_INTERVAL{2};

}  // namespace

std::expected<FolderLock, FolderLock::Error> FolderLock::acquire(const std::filesystem::path& folder,
                                                                 std::chrono::milliseconds timeout) {
  // Without O_CLOEXEC a program started by exec would inherit the descriptor and could keep the
  // lock held.
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) {
    return std::unexpected(Error{Failure::Error, "cannot open " + folder.string() + ": " + std::strerror(errno)});
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // flock has no timeout, hence the non-blocking tries. The first comes before the deadline
    // check, so a timeout of 0 still gets one.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return FolderLock(descriptor);
    // Saved at once, because the close below may change errno.
    const int error = errno;
    if (error == EINTR) continue;
    if (error != EWOULDBLOCK) {
      ::close(descriptor);
      return std::unexpected(Error{Failure::Error, "cannot lock " + folder.string() + ": " + std::strerror(error)});
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(descriptor);
      return std::unexpected(Error{Failure::Busy, "lock held by another process: " + folder.string()});
    }
    std::this_thread::sleep_for(RETRY_INTERVAL);
  }
}

std::expected<FolderLock, FolderLock::Error> FolderLock::acquire_in_turn(const std::filesystem::path& folder,
                                                                         const std::filesystem::path& turnstile,
                                                                         std::chrono::milliseconds timeout) {
  const auto start = std::chrono::steady_clock::now();
  // `turn` lives until the function returns, so the turnstile is released only after the wait for
  // `folder` has ended, either way.
  auto turn = acquire(turnstile, timeout);
  if (!turn) return std::unexpected(turn.error());
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  // With a timeout of 100 ms and 30 ms spent at the turnstile, 70 ms remain; an overrun becomes 0.
  return acquire(folder, std::max(std::chrono::milliseconds(0), timeout - waited));
}

FolderLock::FolderLock(FolderLock&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  // Without this test, moving an object to itself would close its descriptor and lose the lock.
  if (this != &other) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

FolderLock::~FolderLock() {
  // Closing the only descriptor of the open file releases the lock.
  if (descriptor_ >= 0) ::close(descriptor_);
}

void sync_folder(const std::filesystem::path& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

}  // namespace tessary::chronicle
