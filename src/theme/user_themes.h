#pragma once
// User themes: files ending ".theme" in the folder "themes" of the
// configuration folder, read as ThemeFile records. Each scan lists the
// folder and reads only files that are new or changed since the last scan;
// the themes read are kept in a process-wide cache keyed by path and
// modification time.

#include <expected>
#include <filesystem>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

#include "theme/theme.h"
#include "toml_records/read_error.h"

namespace tessary::theme {

inline constexpr std::string_view USER_THEMES_FOLDER = "themes";

// Reads one theme file's text as a ThemeFile.
std::expected<ThemeFile, toml_records::TomlReadError> parse_theme_file(std::string_view text);

// The valid themes of `config_folder`/themes, in file-name order. A file that
// cannot be parsed, or whose selection gradient is invalid, is skipped with a
// warning; nothing when the folder is missing.
std::vector<Theme> load_user_themes(const std::filesystem::path& config_folder);
// The same for the process's configuration folder (none when it is unknown).
std::vector<Theme> load_user_themes();

// The built-in themes followed by the user themes, sorted by name in byte
// order, stably (a built-in stays before a user theme of the same name).
std::vector<Theme> list_themes(const std::optional<std::filesystem::path>& config_folder);

// The theme named by `active_theme`: a built-in of that name, else a user
// theme of that name, else Verdant (also when no name is given).
Theme resolve_active_theme(const std::optional<std::string>& active_theme,
                           const std::optional<std::filesystem::path>& config_folder);

}  // namespace tessary::theme
