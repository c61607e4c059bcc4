#pragma once
// The deletions index: a manuscript's lost passages kept between runs in
// "tessary/deletions-index.json", with the revision the list is complete for.
// It is written as compact JSON by our own writer, and read back through a
// streaming reader that refuses a field given twice, a missing field, a value
// of the wrong kind and anything after the value; a file that fails in any
// way is simply absent, and the history worker rebuilds it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chronicle/diff.h"

namespace tessary::chronicle {

inline constexpr std::string_view DELETIONS_INDEX_FILE_NAME = "deletions-index.json";

// One lost passage as the file holds it.
struct PersistedHunk {
  std::string text;
  std::string rev;
  std::string path;
  // Whole seconds since the Unix epoch.
  std::uint64_t at_secs = 0;
  bool operator==(const PersistedHunk&) const = default;
};

// The file's root record.
struct PersistedIndex {
  std::string head;
  std::vector<PersistedHunk> lost;
  bool operator==(const PersistedIndex&) const = default;
};

// The index as the worker uses it: the file's hunks as passages.
struct DeletionsIndex {
  std::string head;
  std::vector<LostPassage> lost;
  bool operator==(const DeletionsIndex&) const = default;
};

// folder/tessary/deletions-index.json
std::filesystem::path deletions_index_path(const std::filesystem::path& manuscript_folder);

// Times as whole seconds from the epoch, the fraction dropped; a time before
// the epoch is 0.
std::vector<PersistedHunk> to_persisted_hunks(const std::vector<LostPassage>& lost);

// Back to passages. Absent when a time lies beyond what the clock's time type
// can hold: such a file is unusable as a whole rather than wrapped.
std::optional<std::vector<LostPassage>> from_persisted_hunks(std::vector<PersistedHunk> hunks);

// The file's bytes: one object, keys in field order, no white space, no line
// feed at the end; strings with the standard escapes, control characters as
// lower-case \u00XX, "/" and non-ASCII written as they are.
std::string render_deletions_index(const PersistedIndex& index);

// Reads the file's form: objects with their keys in any order (unknown keys
// skipped) or arrays of the field values in order, white space anywhere
// between tokens. Absent on anything else.
std::optional<PersistedIndex> parse_deletions_index(std::string_view text);

// Writes the index durably (a temporary file, flushed, renamed over the old
// one), creating the "tessary" folder first. A failure leaves the previous
// file in place and is not reported: the worker rebuilds from history.
void save_deletions_index(const std::filesystem::path& manuscript_folder, std::string_view head,
                          const std::vector<LostPassage>& lost);

// Absent when the file is missing, unreadable, not UTF-8 or not an index.
std::optional<DeletionsIndex> load_deletions_index(const std::filesystem::path& manuscript_folder);

}  // namespace tessary::chronicle
