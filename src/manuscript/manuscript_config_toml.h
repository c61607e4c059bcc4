/*
 * Ties the configuration records to TOML in both directions: specialisations of RecordDescription
 * give the reader the key, the absence rule and the target member of each field, and the serialize
 * functions build the tables for writing. The two nested records are described on their own and
 * reached through the spelling and files members of the top one. The specialisations must be
 * visible before code that instantiates the reader for these records.
 */
#pragma once
// How manuscript.toml's records are read and written.

#include "manuscript/manuscript_config.h"
#include "toml_records/reader.h"
#include "toml_records/writer.h"

namespace tessary::toml_records {

template <>
struct RecordDescription<manuscript::SpellingConfig> {
  using R = manuscript::SpellingConfig;
  static constexpr std::string_view name = "SpellingConfig";
  static constexpr std::array<Field, 1> fields = {{
      {"ignored_words", Absence::Defaulted, &read_member<&R::ignored_words>},
  }};
};

template <>
struct RecordDescription<manuscript::FileEntry> {
  using R = manuscript::FileEntry;
  static constexpr std::string_view name = "FileEntry";
  // An entry without a name could not be matched to a document, so name is required while
  // show_scenes may be absent.
  static constexpr std::array<Field, 2> fields = {{
      {"name", Absence::Required, &read_member<&R::name>},
      {"show_scenes", Absence::Defaulted, &read_member<&R::show_scenes>},
  }};
};

template <>
struct RecordDescription<manuscript::ManuscriptConfig> {
  using R = manuscript::ManuscriptConfig;
  static constexpr std::string_view name = "ManuscriptConfig";
  // Optional goes with the std::optional members, where an absent goal stays distinct from a goal
  // of 0. The array size must follow the rows: one that is too large still compiles and leaves
  // value-initialised fields at the end.
  static constexpr std::array<Field, 6> fields = {{
      {"title", Absence::Optional, &read_member<&R::title>},
      {"daily_goal_words", Absence::Optional, &read_member<&R::daily_goal_words>},
      {"manuscript_word_target", Absence::Optional, &read_member<&R::manuscript_word_target>},
      {"deadline", Absence::Optional, &read_member<&R::deadline>},
      {"spelling", Absence::Defaulted, &read_member<&R::spelling>},
      {"files", Absence::Defaulted, &read_member<&R::files>},
  }};
};

std::expected<TomlTable, TomlWriteError> serialize_spelling_config(const manuscript::SpellingConfig& spelling);
std::expected<TomlTable, TomlWriteError> serialize_manuscript_file_entry(const manuscript::FileEntry& entry);
WriteOutcome serialize_spelling_config_field(TomlTable& table, std::string_view key,
                                             const manuscript::SpellingConfig& spelling);
WriteOutcome serialize_manuscript_files_field(TomlTable& table, std::string_view key,
                                              const std::vector<manuscript::FileEntry>& files);
std::expected<TomlTable, TomlWriteError> serialize_manuscript_config(const manuscript::ManuscriptConfig& config);

}  // namespace tessary::toml_records
