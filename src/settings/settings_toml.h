/*
 * Gives the TOML reader compile-time descriptions of the settings types and declares the functions
 * that write the same types. For reading, a record's table leads from a key to the function that
 * fills its member, and enumerations are matched through their list of spellings. Writing uses
 * those same spellings, but the record writers name their keys themselves, so a key has to be
 * changed in both places.
 */
#pragma once
// How the settings records and their enumerations are read from and written
// to TOML. Shared with session.toml (the editing mode) and with whoever else
// stores these records.

#include "settings/settings.h"
#include "toml_records/reader.h"
#include "toml_records/writer.h"

namespace tessary::toml_records {

template <>
struct EnumDescription<settings::TextSize> {
  static constexpr std::string_view name = "TextSize";
  // Indexed by the enumerator's number when writing, so the order must stay Comfortable 0, Large
  // 1, XLarge 2. The capitals are part of the stored text, unlike the lower-case names of the
  // other enumerations.
  static constexpr std::array<std::string_view, 3> variants = {"Comfortable", "Large", "XLarge"};
};

template <>
struct EnumDescription<EditingMode> {
  static constexpr std::string_view name = "EditingMode";
  // Used for the default mode in the settings and for the mode of each session entry, so a changed
  // spelling affects both files.
  static constexpr std::array<std::string_view, 2> variants = {"wysiwyg", "raw"};
};

template <>
struct EnumDescription<settings::SidebarPane> {
  static constexpr std::string_view name = "SidebarPane";
  // Goals is 0 and Structure is 1; a pane added to the enumeration needs its spelling at the
  // matching index.
  static constexpr std::array<std::string_view, 2> variants = {"goals", "structure"};
};

// The smaller records are described before Settings because C++ requires a specialisation to be
// declared before the first use that would instantiate it.
template <>
struct RecordDescription<settings::WindowGeometry> {
  using R = settings::WindowGeometry;
  static constexpr std::string_view name = "WindowGeometry";
  // No number may be missing, as a position without a size, or the reverse, would not describe a
  // placement. The writer always stores all four.
  static constexpr std::array<Field, 4> fields = {{
      {"x", Absence::Required, &read_member<&R::x>},
      {"y", Absence::Required, &read_member<&R::y>},
      {"width", Absence::Required, &read_member<&R::width>},
      {"height", Absence::Required, &read_member<&R::height>},
  }};
};

template <>
struct RecordDescription<settings::SidebarState> {
  using R = settings::SidebarState;
  static constexpr std::string_view name = "SidebarState";
  // Both keys may be absent, although the writer stores both; a hand-edited table with only
  // "visible" is therefore accepted.
  static constexpr std::array<Field, 2> fields = {{
      {"visible", Absence::Defaulted, &read_member<&R::visible>},
      {"pane", Absence::Defaulted, &read_member<&R::pane>},
  }};
};

template <>
struct RecordDescription<document::SceneDetection> {
  using R = document::SceneDetection;
  static constexpr std::string_view name = "SceneDetection";
  // The four switches are independent, and a missing one does not make the table invalid.
  static constexpr std::array<Field, 4> fields = {{
      {"divider", Absence::Defaulted, &read_member<&R::divider>},
      {"heading_1", Absence::Defaulted, &read_member<&R::heading_1>},
      {"heading_2", Absence::Defaulted, &read_member<&R::heading_2>},
      {"heading_3", Absence::Defaulted, &read_member<&R::heading_3>},
  }};
};

template <>
struct RecordDescription<settings::Settings> {
  using R = settings::Settings;
  static constexpr std::string_view name = "Settings";
  // All twelve members are std::optional, and Optional keeps "not set" apart from a stored value;
  // code that needs a definite value chooses its own fallback, as publish_globals does with
  // value_or. The window, sidebar and scene detection entries lead to the nested records described
  // above.
  static constexpr std::array<Field, 12> fields = {{
      {"active_theme", Absence::Optional, &read_member<&R::active_theme>},
      {"text_size", Absence::Optional, &read_member<&R::text_size>},
      {"window", Absence::Optional, &read_member<&R::window>},
      {"default_editing_mode", Absence::Optional, &read_member<&R::default_editing_mode>},
      {"skipped_update_version", Absence::Optional, &read_member<&R::skipped_update_version>},
      {"sidebar", Absence::Optional, &read_member<&R::sidebar>},
      {"scene_detection", Absence::Optional, &read_member<&R::scene_detection>},
      {"author_name", Absence::Optional, &read_member<&R::author_name>},
      {"pen_name", Absence::Optional, &read_member<&R::pen_name>},
      {"contact_address", Absence::Optional, &read_member<&R::contact_address>},
      {"contact_phone", Absence::Optional, &read_member<&R::contact_phone>},
      {"contact_email", Absence::Optional, &read_member<&R::contact_email>},
  }};
};

// ---- writers ----

WriteOutcome serialize_editing_mode_field(TomlTable& table, std::string_view key, EditingMode mode);
// Adds nothing and succeeds when the mode is absent; otherwise it does the same as the plain
// version.
WriteOutcome serialize_optional_editing_mode_field(TomlTable& table, std::string_view key,
                                                   std::optional<EditingMode> mode);
// Stores the size as its name, not as its number.
WriteOutcome serialize_optional_text_size_field(TomlTable& table, std::string_view key,
                                                std::optional<settings::TextSize> size);
WriteOutcome serialize_sidebar_pane_field(TomlTable& table, std::string_view key, settings::SidebarPane pane);

// These build a table on its own, without a key, so the caller decides where it goes. The
// functions below place the three nested ones under a key.
std::expected<TomlTable, TomlWriteError> serialize_window_geometry(const settings::WindowGeometry& window);
std::expected<TomlTable, TomlWriteError> serialize_sidebar_state(const settings::SidebarState& sidebar);
std::expected<TomlTable, TomlWriteError> serialize_scene_detection(const document::SceneDetection& detection);
// The top-level table of settings.toml; it is empty when no field is set.
std::expected<TomlTable, TomlWriteError> serialize_settings(const settings::Settings& settings);

// The three functions from here on take an optional record: an absent one leaves the parent table
// unchanged, and a present one is serialised and stored under the key, with any error from inside
// it passed along.
WriteOutcome serialize_window_geometry_field(TomlTable& table, std::string_view key,
                                             const std::optional<settings::WindowGeometry>& window);
WriteOutcome serialize_sidebar_state_field(TomlTable& table, std::string_view key,
                                           const std::optional<settings::SidebarState>& sidebar);
WriteOutcome serialize_scene_detection_field(TomlTable& table, std::string_view key,
                                             const std::optional<document::SceneDetection>& detection);

}  // namespace tessary::toml_records
