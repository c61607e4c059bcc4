#include "config/toml_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include <fmt/format.h>

#include "core/log.h"
#include "core/utf8.h"

namespace tessary::config {

namespace {

// What reading the raw text of a configuration file gave.
struct ConfigText {
  enum class Status { Missing, Read, Failed };
  Status status = Status::Missing;
  std::string text;
  // Why the file could not be used (Failed).
  std::string failure;
  // Identity of the file that was read, so that only that very file is ever
  // moved aside.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

constexpr int MAX_KEPT_INVALID_FILES = 1000;

// Moving a broken file aside may happen on any thread that loads; it must
// never move a file that a save has just put in place.
std::mutex& keep_aside_mutex() {
  static std::mutex mutex;
  return mutex;
}

bool rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to, int& error) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  error = errno;
  if (error != EINVAL && error != ENOSYS) return false;
  // A file system without the flag: take a hard link under the new name
  // (which fails if it exists), then drop the old name.
  if (::link(from.c_str(), to.c_str()) != 0) {
    error = errno;
    return false;
  }
  ::unlink(from.c_str());
  return true;
}

// Reads a configuration file whole and checks that it is UTF-8.
ConfigText read_config_text(const std::filesystem::path& path) {
  ConfigText result;
  int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) {
    if (errno == ENOENT) return result;  // Missing
    int error = errno;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
      result.device = existing.st_dev;
      result.inode = existing.st_ino;
    }
    result.status = ConfigText::Status::Failed;
    result.failure = fmt::format("cannot open: {}", std::error_code(error, std::system_category()).message());
    return result;
  }
  struct stat opened {};
  bool identified = ::fstat(descriptor, &opened) == 0;
  if (identified) {
    result.device = opened.st_dev;
    result.inode = opened.st_ino;
  }
  if (!identified || !S_ISREG(opened.st_mode)) {
    ::close(descriptor);
    result.status = ConfigText::Status::Failed;
    result.failure = "not a regular file";
    return result;
  }
  std::string text;
  text.reserve(static_cast<std::size_t>(opened.st_size));
  char buffer[16384];
  while (true) {
    ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(descriptor);
      result.status = ConfigText::Status::Failed;
      result.failure = fmt::format("cannot read: {}", std::error_code(error, std::system_category()).message());
      return result;
    }
    if (count == 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(descriptor);
  if (!utf8::is_valid(text)) {
    result.status = ConfigText::Status::Failed;
    result.failure = "the file is not valid UTF-8";
    return result;
  }
  result.status = ConfigText::Status::Read;
  result.text = std::move(text);
  return result;
}

// Moves a file that failed to load out of the way under the first free name
// "<name>.invalid", "<name>.invalid.1", ..., provided it is still the file
// that was read. Logs a warning under `log_target`. Returns the new name.
std::optional<std::filesystem::path> keep_invalid_file_aside(const std::filesystem::path& path,
                                                             const ConfigText& read, std::string_view reason,
                                                             std::string_view log_target) {
  auto logger = log::get(log_target);
  // Follow a link so that the user's own file (say, in a dotfiles folder) is
  // the one kept, beside itself, and the link keeps pointing at its place.
  const std::filesystem::path target = resolve_symlinks(path);
  std::lock_guard lock(keep_aside_mutex());
  struct stat current {};
  if (::stat(target.c_str(), &current) != 0 || current.st_dev != read.device || current.st_ino != read.inode) {
    // Already moved, or replaced by a save since it was read.
    return std::nullopt;
  }
  int error = 0;
  for (int attempt = 0; attempt < MAX_KEPT_INVALID_FILES; ++attempt) {
    std::filesystem::path aside = target;
    aside += attempt == 0 ? std::string(".invalid") : fmt::format(".invalid.{}", attempt);
    if (rename_without_replacing(target, aside, error)) {
      logger->warn("{} could not be loaded and was kept aside as {}; defaults are used instead: {}", path.string(),
                   aside.string(), reason);
      return aside;
    }
    if (error != EEXIST) break;
  }
  logger->warn("{} could not be loaded and could not be kept aside ({}); defaults are used instead: {}",
               path.string(), std::error_code(error, std::system_category()).message(), reason);
  return std::nullopt;
}

// A file that does not load is kept aside before a save replaces it: used by
// the files whose writers do not load them just before (a file read long ago,
// damaged by hand since, or read without moving it aside). Returns false when
// an unloadable file is still in place, so that the caller writes nothing
// over it. `why_unloadable` returns why a text does not load, or nothing.
bool keep_unloadable_file_aside(const std::filesystem::path& path, std::string_view log_target,
                                const std::function<std::optional<std::string>(std::string_view)>& why_unloadable) {
  struct stat status {};
  // Nothing there, or a folder, pipe or device: nothing a save could lose.
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return true;
  ConfigText read = read_config_text(path);
  std::string reason;
  if (read.status == ConfigText::Status::Missing) return true;
  if (read.status == ConfigText::Status::Failed) {
    reason = read.failure;
  } else if (std::optional<std::string> why = why_unloadable(read.text)) {
    reason = std::move(*why);
  } else {
    return true;
  }
  if (keep_invalid_file_aside(path, read, reason, log_target)) return true;
  // Not moved: safe only when that very file is gone or was replaced.
  struct stat current {};
  if (::stat(resolve_symlinks(path).c_str(), &current) != 0) return true;
  return current.st_dev != read.device || current.st_ino != read.inode;
}

// Creates a folder and its missing ancestors; the folder itself (when it has
// to be made) gets `mode`, the ancestors the usual permissions.
std::expected<void, std::error_code> ensure_folder(const std::filesystem::path& folder, unsigned mode) {
  std::error_code error;
  if (folder.empty() || std::filesystem::is_directory(folder, error)) return {};
  std::filesystem::path parent = folder.parent_path();
  if (!parent.empty() && parent != folder) {
    std::filesystem::create_directories(parent, error);
    if (error) return std::unexpected(error);
  }
  if (::mkdir(folder.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
    return std::unexpected(std::error_code(errno, std::system_category()));
  }
  return {};
}

// The text of a file handed to `parse`; `read` receives what was read, so that
// only that very file is ever kept aside.
std::expected<void, TomlFileFailure> read_and_parse(
    const std::filesystem::path& path, const std::function<std::optional<std::string>(std::string_view)>& parse,
    ConfigText& read) {
  read = read_config_text(path);
  if (read.status == ConfigText::Status::Missing) {
    return std::unexpected(TomlFileFailure{TomlFileFailure::Kind::Missing, "no such file"});
  }
  if (read.status == ConfigText::Status::Failed) {
    return std::unexpected(TomlFileFailure{TomlFileFailure::Kind::Unreadable, read.failure});
  }
  if (std::optional<std::string> why = parse(read.text)) {
    return std::unexpected(TomlFileFailure{TomlFileFailure::Kind::Unparsable, std::move(*why)});
  }
  return {};
}

}  // namespace

FileWriteOutcome save_toml_text(const std::filesystem::path& path,
                                const std::expected<std::string, toml_records::TomlWriteError>& text,
                                unsigned folder_mode) {
  if (!text) {
    return std::unexpected(FileWriteError{std::make_error_code(std::errc::value_too_large),
                                          fmt::format("cannot render {}: {}", path.string(), text.error().message)});
  }
  // A failure here shows up as a failure to create the temporary file.
  (void)ensure_folder(resolve_symlinks(path).parent_path(), folder_mode);
  std::lock_guard lock(keep_aside_mutex());
  return replace_file_contents(path, *text, TemporaryName::ReplaceWithTomlTmp, CONFIG_FILE_MODE);
}

std::expected<void, TomlFileFailure> read_toml_text(
    const std::filesystem::path& path, const std::function<std::optional<std::string>(std::string_view)>& parse) {
  ConfigText read;
  return read_and_parse(path, parse, read);
}

bool load_toml_text(const std::filesystem::path& path, const TomlFileRules& rules,
                    const std::function<std::optional<std::string>(std::string_view)>& parse) {
  ConfigText read;
  std::expected<void, TomlFileFailure> loaded = read_and_parse(path, parse, read);
  if (loaded) return true;
  const TomlFileFailure& failure = loaded.error();
  if (failure.kind == TomlFileFailure::Kind::Missing) return false;
  if (rules.on_load == TomlFileRules::Unloadable::KeptAside) {
    keep_invalid_file_aside(path, read, failure.reason, rules.log_target);
  } else if (failure.kind == TomlFileFailure::Kind::Unreadable) {
    log::get(rules.log_target)->debug("{} cannot be read, defaults used: {}", path.string(), failure.reason);
  } else {
    // The file stays as it is; a later save keeps it aside before writing.
    log::get(rules.log_target)->debug("{} cannot be used, defaults used: {}", path.string(), failure.reason);
  }
  return false;
}

void save_toml_file_text(const std::filesystem::path& path, const TomlFileRules& rules,
                         const std::expected<std::string, toml_records::TomlWriteError>& text,
                         const std::function<std::optional<std::string>(std::string_view)>& why_unloadable) {
  // A record that cannot be rendered writes nothing and keeps nothing aside.
  if (text && rules.check_before_save && !keep_unloadable_file_aside(path, rules.log_target, why_unloadable)) {
    log::get(rules.log_target)
        ->error("{} not saved: {} could not be read nor kept aside; not writing over it", rules.record_name,
                path.string());
    return;
  }
  FileWriteOutcome saved = save_toml_text(path, text, rules.folder_mode);
  if (!saved) log::get(rules.log_target)->error("{} not saved: {}", rules.record_name, saved.error().message);
}

}  // namespace tessary::config
