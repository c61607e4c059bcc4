#pragma once
// How manuscript.toml's records are read and written: one description each,
// for both directions. A detail of the manuscript module: it brings the TOML
// library with it.

#include "manuscript/manuscript_config.h"
#include "toml_records/record.h"

namespace tessary::toml_records {

template <>
struct RecordDescription<manuscript::SpellingConfig> {
  using R = manuscript::SpellingConfig;
  static constexpr std::string_view name = "SpellingConfig";
  static constexpr std::array<Field, 1> fields = {{
      // Empty lists leave no trace in the file, not even a header.
      field_unless_default<&R::ignored_words>("ignored_words"),
  }};
};

template <>
struct RecordDescription<manuscript::FileEntry> {
  using R = manuscript::FileEntry;
  static constexpr std::string_view name = "FileEntry";
  static constexpr std::array<Field, 2> fields = {{
      field<&R::name>("name", Absence::Required),
      field<&R::show_scenes>("show_scenes", Absence::Defaulted),
  }};
};

template <>
struct RecordDescription<manuscript::ManuscriptConfig> {
  using R = manuscript::ManuscriptConfig;
  static constexpr std::string_view name = "ManuscriptConfig";
  static constexpr std::array<Field, 6> fields = {{
      field<&R::title>("title", Absence::Optional),
      field<&R::daily_goal_words>("daily_goal_words", Absence::Optional),
      field<&R::manuscript_word_target>("manuscript_word_target", Absence::Optional),
      field<&R::deadline>("deadline", Absence::Optional),
      field_unless_default<&R::spelling>("spelling"),
      field_unless_default<&R::files>("files"),
  }};
};

}  // namespace tessary::toml_records
