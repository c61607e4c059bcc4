#pragma once
// How theme files are read: the ThemeFile and ThemeColors records for the
// typed TOML reader, and the reader of the untagged selection value.

#include "theme/theme.h"
#include "toml_records/reader.h"

namespace tessary::theme {
// The `selection` value: first tried as one colour, then as a list of
// colours; neither gives "data did not match any variant of untagged enum
// SelectionColor".
toml_records::ReadOutcome deserialize_color(const toml::node& item, SelectionColor& out);
}  // namespace tessary::theme

namespace tessary::toml_records {

template <>
struct RecordDescription<theme::ThemeColors> {
  using R = theme::ThemeColors;
  static constexpr std::string_view name = "ThemeColors";
  static constexpr std::array<Field, 18> fields = {{
      {"background", Absence::Required, &read_member<&R::background>},
      {"text", Absence::Required, &read_member<&R::text>},
      {"cursor", Absence::Required, &read_member<&R::cursor>},
      {"selection", Absence::Required, &read_member_with<&R::selection, &theme::deserialize_color>},
      {"decoration", Absence::Required, &read_member<&R::decoration>},
      {"highlight_bg", Absence::Required, &read_member<&R::highlight_bg>},
      {"highlight_text", Absence::Required, &read_member<&R::highlight_text>},
      // Absent until the Theme is built, in either form.
      {"code_bg", Absence::Defaulted, &read_member<&R::code_bg>},
      {"spell_underline", Absence::Defaulted, &read_member<&R::spell_underline>},
      {"flow_background", Absence::Defaulted, &read_member<&R::flow_background>},
      {"cursor_glow", Absence::Defaulted, &read_member<&R::cursor_glow>},
      {"flow_cursor_glow", Absence::Defaulted, &read_member<&R::flow_cursor_glow>},
      {"afterglow", Absence::Defaulted, &read_member<&R::afterglow>},
      {"flow_afterglow", Absence::Defaulted, &read_member<&R::flow_afterglow>},
      {"flow_vignette", Absence::Defaulted, &read_member<&R::flow_vignette>},
      {"bloom_threshold", Absence::Defaulted, &read_member<&R::bloom_threshold>},
      {"bloom_intensity", Absence::Defaulted, &read_member<&R::bloom_intensity>},
      {"flow_bloom_intensity", Absence::Defaulted, &read_member<&R::flow_bloom_intensity>},
  }};
};

template <>
struct RecordDescription<theme::ThemeFile> {
  using R = theme::ThemeFile;
  static constexpr std::string_view name = "ThemeFile";
  static constexpr std::array<Field, 2> fields = {{
      {"name", Absence::Required, &read_member<&R::name>},
      {"colors", Absence::Required, &read_member<&R::colors>},
  }};
};

}  // namespace tessary::toml_records
