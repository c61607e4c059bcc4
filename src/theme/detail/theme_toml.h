#pragma once
// How theme files are read (and could be written): the ThemeFile and
// ThemeColors records described once for both directions, and the codec of
// the untagged selection value. A detail of the theme module: it brings the
// TOML library with it.

#include <variant>

#include "theme/theme.h"
#include "toml_records/record.h"

namespace tessary::theme {

// The `selection` value: one colour, or a list of colours.
struct SelectionColorCodec {
  // First tried as one colour, then as a list of colours; neither gives
  // "data did not match any variant of untagged enum SelectionColor".
  static toml_records::ReadOutcome read(const toml::node& item, SelectionColor& out);
  static std::expected<toml_records::TomlValue, toml_records::TomlWriteError> write(const SelectionColor& value,
                                                                                    std::string_view key) {
    return std::visit([&](const auto& colour) { return toml_records::write_value(colour, key); }, value);
  }
};

}  // namespace tessary::theme

namespace tessary::toml_records {

template <>
struct RecordDescription<theme::ThemeColors> {
  using R = theme::ThemeColors;
  static constexpr std::string_view name = "ThemeColors";
  static constexpr std::array<Field, 18> fields = {{
      field<&R::background>("background", Absence::Required),
      field<&R::text>("text", Absence::Required),
      field<&R::cursor>("cursor", Absence::Required),
      field<&R::selection, theme::SelectionColorCodec>("selection", Absence::Required),
      field<&R::decoration>("decoration", Absence::Required),
      field<&R::highlight_bg>("highlight_bg", Absence::Required),
      field<&R::highlight_text>("highlight_text", Absence::Required),
      // Absent until the Theme is built, in either form.
      field<&R::code_bg>("code_bg", Absence::Defaulted),
      field<&R::spell_underline>("spell_underline", Absence::Defaulted),
      field<&R::flow_background>("flow_background", Absence::Defaulted),
      field<&R::cursor_glow>("cursor_glow", Absence::Defaulted),
      field<&R::flow_cursor_glow>("flow_cursor_glow", Absence::Defaulted),
      field<&R::afterglow>("afterglow", Absence::Defaulted),
      field<&R::flow_afterglow>("flow_afterglow", Absence::Defaulted),
      field<&R::flow_vignette>("flow_vignette", Absence::Defaulted),
      field<&R::bloom_threshold>("bloom_threshold", Absence::Defaulted),
      field<&R::bloom_intensity>("bloom_intensity", Absence::Defaulted),
      field<&R::flow_bloom_intensity>("flow_bloom_intensity", Absence::Defaulted),
  }};
};

template <>
struct RecordDescription<theme::ThemeFile> {
  using R = theme::ThemeFile;
  static constexpr std::string_view name = "ThemeFile";
  static constexpr std::array<Field, 2> fields = {{
      field<&R::name>("name", Absence::Required),
      field<&R::colors>("colors", Absence::Required),
  }};
};

}  // namespace tessary::toml_records
