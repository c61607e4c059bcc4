#pragma once
// manuscript.toml: a manuscript's title, word goals and deadline, the words
// spell checking ignores, and the `files` list that fixes the manuscript
// order and whether the outline lists each document's scenes.
//
// Nothing is held in memory between uses: every writer loads the file,
// changes its field and saves the whole record.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toml_records/read_error.h"
#include "toml_records/writer.h"

namespace tessary::manuscript {

inline constexpr std::string_view MANUSCRIPT_FOLDER_NAME = "tessary";
inline constexpr std::string_view MANUSCRIPT_FILE_NAME = "manuscript.toml";

struct SpellingConfig {
  // Sorted by lower-cased form, no two equal ignoring case, each word in its
  // own case.
  std::vector<std::string> ignored_words;
  bool operator==(const SpellingConfig&) const = default;
};

// One document of the manuscript order. Not the session file's entry of the
// same name.
struct FileEntry {
  // The document's file name in the manuscript folder, matched byte for byte.
  std::string name;
  bool show_scenes = true;
  bool operator==(const FileEntry&) const = default;
};

struct ManuscriptConfig {
  std::optional<std::string> title;
  std::optional<std::uint32_t> daily_goal_words;
  std::optional<std::uint32_t> manuscript_word_target;
  // yyyy-mm-dd, as the goals pane's date field gives it.
  std::optional<std::string> deadline;
  SpellingConfig spelling;
  std::vector<FileEntry> files;
  bool operator==(const ManuscriptConfig&) const = default;
};

// The configuration in a manuscript.toml; the default record when the file
// is missing, unreadable, not UTF-8, not TOML or not of this record. Reading
// never changes the file.
ManuscriptConfig read_manuscript_config(const std::filesystem::path& path);

// Writes the record through a temporary "manuscript.toml.tmp.<suffix>" and a
// rename, creating the folder when it is missing. A file already there that
// cannot be read as a configuration is first kept aside as
// "manuscript.toml.invalid" (or ".invalid.1", ...), so that its goals, order
// and words are never lost to a save made from defaults. Failures are logged
// with their reason, not reported.
void save_manuscript_config(const ManuscriptConfig& config, const std::filesystem::path& path);

std::expected<ManuscriptConfig, toml_records::TomlReadError> parse_manuscript_config(std::string_view text);
std::expected<std::string, toml_records::TomlWriteError> render_manuscript_config(const ManuscriptConfig& config);

}  // namespace tessary::manuscript
