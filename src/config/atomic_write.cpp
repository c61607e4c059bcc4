#include "config/atomic_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <vector>

#include <fmt/format.h>

#include "core/try.h"

namespace tessary::config {

namespace {

constexpr int MAX_LINK_DEPTH = 40;
// Attempts at a fresh temporary name; a clash of random names is all but
// impossible, so more than one is only needed when a name is taken away.
constexpr int MAX_TEMPORARY_ATTEMPTS = 8;
constexpr std::size_t UNIQUE_SUFFIX_DIGITS = 16;

FileWriteError system_failure(int error_number, std::string_view what, const std::filesystem::path& path) {
  std::error_code code(error_number, std::system_category());
  return FileWriteError{code, fmt::format("{} {}: {}", what, path.string(), code.message())};
}

// Closes a descriptor once, on every path out of a function.
class FileDescriptor {
 public:
  explicit FileDescriptor(int descriptor = -1) : descriptor_(descriptor) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  int get() const { return descriptor_; }
  bool valid() const { return descriptor_ >= 0; }
  void reset(int descriptor) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = descriptor;
  }

 private:
  int descriptor_;
};

std::string temporary_file_name(const std::filesystem::path& target_name, TemporaryName naming) {
  if (naming == TemporaryName::ReplaceWithTomlTmp) {
    std::filesystem::path name = target_name;
    name.replace_extension("toml.tmp");
    return name.string();
  }
  return target_name.string() + std::string(DOCUMENT_TEMPORARY_SUFFIX);
}

std::filesystem::path folder_of(const std::filesystem::path& path) {
  std::filesystem::path parent = path.parent_path();
  return parent.empty() ? std::filesystem::path(".") : parent;
}

bool same_file(const struct stat& first, const struct stat& second) {
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Whether the name in the folder still names the file open at `descriptor`.
bool still_named(int folder, const std::string& name, int descriptor) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(descriptor, &opened) == 0 && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         same_file(opened, named);
}

// "." and 16 hex digits, random where the system can give randomness, else
// made from the process, a counter and the clock (unique on this machine).
std::string unique_suffix() {
  std::uint64_t value = 0;
  if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
    static std::atomic<std::uint64_t> counter{0};
    auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    value = (static_cast<std::uint64_t>(::getpid()) << 40) ^ (counter.fetch_add(1) << 20) ^ now;
  }
  return fmt::format(".{:0{}x}", value, UNIQUE_SUFFIX_DIGITS);
}

// Removes one temporary file of the target when no writer holds it: its
// lock can be taken, so the writer that made it has gone (crashed, or was
// killed). A live writer holds its lock from the file's creation to its
// rename, so its file is left alone. A link, pipe or anything else that no
// writer makes is removed without being opened.
void remove_if_abandoned(int folder, const std::string& name) {
  struct stat entry {};
  if (::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(entry.st_mode)) return;
  if (!S_ISREG(entry.st_mode)) {
    ::unlinkat(folder, name.c_str(), 0);
    return;
  }
  FileDescriptor file(::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!file.valid()) return;
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) return;
  // The name may have been renamed into place meanwhile (then it is gone) or
  // taken by a file just created: only remove the very file locked here.
  if (!still_named(folder, name, file.get())) return;
  ::unlinkat(folder, name.c_str(), 0);
}

void remove_abandoned_temporaries(int folder, std::string_view fixed_name) {
  // A descriptor of its own, since reading a folder moves its position.
  int listing_descriptor = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_descriptor < 0) return;
  DIR* listing = ::fdopendir(listing_descriptor);
  if (listing == nullptr) {
    ::close(listing_descriptor);
    return;
  }
  std::vector<std::string> found;
  while (const dirent* entry = ::readdir(listing)) {
    if (is_temporary_name_of(entry->d_name, fixed_name)) found.emplace_back(entry->d_name);
  }
  ::closedir(listing);
  for (const std::string& name : found) remove_if_abandoned(folder, name);
}

struct OwnTemporary {
  int descriptor;
  std::string name;
};

// Creates this write's own temporary file: a fresh name, made exclusively
// (so never through a link, never someone else's file), then locked. The
// lock is taken after the creation, so a cleaner may have taken the file
// away in between; the name is checked once the lock is held, and a file
// that lost its name is given up for a fresh one. A file system without
// flock leaves the file unlocked; its temporaries are then never removed
// by others either.
std::expected<OwnTemporary, FileWriteError> create_temporary(int folder, const std::string& fixed_name, unsigned mode,
                                                             const std::filesystem::path& folder_path) {
  int last_error = EEXIST;
  std::string name;
  for (int attempt = 0; attempt < MAX_TEMPORARY_ATTEMPTS; ++attempt) {
    name = fixed_name + unique_suffix();
    int descriptor = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              static_cast<mode_t>(mode));
    if (descriptor < 0) {
      if (errno == EEXIST) continue;
      return std::unexpected(system_failure(errno, "cannot create", folder_path / name));
    }
    int locked = 0;
    do {
      locked = ::flock(descriptor, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (still_named(folder, name, descriptor)) return OwnTemporary{descriptor, name};
    last_error = ENOENT;
    ::close(descriptor);
  }
  return std::unexpected(system_failure(last_error, "cannot create", folder_path / name));
}

FileWriteOutcome write_all(int descriptor, std::string_view bytes, const std::filesystem::path& shown_path) {
  const char* data = bytes.data();
  std::size_t remaining = bytes.size();
  while (remaining > 0) {
    ssize_t written = ::write(descriptor, data, remaining);
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(system_failure(errno, "cannot write", shown_path));
    }
    if (written == 0) {
      return std::unexpected(FileWriteError{std::make_error_code(std::errc::io_error),
                                            fmt::format("failed to write whole buffer to {}", shown_path.string())});
    }
    data += written;
    remaining -= static_cast<std::size_t>(written);
  }
  return {};
}

}  // namespace

bool is_temporary_name_of(std::string_view file_name, std::string_view fixed_name) {
  if (!file_name.starts_with(fixed_name)) return false;
  std::string_view suffix = file_name.substr(fixed_name.size());
  if (suffix.empty()) return true;
  if (suffix.size() != UNIQUE_SUFFIX_DIGITS + 1 || suffix.front() != '.') return false;
  for (char digit : suffix.substr(1)) {
    if (!((digit >= '0' && digit <= '9') || (digit >= 'a' && digit <= 'f'))) return false;
  }
  return true;
}

std::filesystem::path resolve_symlinks(const std::filesystem::path& path) {
  std::filesystem::path current = path;
  for (int depth = 0; depth < MAX_LINK_DEPTH; ++depth) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error))) return current;
    std::filesystem::path link_target = std::filesystem::read_symlink(current, error);
    if (error) return current;
    current = link_target.is_absolute() ? link_target : current.parent_path() / link_target;
  }
  return current;
}

std::filesystem::path temporary_path_for(const std::filesystem::path& path, TemporaryName naming) {
  return folder_of(path) / temporary_file_name(path.filename(), naming);
}

FileWriteOutcome replace_file_contents(const std::filesystem::path& path, std::string_view bytes,
                                       TemporaryName naming, unsigned new_file_mode) {
  const std::filesystem::path target = resolve_symlinks(path);
  const std::filesystem::path folder_path = folder_of(target);
  const std::string target_name = target.filename().string();
  const std::string fixed_name = temporary_file_name(target.filename(), naming);

  FileDescriptor folder(::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return std::unexpected(system_failure(errno, "cannot open folder", folder_path));

  remove_abandoned_temporaries(folder.get(), fixed_name);

  // An existing target keeps its own bits; the temporary file is private
  // until it gets them.
  struct stat existing_target {};
  const bool target_exists =
      ::fstatat(folder.get(), target_name.c_str(), &existing_target, 0) == 0 && S_ISREG(existing_target.st_mode);
  const OwnTemporary created =
      TESSARY_TRY(create_temporary(folder.get(), fixed_name, target_exists ? 0600u : new_file_mode, folder_path));
  FileDescriptor file(created.descriptor);
  const std::string& temporary_name = created.name;
  const std::filesystem::path temporary_shown = folder_path / temporary_name;

  // From here on the temporary file is ours, and locked: every failure
  // removes it.
  auto fail = [&](FileWriteError error) -> FileWriteOutcome {
    ::unlinkat(folder.get(), temporary_name.c_str(), 0);
    file.reset(-1);
    return std::unexpected(std::move(error));
  };

  if (target_exists && ::fchmod(file.get(), existing_target.st_mode & 07777) != 0) {
    return fail(system_failure(errno, "cannot set permissions of", temporary_shown));
  }
  if (FileWriteOutcome written = write_all(file.get(), bytes, temporary_shown); !written) {
    return fail(std::move(written.error()));
  }
  if (::fsync(file.get()) != 0) return fail(system_failure(errno, "cannot flush", temporary_shown));
  // Renamed while still locked, so no cleaner can take it away first.
  if (::renameat(folder.get(), temporary_name.c_str(), folder.get(), target_name.c_str()) != 0) {
    return fail(system_failure(errno, "cannot rename over", target));
  }
  // The content reached the disk with the flush above; closing (which lets
  // go of the lock) can lose nothing now.
  file.reset(-1);
  // The new name must reach the disk too. Some file systems cannot sync a
  // folder; the rename is then as durable as they allow.
  if (::fsync(folder.get()) != 0 && errno != EINVAL && errno != ENOTSUP) {
    return std::unexpected(system_failure(errno, "cannot flush folder", folder_path));
  }
  return {};
}

FileWriteOutcome write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  return replace_file_contents(path, bytes, TemporaryName::AppendSuffix, DOCUMENT_FILE_MODE);
}

}  // namespace tessary::config
