#pragma once
// The load and save discipline of the program's TOML files (settings.toml,
// session.toml, neuro.toml, manuscript.toml, keybindings.toml).
//
// Loading never fails: a missing file gives the record's defaults. A file that
// exists but cannot be used (unreadable, not UTF-8, not TOML, or not matching
// the record) also gives the defaults of the whole file, but is first renamed
// aside ("settings.toml.invalid", then ".invalid.1", ...) with a warning, so
// that the next save, which writes the in-memory record, never costs the user
// the hand-edited file.
//
// Saving renders the record, writes it to a temporary file of its own beside
// the target ("<name>.toml.tmp" and a unique suffix), flushes it, renames it
// over the target and syncs the folder. A new file is private to the user
// (settings.toml holds the writer's address, phone and e-mail); an existing
// one keeps its own permissions.

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/atomic_write.h"
#include "toml_records/reader.h"
#include "toml_records/writer.h"

namespace tessary::config {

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

// Reads a configuration file whole and checks that it is UTF-8.
ConfigText read_config_text(const std::filesystem::path& path);

// Moves a file that failed to load out of the way under the first free name
// "<name>.invalid", "<name>.invalid.1", ..., provided it is still the file
// that was read. Logs a warning under `log_target`. Returns the new name.
std::optional<std::filesystem::path> keep_invalid_file_aside(const std::filesystem::path& path,
                                                             const ConfigText& read, std::string_view reason,
                                                             std::string_view log_target);

// Creates a folder and its missing ancestors; the folder itself (when it has
// to be made) gets `mode`, the ancestors the usual permissions.
std::expected<void, std::error_code> ensure_folder(const std::filesystem::path& folder, unsigned mode);

// The load discipline for top record R.
template <toml_records::DescribedRecord R>
R load_toml_file(const std::filesystem::path& path, std::string_view log_target) {
  ConfigText read = read_config_text(path);
  if (read.status == ConfigText::Status::Missing) return R{};
  if (read.status == ConfigText::Status::Failed) {
    keep_invalid_file_aside(path, read, read.failure, log_target);
    return R{};
  }
  toml_records::ReadResult<R> record = toml_records::read_toml_record<R>(read.text);
  if (!record) {
    keep_invalid_file_aside(path, read, record.error().to_string(), log_target);
    return R{};
  }
  return std::move(*record);
}

// A file that does not load is kept aside before a save replaces it: used by
// the files whose writers do not load them just before (a file read long ago,
// damaged by hand since, or read without moving it aside). Returns false when
// an unloadable file is still in place, so that the caller writes nothing
// over it. `why_unloadable` returns why a text does not load, or nothing.
bool keep_unloadable_file_aside(const std::filesystem::path& path, std::string_view log_target,
                                const std::function<std::optional<std::string>(std::string_view)>& why_unloadable);

// The same for a file of top record R.
template <toml_records::DescribedRecord R>
bool keep_unloadable_file_aside(const std::filesystem::path& path, std::string_view log_target) {
  return keep_unloadable_file_aside(path, log_target, [](std::string_view text) -> std::optional<std::string> {
    toml_records::ReadResult<R> record = toml_records::read_toml_record<R>(text);
    if (record) return std::nullopt;
    return record.error().to_string();
  });
}

// The save discipline: folder created (with `folder_mode` when it is new),
// text written through a temporary "<name>.toml.tmp.<suffix>", a new file
// made with CONFIG_FILE_MODE. A rendering error writes nothing. The error
// names the file.
FileWriteOutcome save_toml_text(const std::filesystem::path& path,
                                const std::expected<std::string, toml_records::TomlWriteError>& text,
                                unsigned folder_mode = 0777);

// Folder mode of the configuration folder: private to the user.
inline constexpr unsigned CONFIG_FOLDER_MODE = 0700;
// Mode of a configuration file that does not exist yet: private to the user.
inline constexpr unsigned CONFIG_FILE_MODE = 0600;

}  // namespace tessary::config
