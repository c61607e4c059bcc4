/*
 * Maps the settings types to TOML names at compile time. Enumerations list their spellings, and
 * records list their keys, each with the member it belongs to and a rule for absence. Settings
 * refers to the smaller records as members, so their descriptions are used together when a whole
 * file is converted.
 */
#pragma once
// How the settings records and their enumerations are read from and written
// to TOML: one description each, for both directions. Shared with
// session.toml (the editing mode). A detail of the modules that store these
// records: it brings the TOML library with it.

#include "settings/settings.h"
#include "toml_records/record.h"

namespace tessary::toml_records {

template <>
struct EnumDescription<settings::TextSize> {
  static constexpr std::string_view name = "TextSize";
  // The order follows the enumerators' numeric values: XLarge is 2 and its spelling stands at
  // index 2. Reordering one side alone would change the meaning of saved files.
  static constexpr std::array<std::string_view, 3> variants = {"Comfortable", "Large", "XLarge"};
};

template <>
struct EnumDescription<EditingMode> {
  static constexpr std::string_view name = "EditingMode";
  static constexpr std::array<std::string_view, 2> variants = {"wysiwyg", "raw"};
};

template <>
struct EnumDescription<settings::SidebarPane> {
  static constexpr std::string_view name = "SidebarPane";
  // Same order as SidebarPane, where Goals is 0 and Structure is 1.
  static constexpr std::array<std::string_view, 2> variants = {"goals", "structure"};
};

template <>
struct RecordDescription<settings::WindowGeometry> {
  using R = settings::WindowGeometry;
  static constexpr std::string_view name = "WindowGeometry";
  // All four numbers are required, so a stored geometry is complete; having no geometry at all is
  // expressed by leaving out the optional window in Settings.
  static constexpr std::array<Field, 4> fields = {{
      field<&R::x>("x", Absence::Required),
      field<&R::y>("y", Absence::Required),
      field<&R::width>("width", Absence::Required),
      field<&R::height>("height", Absence::Required),
  }};
};

template <>
struct RecordDescription<settings::SidebarState> {
  using R = settings::SidebarState;
  static constexpr std::string_view name = "SidebarState";
  // Either key may be missing on its own. The struct's own initial values are a hidden sidebar and
  // the goals pane.
  static constexpr std::array<Field, 2> fields = {{
      field<&R::visible>("visible", Absence::Defaulted),
      field<&R::pane>("pane", Absence::Defaulted),
  }};
};

template <>
struct RecordDescription<document::SceneDetection> {
  using R = document::SceneDetection;
  static constexpr std::string_view name = "SceneDetection";
  // Each switch may be left out separately, so a table can name just the ones it sets.
  static constexpr std::array<Field, 4> fields = {{
      field<&R::divider>("divider", Absence::Defaulted),
      field<&R::heading_1>("heading_1", Absence::Defaulted),
      field<&R::heading_2>("heading_2", Absence::Defaulted),
      field<&R::heading_3>("heading_3", Absence::Defaulted),
  }};
};

template <>
struct RecordDescription<settings::Settings> {
  using R = settings::Settings;
  static constexpr std::string_view name = "Settings";
  // Every entry is optional, so an empty file is a valid settings file and an unset preference
  // stays distinct from one stored with its default value. The member pointer is checked by the
  // compiler, but the key string is not: changing it would orphan the value in existing files. The
  // array size has to grow with each added field.
  static constexpr std::array<Field, 12> fields = {{
      field<&R::active_theme>("active_theme", Absence::Optional),
      field<&R::text_size>("text_size", Absence::Optional),
      field<&R::window>("window", Absence::Optional),
      field<&R::default_editing_mode>("default_editing_mode", Absence::Optional),
      field<&R::skipped_update_version>("skipped_update_version", Absence::Optional),
      field<&R::sidebar>("sidebar", Absence::Optional),
      field<&R::scene_detection>("scene_detection", Absence::Optional),
      field<&R::author_name>("author_name", Absence::Optional),
      field<&R::pen_name>("pen_name", Absence::Optional),
      field<&R::contact_address>("contact_address", Absence::Optional),
      field<&R::contact_phone>("contact_phone", Absence::Optional),
      field<&R::contact_email>("contact_email", Absence::Optional),
  }};
};

}  // namespace tessary::toml_records
