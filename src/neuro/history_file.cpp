// Reading and writing neuro.toml on disk. Kept apart from the record logic so
// that the file handling can move onto the shared configuration storage
// without touching the rest of the module.

#include "neuro/history_file.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/log.h"
#include "neuro/neuro_toml.h"

namespace tessary::neuro {
namespace {

namespace fs = std::filesystem;

const std::shared_ptr<spdlog::logger>& logger() {
  static const auto instance = log::get("tessary::neuro");
  return instance;
}

// The first free name for the damaged file: neuro.toml.invalid; when that is
// taken, the older one moves to neuro.toml.invalid.N (the first free N), so
// the newest damaged file is always under .invalid and none is lost.
bool keep_aside(const fs::path& file) {
  std::error_code error;
  const fs::path aside = fs::path(file).concat(".invalid");
  if (fs::symlink_status(aside, error).type() != fs::file_type::not_found) {
    for (unsigned n = 1;; ++n) {
      const fs::path older = fs::path(aside).concat(fmt::format(".{}", n));
      if (fs::symlink_status(older, error).type() == fs::file_type::not_found) {
        fs::rename(aside, older, error);
        if (error) return false;
        break;
      }
      if (n == 10000) return false;
    }
  }
  fs::rename(file, aside, error);
  if (error) return false;
  logger()->warn("{} could not be read and was kept aside as {}", file.string(), aside.string());
  return true;
}

std::optional<std::string> read_whole_file(const fs::path& file, bool& missing) {
  missing = false;
  std::error_code error;
  if (fs::symlink_status(file, error).type() == fs::file_type::not_found) {
    missing = true;
    return std::nullopt;
  }
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return std::nullopt;
  std::ostringstream contents;
  contents << stream.rdbuf();
  if (stream.bad()) return std::nullopt;
  return std::move(contents).str();
}

bool write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void sync_folder(const fs::path& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

// Writes through a temporary sibling that is flushed and renamed over the
// target; the temporary file is removed when any step fails.
bool write_atomically(fs::path target, std::string_view bytes) {
  std::error_code error;
  // A neuro.toml that is a link (a managed dotfile) is written through: the
  // file it names is replaced, the link stays.
  if (fs::symlink_status(target, error).type() == fs::file_type::symlink) {
    const fs::path resolved = fs::canonical(target, error);
    if (!error) target = resolved;
  }
  struct stat existing {};
  const bool has_existing = ::stat(target.c_str(), &existing) == 0;
  const fs::path temporary = fs::path(target).replace_extension("toml.tmp");
  // O_NOFOLLOW: a link planted at the temporary name is never written through.
  const int descriptor =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descriptor < 0) return false;
  if (has_existing) ::fchmod(descriptor, existing.st_mode & 07777);
  const bool written = write_all(descriptor, bytes) && ::fsync(descriptor) == 0;
  const bool closed = ::close(descriptor) == 0;
  if (!written || !closed) {
    fs::remove(temporary, error);
    return false;
  }
  fs::rename(temporary, target, error);
  if (error) {
    fs::remove(temporary, error);
    return false;
  }
  sync_folder(target.parent_path());
  return true;
}

}  // namespace

SessionHistory load_neuro_history(const std::optional<fs::path>& folder) {
  if (!folder) return {};
  const fs::path file = *folder / NEURO_FILE_NAME;
  bool missing = false;
  const std::optional<std::string> text = read_whole_file(file, missing);
  if (missing) return {};
  if (text) {
    auto history = parse_neuro_toml(*text);
    if (history) return std::move(*history);
    logger()->warn("{}: {}", file.string(), history.error().message);
  }
  keep_aside(file);
  return {};
}

void save_neuro_history(const std::optional<fs::path>& folder, const SessionHistory& history) {
  if (!folder) return;
  std::error_code error;
  if (fs::create_directories(*folder, error)) {
    // The folder holds the writer's contact details in other files.
    fs::permissions(*folder, fs::perms::owner_all, error);
  }
  const fs::path file = *folder / NEURO_FILE_NAME;
  // A damaged file that could not be moved aside at load time is still not
  // replaced silently: try once more before writing over it.
  bool missing = false;
  if (const auto text = read_whole_file(file, missing); !missing && !(text && parse_neuro_toml(*text))) {
    if (!keep_aside(file)) {
      logger()->warn("{} could not be read nor kept aside; not writing over it", file.string());
      return;
    }
  }
  // A failed write leaves the previous file as it was; like every
  // configuration save it is not reported.
  write_atomically(file, render_neuro_toml(history));
}

}  // namespace tessary::neuro
