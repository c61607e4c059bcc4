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
// one keeps its own permissions. A save that fails is logged with its reason.
//
// Each kind of file is one TomlFileKind (its log target, its rules, and the
// module's own parse and render functions); load_toml_file, read_toml_file
// and save_toml_file are the whole discipline for all of them. This header
// needs no TOML library: the records are parsed and rendered by their
// modules.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/atomic_write.h"
#include "toml_records/read_error.h"
#include "toml_records/writer.h"

namespace tessary::config {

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

// How one kind of TOML file is kept.
struct TomlFileRules {
  // What a load does with a file that exists but does not load.
  enum class Unloadable : std::uint8_t {
    // Renamed aside with a warning, so that the next save cannot cost it.
    KeptAside,
    // Left where it is (a manuscript folder must stay a manuscript), with a
    // debug line; such files want check_before_save.
    LeftInPlace,
  };

  // Where every line about the file is logged.
  std::string_view log_target;
  // What the error line of a failed save calls the record: "<name> not
  // saved: <reason>".
  std::string_view record_name;
  // Mode of the folder when a save has to create it.
  unsigned folder_mode = 0777;
  Unloadable on_load = Unloadable::KeptAside;
  // A save first reads the file it replaces and keeps it aside when it does
  // not load: for files loaded long before they are saved (and damaged by
  // hand meanwhile), or loaded without being kept aside.
  bool check_before_save = false;
};

// A kind of TOML file holding top record R, with the module's own halves of
// a load and a save without the disk.
template <class R>
struct TomlFileKind {
  TomlFileRules rules;
  std::expected<R, toml_records::TomlReadError> (*parse)(std::string_view text);
  std::expected<std::string, toml_records::TomlWriteError> (*render)(const R& record);
};

// Why a file gave no record.
struct TomlFileFailure {
  enum class Kind : std::uint8_t {
    Missing,
    // Unreadable, not a regular file, or not UTF-8.
    Unreadable,
    // Not TOML, or not the record.
    Unparsable,
  };
  Kind kind = Kind::Missing;
  std::string reason;
};

// Hands the text of a file, read whole and checked to be UTF-8, to `parse`,
// which returns why the text does not load, or nothing (having taken the
// record). Moves nothing, logs nothing.
std::expected<void, TomlFileFailure> read_toml_text(
    const std::filesystem::path& path, const std::function<std::optional<std::string>(std::string_view)>& parse);

// The load discipline around `parse` (see read_toml_text): false when the
// caller is to use defaults.
bool load_toml_text(const std::filesystem::path& path, const TomlFileRules& rules,
                    const std::function<std::optional<std::string>(std::string_view)>& parse);

// The save discipline for a rendered text, by the rules; `why_unloadable`
// serves check_before_save.
void save_toml_file_text(const std::filesystem::path& path, const TomlFileRules& rules,
                         const std::expected<std::string, toml_records::TomlWriteError>& text,
                         const std::function<std::optional<std::string>(std::string_view)>& why_unloadable);

// The record in a file, or why there is none. Moves nothing, logs nothing.
template <class R>
std::expected<R, TomlFileFailure> read_toml_file(const std::filesystem::path& path, const TomlFileKind<R>& kind) {
  std::optional<R> record;
  std::expected<void, TomlFileFailure> read =
      read_toml_text(path, [&](std::string_view text) -> std::optional<std::string> {
        std::expected<R, toml_records::TomlReadError> parsed = kind.parse(text);
        if (!parsed) return parsed.error().to_string();
        record = std::move(*parsed);
        return std::nullopt;
      });
  if (!read) return std::unexpected(std::move(read.error()));
  return std::move(*record);
}

// The record in a file; the record's defaults when the file is missing or
// does not load (which is then kept aside or logged, by the rules).
template <class R>
R load_toml_file(const std::filesystem::path& path, const TomlFileKind<R>& kind) {
  R record{};
  load_toml_text(path, kind.rules, [&](std::string_view text) -> std::optional<std::string> {
    std::expected<R, toml_records::TomlReadError> parsed = kind.parse(text);
    if (!parsed) return parsed.error().to_string();
    record = std::move(*parsed);
    return std::nullopt;
  });
  return record;
}

// Writes the record over the file, by the rules. Failures are logged (one
// error line with the reason) and not reported: the record in memory stays
// right and the next change saves again.
template <class R>
void save_toml_file(const std::filesystem::path& path, const TomlFileKind<R>& kind, const R& record) {
  save_toml_file_text(path, kind.rules, kind.render(record), [&](std::string_view text) -> std::optional<std::string> {
    std::expected<R, toml_records::TomlReadError> parsed = kind.parse(text);
    if (parsed) return std::nullopt;
    return parsed.error().to_string();
  });
}

}  // namespace tessary::config
