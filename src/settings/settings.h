#pragma once
// settings.toml: the user's preferences (theme, text size, window placement,
// default editing mode, a skipped update, the sidebar, scene detection and the
// author details used by export). Settings are not cached: every reader loads
// the file, and every change is a load-modify-save at once.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/editing_mode.h"
#include "document/scene_detection.h"
#include "toml_records/read_error.h"
#include "toml_records/writer.h"

namespace tessary::settings {

inline constexpr std::string_view SETTINGS_FILE_NAME = "settings.toml";

// The value's index (0, 1, 2) is what the preferences page sends and what the
// text metrics pick their sizes by.
enum class TextSize : std::uint8_t { Comfortable = 0, Large = 1, XLarge = 2 };
enum class SidebarPane : std::uint8_t { Goals = 0, Structure = 1 };

// The main window's placement at the last close, in logical pixels: outer
// position, inner size.
struct WindowGeometry {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const WindowGeometry&) const = default;
};

struct SidebarState {
  bool visible = false;
  SidebarPane pane = SidebarPane::Goals;
  bool operator==(const SidebarState&) const = default;
};

// Every field optional; the record with every field absent is the default.
struct Settings {
  std::optional<std::string> active_theme;
  std::optional<TextSize> text_size;
  std::optional<WindowGeometry> window;
  std::optional<EditingMode> default_editing_mode;
  std::optional<std::string> skipped_update_version;
  std::optional<SidebarState> sidebar;
  std::optional<document::SceneDetection> scene_detection;
  std::optional<std::string> author_name;
  std::optional<std::string> pen_name;
  std::optional<std::string> contact_address;
  std::optional<std::string> contact_phone;
  std::optional<std::string> contact_email;
  bool operator==(const Settings&) const = default;
};

// Reads settings.toml of the configuration folder; the default record when
// the folder is unknown or the file is missing or unusable (an unusable file
// is kept aside first, with a warning).
Settings load_settings();
Settings load_settings(const std::filesystem::path& config_folder);

// Writes the record to settings.toml. A failure is logged (one error line
// with the reason) and not reported: the record in memory stays right and
// the next change saves again.
void save_settings(const Settings& settings);
void save_settings(const std::filesystem::path& config_folder, const Settings& settings);

// The text of a settings file, and the record of one: the two halves of a
// load and a save without the disk.
std::expected<Settings, toml_records::TomlReadError> parse_settings(std::string_view text);
std::expected<std::string, toml_records::TomlWriteError> render_settings(const Settings& settings);

// Stores the trimmed name, address, phone and e-mail; a text that trims to
// nothing removes its key. The pen name is left alone.
void set_author_details(Settings& settings, std::string_view name, std::string_view address, std::string_view phone,
                        std::string_view email);

// The text without Unicode white space at either end, or nothing when that
// leaves nothing.
std::optional<std::string> non_empty_trimmed(std::string_view text);

}  // namespace tessary::settings
