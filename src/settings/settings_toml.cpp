/*
 * Builds TOML tables from the settings records, field by field. Small helpers turn enumerations
 * into their spellings and skip absent optionals; the record functions call them, and
 * serialize_settings combines everything into the top-level table. The result of each field write
 * goes through TESSARY_TRY_WRITE, and errors travel back in the expected or WriteOutcome result.
 */
#include "settings/settings_toml.h"

namespace tessary::toml_records {

namespace {

// Uses the enumerator's number as an index into the description's spellings: TextSize::Large is 1
// and gives "Large". The index is not checked, so the value must be a declared enumerator and the
// array must follow the enumeration's order. The returned view refers to static text and outlives
// the call.
template <class E>
std::string_view variant_name(E value) {
  return EnumDescription<E>::variants[static_cast<std::size_t>(value)];
}


}  // namespace

WriteOutcome serialize_editing_mode_field(TomlTable& table, std::string_view key, EditingMode mode) {
  return serialize_string_field(table, key, variant_name(mode));
}

WriteOutcome serialize_optional_editing_mode_field(TomlTable& table, std::string_view key,
                                                   std::optional<EditingMode> mode) {
  // An absent value counts as success and adds no key, which the reader then sees as absent again;
  // no placeholder is written.
  if (!mode) return {};
  return serialize_editing_mode_field(table, key, *mode);
}

WriteOutcome serialize_optional_text_size_field(TomlTable& table, std::string_view key,
                                                std::optional<settings::TextSize> size) {
  // The same rule as for the editing mode: nothing is added when no size was chosen.
  if (!size) return {};
  return serialize_string_field(table, key, variant_name(*size));
}

WriteOutcome serialize_sidebar_pane_field(TomlTable& table, std::string_view key, settings::SidebarPane pane) {
  return serialize_string_field(table, key, variant_name(pane));
}

std::expected<TomlTable, TomlWriteError> serialize_window_geometry(const settings::WindowGeometry& window) {
  TomlTable table;
  // The position uses the signed writer because x and y can be negative, while the inner size is
  // unsigned.
  TESSARY_TRY_WRITE(serialize_i32_field(table, "x", window.x));
  TESSARY_TRY_WRITE(serialize_i32_field(table, "y", window.y));
  TESSARY_TRY_WRITE(serialize_u32_field(table, "width", window.width));
  TESSARY_TRY_WRITE(serialize_u32_field(table, "height", window.height));
  return table;
}

// Writes both keys even when they hold their default values, so once the sidebar is stored its
// table is complete.
std::expected<TomlTable, TomlWriteError> serialize_sidebar_state(const settings::SidebarState& sidebar) {
  TomlTable table;
  TESSARY_TRY_WRITE(serialize_bool_field(table, "visible", sidebar.visible));
  TESSARY_TRY_WRITE(serialize_sidebar_pane_field(table, "pane", sidebar.pane));
  return table;
}

std::expected<TomlTable, TomlWriteError> serialize_scene_detection(const document::SceneDetection& detection) {
  TomlTable table;
  // The key strings must match those in the SceneDetection description, since the reader looks
  // them up there and the compiler does not compare the two.
  TESSARY_TRY_WRITE(serialize_bool_field(table, "divider", detection.divider));
  TESSARY_TRY_WRITE(serialize_bool_field(table, "heading_1", detection.heading_1));
  TESSARY_TRY_WRITE(serialize_bool_field(table, "heading_2", detection.heading_2));
  TESSARY_TRY_WRITE(serialize_bool_field(table, "heading_3", detection.heading_3));
  return table;
}

WriteOutcome serialize_window_geometry_field(TomlTable& table, std::string_view key,
                                             const std::optional<settings::WindowGeometry>& window) {
  if (!window) return {};
  // Passes on the nested result without opening it, so serialize_table_field receives either the
  // finished table or the error that stopped it.
  return serialize_table_field(table, key, serialize_window_geometry(*window));
}

WriteOutcome serialize_sidebar_state_field(TomlTable& table, std::string_view key,
                                           const std::optional<settings::SidebarState>& sidebar) {
  if (!sidebar) return {};
  return serialize_table_field(table, key, serialize_sidebar_state(*sidebar));
}

WriteOutcome serialize_scene_detection_field(TomlTable& table, std::string_view key,
                                             const std::optional<document::SceneDetection>& detection) {
  if (!detection) return {};
  return serialize_table_field(table, key, serialize_scene_detection(*detection));
}

// The calls follow the order of the fields in the Settings description. A new setting needs a
// member, an entry there and a write here; without the write, its value would be missing from the
// file after the next save.
std::expected<TomlTable, TomlWriteError> serialize_settings(const settings::Settings& settings) {
  TomlTable table;
  // An upper bound, one slot per field, that avoids regrowing the list; absent fields leave slots
  // unused.
  table.entries.reserve(12);
  TESSARY_TRY_WRITE(serialize_optional_string_field(table, "active_theme", settings.active_theme));
  TESSARY_TRY_WRITE(serialize_optional_text_size_field(table, "text_size", settings.text_size));
  TESSARY_TRY_WRITE(serialize_window_geometry_field(table, "window", settings.window));
  TESSARY_TRY_WRITE(
      serialize_optional_editing_mode_field(table, "default_editing_mode", settings.default_editing_mode));
  TESSARY_TRY_WRITE(serialize_optional_string_field(table, "skipped_update_version", settings.skipped_update_version));
  TESSARY_TRY_WRITE(serialize_sidebar_state_field(table, "sidebar", settings.sidebar));
  TESSARY_TRY_WRITE(serialize_scene_detection_field(table, "scene_detection", settings.scene_detection));
  // Author details are only handed over when present.
  TESSARY_TRY_WRITE(serialize_optional_string_field(table, "author_name", settings.author_name));
  // Written from the record as it stands: set_author_details does not change the pen name, so it
  // survives an edit of the other details.
  TESSARY_TRY_WRITE(serialize_optional_string_field(table, "pen_name", settings.pen_name));
  TESSARY_TRY_WRITE(serialize_optional_string_field(table, "contact_address", settings.contact_address));
  TESSARY_TRY_WRITE(serialize_optional_string_field(table, "contact_phone", settings.contact_phone));
  TESSARY_TRY_WRITE(serialize_optional_string_field(table, "contact_email", settings.contact_email));
  return table;
}

}  // namespace tessary::toml_records
