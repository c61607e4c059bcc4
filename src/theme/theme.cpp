/*
 * Turns theme records into validated themes, holds the current theme for the whole process and
 * derives the native menu bar colours from a theme. The current theme sits in one shared slot
 * beside a generation counter: writers store the theme and then raise the counter, readers take
 * the two in the opposite order. Start-up resolves the configured theme and publishes it through
 * the same path as any later change.
 */
#include "theme/theme.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "config/config_dir.h"
#include "core/log.h"
#include "core/published.h"
#include "theme/user_themes.h"

namespace tessary::theme {
namespace {

constexpr const char* LOG_TARGET = "tessary::theme";

Published<Theme>& current_slot() {
  // Built from the built-in list only, so that whichever thread reads first
  // does no disk I/O; start-up publishes the chosen theme over it.
  static Published<Theme> slot{*builtin_theme_named("Verdant")};
  return slot;
}

// Raised after each theme is published, so that a reader that takes the
// generation before the theme never pairs a new generation with an old theme.
std::atomic<std::uint64_t> theme_generation{0};

// NaN is caught first, because std::clamp would pass it through to lround.
std::uint32_t colorref_component(float value) {
  float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
  return static_cast<std::uint32_t>(std::lround(clamped * 255.0f));
}

// Packs red into the lowest byte, as Windows COLORREF expects: Verdant's background gives bytes
// EE, F1, E9 and so 0xE9F1EE.
std::uint32_t to_colorref(float red, float green, float blue) {
  return colorref_component(red) | (colorref_component(green) << 8) | (colorref_component(blue) << 16);
}

// Uses the same weights and limit as ThemePalette::is_dark, so menu bar and panels agree on finite
// colours; exactly 0.5 counts as dark.
bool is_dark(float red, float green, float blue) {
  return 0.2126f * red + 0.7152f * green + 0.0722f * blue <= 0.5f;
}

}  // namespace

// Both selection forms become one list, and a returned theme has between 1 and MAX_SELECTION_STOPS
// stops. Colour components are not checked.
std::optional<Theme> theme_from_file(ThemeFile file) {
  std::vector<Rgba> stops;
  if (auto* solid = std::get_if<Rgba>(&file.colors.selection)) {
    stops.push_back(*solid);
  } else {
    stops = std::move(std::get<std::vector<Rgba>>(file.colors.selection));
  }
  if (stops.empty()) {
    log::get(LOG_TARGET)->warn("selection gradient is empty");
    return std::nullopt;
  }
  if (stops.size() > MAX_SELECTION_STOPS) {
    log::get(LOG_TARGET)->warn("selection gradient has {} stops, max is {}", stops.size(), MAX_SELECTION_STOPS);
    return std::nullopt;
  }
  const ThemeColors& c = file.colors;
  Theme theme;
  theme.name = std::move(file.name);
  theme.background = c.background;
  theme.text = c.text;
  theme.cursor = c.cursor;
  theme.selection = std::move(stops);
  theme.decoration = c.decoration;
  theme.highlight_bg = c.highlight_bg;
  theme.highlight_text = c.highlight_text;
  theme.code_bg = c.code_bg.value_or(Rgba{c.text[0], c.text[1], c.text[2], 0.12f});
  theme.spell_underline = c.spell_underline;
  theme.flow_background = c.flow_background;
  theme.cursor_glow = c.cursor_glow;
  theme.flow_cursor_glow = c.flow_cursor_glow;
  theme.afterglow = c.afterglow;
  theme.flow_afterglow = c.flow_afterglow;
  theme.flow_vignette = c.flow_vignette;
  theme.bloom_threshold = c.bloom_threshold;
  theme.bloom_intensity = c.bloom_intensity;
  theme.flow_bloom_intensity = c.flow_bloom_intensity;
  return theme;
}

// Sorts by byte order, so upper-case letters come before lower-case ones; themes of equal name
// keep their incoming order.
std::vector<Theme> sort_theme_list(std::vector<Theme> themes) {
  std::stable_sort(themes.begin(), themes.end(),
                   [](const Theme& a, const Theme& b) { return a.name < b.name; });
  return themes;
}

std::vector<Theme> list_themes() { return list_themes(*config::CONFIG_DIR); }

std::shared_ptr<const Theme> current_theme() { return current_slot().load(); }

// Storing before counting is what current_theme_with_generation relies on.
void set_current_theme(Theme theme) {
  current_slot().store(std::move(theme));
  theme_generation.fetch_add(1);
}

CurrentTheme current_theme_with_generation() {
  CurrentTheme current;
  // Read before the theme: a publish in between pairs a new theme with an old generation, which at
  // worst causes one extra refresh.
  current.generation = theme_generation.load();
  current.theme = current_slot().load();
  return current;
}

void publish_current_theme(const std::optional<std::string>& active_theme,
                           const std::optional<std::filesystem::path>& config_folder) {
  // A user theme sharing a built-in's name is never chosen at start-up.
  set_current_theme(resolve_active_theme(active_theme, config_folder));
}

MenuBarColors theme_menu_bar_colors(const Theme& theme) {
  const Rgba& bg = theme.background;
  float hot[3] = {bg[0], bg[1], bg[2]};
  if (!theme.selection.empty()) {
    const Rgba& stop = theme.selection.front();
    float alpha = std::isnan(stop[3]) ? 0.0f : std::clamp(stop[3], 0.0f, 1.0f);
    // Blends the first stop over the background: 0.945 and 0.4 at alpha 0.6 give 0.618.
    for (int i = 0; i < 3; ++i) hot[i] = bg[i] + alpha * (stop[i] - bg[i]);
  }
  MenuBarColors colors;
  colors.bar_background = to_colorref(bg[0], bg[1], bg[2]);
  colors.hot_background = to_colorref(hot[0], hot[1], hot[2]);
  colors.text = is_dark(bg[0], bg[1], bg[2]) ? 0xFFFFFFu : 0u;
  colors.hot_text = is_dark(hot[0], hot[1], hot[2]) ? 0xFFFFFFu : 0u;
  colors.disabled_text = 0x6D6D6Du;
  return colors;
}

}  // namespace tessary::theme
