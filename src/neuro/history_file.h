#pragma once
// neuro.toml in the configuration folder: loading with the empty history as
// the fallback, and the atomic save (a temporary neuro.toml.tmp.<suffix>,
// flushed to disk, renamed over the file, the folder synced). A file that exists but
// cannot be loaded is first renamed aside (neuro.toml.invalid, then
// .invalid.1, ...), so the history written later never silently replaces
// what the writer had.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "neuro/history.h"
#include "neuro/history_store.h"
#include "toml_records/read_error.h"
#include "toml_records/writer.h"

namespace tessary::neuro {

inline constexpr const char* NEURO_FILE_NAME = "neuro.toml";

// Reads the whole text. Unknown keys are ignored; a syntax error, a key given
// twice, a missing required key or a value of the wrong kind fails the whole
// text.
std::expected<SessionHistory, toml_records::TomlReadError> parse_neuro_toml(std::string_view text);

// The file text of a history, or the writer's error (an integer beyond what
// TOML can hold).
std::expected<std::string, toml_records::TomlWriteError> render_neuro_toml(const SessionHistory& history);

// The history in `folder`/neuro.toml; the empty history when the folder is
// unknown, the file is missing, or it fails to load (then it is kept aside).
SessionHistory load_neuro_history(const std::optional<std::filesystem::path>& folder);

// Writes the history to `folder`/neuro.toml, creating the folder when
// missing. Failures leave the previous file in place and are only logged
// (one line with the reason).
void save_neuro_history(const std::optional<std::filesystem::path>& folder,
                        const SessionHistory& history);

// The store the application uses: neuro.toml in the given folder.
class NeuroFileStore final : public HistoryStore {
 public:
  explicit NeuroFileStore(std::optional<std::filesystem::path> folder) : folder_(std::move(folder)) {}
  SessionHistory load() override { return load_neuro_history(folder_); }
  void save(const SessionHistory& history) override { save_neuro_history(folder_, history); }

 private:
  std::optional<std::filesystem::path> folder_;
};

}  // namespace tessary::neuro
