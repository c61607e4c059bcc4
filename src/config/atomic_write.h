#pragma once
// Durable whole-file replacement: the bytes go to a temporary file in the
// target's own folder, are flushed to the disk, and the temporary file is
// renamed over the target; the folder is then synced so that the rename
// itself survives a power cut. A reader, or a process killed at any moment,
// sees the old content or the new content, never a mixture.
//
// Every write makes its own temporary file: the fixed temporary name of the
// target followed by a unique suffix ("chapter-1.md.tessary-tmp.<16 hex
// digits>"), created exclusively, never through a link, and locked with
// flock from its creation until it has been renamed. So two writers of one
// file, in one process or in two, never share a temporary file, and the
// file ends up holding one writer's whole content. Before writing, the
// temporary files of the same target whose lock can be taken (left by a
// writer that crashed) are removed; a live writer's locked file is left
// alone. Anything but a plain file under such a name (a link, a pipe) is
// removed too; a link is never followed.
//
// A symbolic link at the target is followed: the file it names is replaced
// and the link stays. An existing target keeps its permission bits; a new
// file gets the mode the caller asks for. On any failure the temporary file
// is removed and the target keeps its previous content.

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

// Mode of a document that does not exist yet: narrowed by the umask, as for
// any other file the writer makes; the document is theirs to share.
inline constexpr unsigned DOCUMENT_FILE_MODE = 0666;

// How the temporary name is made from the target's file name.
enum class TemporaryName {
  AppendSuffix,        // "chapter-1.md" -> "chapter-1.md.tessary-tmp"
  ReplaceWithTomlTmp,  // "session.toml" -> "session.toml.tmp"
};

// Writes `bytes` as the complete new content of the file at `path`. Used for
// documents; the folder must exist.
FileWriteOutcome write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// The general form, also used by the configuration files. `new_file_mode`
// is the mode of the file when it does not exist yet (then narrowed by the
// umask).
FileWriteOutcome replace_file_contents(const std::filesystem::path& path, std::string_view bytes,
                                       TemporaryName naming, unsigned new_file_mode);

// The file a path finally names after following symbolic links (up to a
// fixed depth); the path itself when it is no link or cannot be read as one.
std::filesystem::path resolve_symlinks(const std::filesystem::path& path);

// The fixed temporary name of a write of `path` (before links are followed):
// each write's own temporary file is this name followed by a unique suffix.
std::filesystem::path temporary_path_for(const std::filesystem::path& path, TemporaryName naming);

// Whether a file name is one of the temporary files whose names start with
// `fixed_name`: the fixed name itself (as older saves left it) or the fixed
// name followed by a write's unique suffix.
bool is_temporary_name_of(std::string_view file_name, std::string_view fixed_name);

}  // namespace tessary::config
