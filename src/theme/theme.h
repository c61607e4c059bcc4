#pragma once
// Themes: the colours and effect strengths with which the writing window, its
// menu bar and the panels are drawn. The current theme is a process global
// read from any thread under a reader lock and replaced only by the UI thread.

#include <array>
#include <cstdint>
#include <optional>
#include <shared_mutex>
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

// The current theme. Reading holds the read lock for as long as the guard
// lives: copy what is needed and let it go.
class CurrentThemeReader {
 public:
  const Theme& operator*() const { return *theme_; }
  const Theme* operator->() const { return theme_; }

 private:
  friend CurrentThemeReader current_theme();
  CurrentThemeReader(std::shared_lock<std::shared_mutex> lock, const Theme* theme)
      : lock_(std::move(lock)), theme_(theme) {}
  std::shared_lock<std::shared_mutex> lock_;
  const Theme* theme_;
};

CurrentThemeReader current_theme();
void set_current_theme(Theme theme);

// How the current theme is chosen the first time it is read: the theme named
// by `active_theme` in settings.toml (a built-in first, then a user theme),
// else Verdant. A resolver installed before the first read replaces that
// choice (for tests and tools that must not read the user's settings).
using InitialThemeResolver = Theme (*)();
void set_initial_theme_resolver(InitialThemeResolver resolver);
Theme initial_theme();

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
