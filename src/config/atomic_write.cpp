#include "config/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include <fmt/format.h>

namespace tessary::config {

namespace {

constexpr int MAX_LINK_DEPTH = 40;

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
  // Closes now and reports the result (a failing close can mean lost data).
  int close_checked() {
    int result = ::close(descriptor_);
    descriptor_ = -1;
    return result;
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

// Opens the temporary file for writing, reusing a plain file left behind by
// an earlier crash and replacing anything else (a link, a pipe, a file with
// other names) by a fresh file, so that the write never lands anywhere but in
// a private file of this folder.
std::expected<int, FileWriteError> open_temporary(int folder, const std::string& name,
                                                  const std::filesystem::path& shown_path) {
  constexpr int base_flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  for (int attempt = 0; attempt < 3; ++attempt) {
    int created = ::openat(folder, name.c_str(), base_flags | O_CREAT | O_EXCL, 0666);
    if (created >= 0) return created;
    if (errno != EEXIST) return std::unexpected(system_failure(errno, "cannot create", shown_path));

    struct stat existing {};
    if (::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;  // gone meanwhile: create afresh
      return std::unexpected(system_failure(errno, "cannot inspect", shown_path));
    }
    if (S_ISREG(existing.st_mode) && existing.st_nlink == 1) {
      int reused = ::openat(folder, name.c_str(), base_flags | O_TRUNC);
      if (reused >= 0) {
        struct stat opened {};
        if (::fstat(reused, &opened) == 0 && opened.st_dev == existing.st_dev && opened.st_ino == existing.st_ino &&
            S_ISREG(opened.st_mode) && opened.st_nlink == 1) {
          return reused;
        }
        ::close(reused);
      } else if (errno != ELOOP && errno != ENOENT) {
        return std::unexpected(system_failure(errno, "cannot open", shown_path));
      }
    }
    if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
      return std::unexpected(system_failure(errno, "cannot remove", shown_path));
    }
  }
  return std::unexpected(system_failure(EEXIST, "cannot create", shown_path));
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
                                       TemporaryName naming) {
  const std::filesystem::path target = resolve_symlinks(path);
  const std::filesystem::path folder_path = folder_of(target);
  const std::string target_name = target.filename().string();
  const std::string temporary_name = temporary_file_name(target.filename(), naming);
  const std::filesystem::path temporary_shown = folder_path / temporary_name;

  FileDescriptor folder(::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return std::unexpected(system_failure(errno, "cannot open folder", folder_path));

  std::expected<int, FileWriteError> opened = open_temporary(folder.get(), temporary_name, temporary_shown);
  if (!opened) return std::unexpected(std::move(opened.error()));
  FileDescriptor file(*opened);

  // From here on the temporary file is ours: every failure removes it.
  auto fail = [&](FileWriteError error) -> FileWriteOutcome {
    if (file.valid()) file.reset(-1);
    ::unlinkat(folder.get(), temporary_name.c_str(), 0);
    return std::unexpected(std::move(error));
  };

  struct stat existing_target {};
  if (::fstatat(folder.get(), target_name.c_str(), &existing_target, 0) == 0 && S_ISREG(existing_target.st_mode)) {
    if (::fchmod(file.get(), existing_target.st_mode & 07777) != 0) {
      return fail(system_failure(errno, "cannot set permissions of", temporary_shown));
    }
  }
  // The descriptor was opened non-blocking only to be safe from a pipe at
  // the temporary path; plain files ignore the flag.
  if (FileWriteOutcome written = write_all(file.get(), bytes, temporary_shown); !written) {
    return fail(std::move(written.error()));
  }
  if (::fsync(file.get()) != 0) return fail(system_failure(errno, "cannot flush", temporary_shown));
  if (file.close_checked() != 0) return fail(system_failure(errno, "cannot close", temporary_shown));
  if (::renameat(folder.get(), temporary_name.c_str(), folder.get(), target_name.c_str()) != 0) {
    return fail(system_failure(errno, "cannot rename over", target));
  }
  // The new name must reach the disk too. Some file systems cannot sync a
  // folder; the rename is then as durable as they allow.
  if (::fsync(folder.get()) != 0 && errno != EINVAL && errno != ENOTSUP) {
    return std::unexpected(system_failure(errno, "cannot flush folder", folder_path));
  }
  return {};
}

FileWriteOutcome write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  return replace_file_contents(path, bytes, TemporaryName::AppendSuffix);
}

}  // namespace tessary::config
