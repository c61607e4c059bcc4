#pragma once
// Themes: the colours and effect strengths with which the writing window, its
// menu bar and the panels are drawn. The current theme is a process global:
// an immutable snapshot that any thread may read and only the UI thread
// replaces.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tessary::theme {

using Rgba = std::array<float, 4>;
using Rgb = std::array<float, 3>;

constexpr std::size_t MAX_SELECTION_STOPS = 7;

// The selection fill as written in a theme file: one colour or a gradient.
using SelectionColor = std::variant<Rgba, std::vector<Rgba>>;

// The colours of a theme file; optional keys are absent until a Theme is
// built, when they take their defaults.
struct ThemeColors {
  Rgba background{};
  Rgba text{};
  Rgba cursor{};
  SelectionColor selection = Rgba{};
  Rgba decoration{};
  Rgba highlight_bg{};
  Rgba highlight_text{};
  std::optional<Rgba> code_bg;
  Rgba spell_underline{2.5f, 0.15f, 0.10f, 0.85f};
  Rgb flow_background{0.02f, 0.016f, 0.02f};
  Rgb cursor_glow{0.65f, 0.65f, 0.85f};
  Rgb flow_cursor_glow{0.75f, 0.7f, 0.8f};
  Rgb afterglow{1.0f, 0.5f, 1.0f};
  Rgb flow_afterglow{1.3f, 0.6f, 0.8f};
  Rgba flow_vignette{0.06f, 0.04f, 0.03f, 1.0f};
  float bloom_threshold = 0.85f;
  float bloom_intensity = 0.5f;
  float flow_bloom_intensity = 0.05f;
  bool operator==(const ThemeColors&) const = default;
};

// The document of a theme file or of a built-in theme.
struct ThemeFile {
  std::string name;
  ThemeColors colors;
  bool operator==(const ThemeFile&) const = default;
};

// The validated runtime record; built only by theme_from_file.
struct Theme {
  std::string name;
  Rgba background{};
  Rgba text{};
  Rgba cursor{};
  std::vector<Rgba> selection;  // 1 to 7 stops
  Rgba decoration{};
  Rgba highlight_bg{};
  Rgba highlight_text{};
  Rgba code_bg{};
  Rgba spell_underline{};
  Rgb flow_background{};
  Rgb cursor_glow{};
  Rgb flow_cursor_glow{};
  Rgb afterglow{};
  Rgb flow_afterglow{};
  Rgba flow_vignette{};
  float bloom_threshold = 0;
  float bloom_intensity = 0;
  float flow_bloom_intensity = 0;

  bool operator==(const Theme&) const = default;
};

// Validates the selection gradient (1 to 7 stops, with a warning otherwise)
// and resolves the defaults; nothing when the gradient is invalid.
std::optional<Theme> theme_from_file(ThemeFile file);

// The seven built-in theme files, in their fixed order (Verdant first).
const std::vector<ThemeFile>& builtin_theme_files();
// A new list of the seven built-in themes, in the same order.
std::vector<Theme> builtin_themes();
// The built-in theme of that name, if there is one.
std::optional<Theme> builtin_theme_named(std::string_view name);

// Themes sorted by name in byte order, stably (a built-in stays before a
// user theme of the same name).
std::vector<Theme> sort_theme_list(std::vector<Theme> themes);

// The themes the Preferences panel offers: the built-ins and the user's
// theme files (user_themes.h), sorted by name.
std::vector<Theme> list_themes();

// The current theme, as last published. The reader keeps the snapshot for as
// long as it needs it (a theme replaced meanwhile does not change it) and
// holds no lock while it does. Until start-up publishes the theme of the
// settings (publish_current_theme), this is the built-in Verdant: a read never
// touches the disk.
std::shared_ptr<const Theme> current_theme();
// Publishes `theme` as the current theme for every later read. Called on the
// UI thread only (start-up and the preferences page).
void set_current_theme(Theme theme);

// The current theme with its generation, which every set_current_theme
// raises: whoever keeps colours of a theme (a layout cache) compares
// generations to see that they are stale. The generation is never newer
// than the theme it comes with.
struct CurrentTheme {
  std::uint64_t generation = 0;
  std::shared_ptr<const Theme> theme;
};
CurrentTheme current_theme_with_generation();

// Start-up: publishes the theme named by `active_theme` (settings.toml's
// setting): a built-in first, then a user theme of `config_folder`, else
// Verdant. Reads the user themes folder, so it runs on the UI thread before
// any other thread starts.
void publish_current_theme(const std::optional<std::string>& active_theme,
                           const std::optional<std::filesystem::path>& config_folder);

// The five menu-bar colours as 0x00BBGGRR values.
struct MenuBarColors {
  std::uint32_t bar_background = 0;
  std::uint32_t hot_background = 0;
  std::uint32_t text = 0;
  std::uint32_t hot_text = 0;
  std::uint32_t disabled_text = 0;
  bool operator==(const MenuBarColors&) const = default;
};
MenuBarColors theme_menu_bar_colors(const Theme& theme);

}  // namespace tessary::theme
