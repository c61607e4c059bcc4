#pragma once
// Durable whole-file replacement: the bytes go to a temporary file in the
// target's own folder, are flushed to the disk, and the temporary file is
// renamed over the target; the folder is then synced so that the rename
// itself survives a power cut. A reader, or a process killed at any moment,
// sees the old content or the new content, never a mixture.
//
// A symbolic link at the target is followed: the file it names is replaced
// and the link stays. A link (or anything but a plain file) at the temporary
// path is never followed: it is removed and a fresh file is made. A plain
// temporary file left by an earlier crash is reused. The target's permission
// bits are kept. On any failure the temporary file is removed and the target
// keeps its previous content.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace tessary::config {

struct FileWriteError {
  std::error_code code;
  // What failed, with the path, for logs and dialogs.
  std::string message;
};

using FileWriteOutcome = std::expected<void, FileWriteError>;

inline constexpr std::string_view DOCUMENT_TEMPORARY_SUFFIX = ".tessary-tmp";

// How the temporary name is made from the target's file name.
enum class TemporaryName {
  AppendSuffix,        // "chapter-1.md" -> "chapter-1.md.tessary-tmp"
  ReplaceWithTomlTmp,  // "session.toml" -> "session.toml.tmp"
};

// Writes `bytes` as the complete new content of the file at `path`. Used for
// documents; the folder must exist.
FileWriteOutcome write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// The general form, also used by the configuration files.
FileWriteOutcome replace_file_contents(const std::filesystem::path& path, std::string_view bytes,
                                       TemporaryName naming);

// The file a path finally names after following symbolic links (up to a
// fixed depth); the path itself when it is no link or cannot be read as one.
std::filesystem::path resolve_symlinks(const std::filesystem::path& path);

// The temporary file that a write of `path` uses (before links are followed).
std::filesystem::path temporary_path_for(const std::filesystem::path& path, TemporaryName naming);

}  // namespace tessary::config
