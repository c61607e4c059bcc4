/*
 * Checks the built-in themes against fixed expectations: their order and sorted listing, chosen
 * colour values, the one to seven stops allowed in a selection, and the packed colours derived for
 * the menu bar. Themes are looked up by exact name or built from a theme file record, and both
 * ways yield an optional that is empty on failure. The last test replaces the process-wide current
 * theme and puts Verdant back, so the order of its steps matters.
 */
#include <gtest/gtest.h>

#include "theme/theme.h"

namespace tessary::theme {
namespace {

TEST(Themes, BuiltinOrderNamesAndSortedList) {
  std::vector<Theme> themes = builtin_themes();
  std::vector<std::string> names;
  for (const Theme& theme : themes) names.push_back(theme.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Verdant", "Ember", "Lagoon", "Catppuccin Latte", "Catppuccin Frappé",
                                             "Catppuccin Macchiato", "Catppuccin Mocha"}));
  names.clear();
  for (const Theme& theme : list_themes()) names.push_back(theme.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Catppuccin Frappé", "Catppuccin Latte", "Catppuccin Macchiato",
                                             "Catppuccin Mocha", "Ember", "Lagoon", "Verdant"}));
}

TEST(Themes, SpotValuesOfTheBuiltins) {
  Theme verdant = *builtin_theme_named("Verdant");
  EXPECT_EQ(verdant.background, (Rgba{0.935f, 0.945f, 0.915f, 1.0f}));
  EXPECT_EQ(verdant.selection.size(), 3u);
  EXPECT_EQ(verdant.selection[1], (Rgba{0.77f, 0.64f, 0.34f, 0.6f}));
  EXPECT_EQ(verdant.code_bg, (Rgba{0.2f, 0.26f, 0.24f, 0.12f}));
  EXPECT_FLOAT_EQ(verdant.flow_bloom_intensity, 0.12f);
  Theme mocha = *builtin_theme_named("Catppuccin Mocha");
  EXPECT_EQ(mocha.selection.size(), 2u);
  EXPECT_EQ(mocha.selection[0], (Rgba{0.965f, 0.494f, 0.839f, 0.55f}));
  EXPECT_EQ(mocha.flow_afterglow, (Rgb{1.20f, 0.55f, 0.80f}));
  EXPECT_FLOAT_EQ(mocha.bloom_threshold, 0.85f);
  Theme ember = *builtin_theme_named("Ember");
  EXPECT_EQ(ember.spell_underline, (Rgba{2.5f, 0.1f, 0.85f, 0.15f}));
  Theme frappe = *builtin_theme_named("Catppuccin Frappé");
  EXPECT_EQ(frappe.highlight_text, (Rgba{0.188f, 0.204f, 0.275f, 1.0f}));
  // The lookup is exact to the accent: the same name with a plain e finds nothing.
  EXPECT_FALSE(builtin_theme_named("Catppuccin Frappe").has_value());
}

TEST(Themes, SelectionGradientLimits) {
  ThemeFile file = builtin_theme_files().front();
  file.colors.selection = Rgba{0.1f, 0.2f, 0.3f, 0.4f};
  // Stops the test before the dereference below could touch an empty optional.
  ASSERT_TRUE(theme_from_file(file).has_value());
  EXPECT_EQ(theme_from_file(file)->selection.size(), 1u);
  file.colors.selection = std::vector<Rgba>{};
  EXPECT_FALSE(theme_from_file(file).has_value());
  file.colors.selection = std::vector<Rgba>(7, Rgba{});
  EXPECT_TRUE(theme_from_file(file).has_value());
  file.colors.selection = std::vector<Rgba>(8, Rgba{});
  EXPECT_FALSE(theme_from_file(file).has_value());
  // Eight stops would leave the result empty, so a valid single colour goes back in before the
  // next dereference.
  file.colors.selection = Rgba{};
  file.colors.code_bg = Rgba{1, 0, 0, 1};
  EXPECT_EQ(theme_from_file(file)->code_bg, (Rgba{1, 0, 0, 1}));
}

TEST(Themes, MenuBarColours) {
  MenuBarColors verdant = theme_menu_bar_colors(*builtin_theme_named("Verdant"));
  // Channels are scaled by 255 and rounded, with red in the lowest byte: 0.945 * 255 = 240.975
  // gives 241 for green, where truncation would give 240.
  EXPECT_EQ(verdant.bar_background, 238u | (241u << 8) | (233u << 16));
  EXPECT_EQ(verdant.hot_background, 218u | (158u << 8) | (176u << 16));
  EXPECT_EQ(verdant.text, 0u);
  EXPECT_EQ(verdant.hot_text, 0u);
  MenuBarColors mocha = theme_menu_bar_colors(*builtin_theme_named("Catppuccin Mocha"));
  EXPECT_EQ(mocha.bar_background, 30u | (30u << 8) | (46u << 16));
  EXPECT_EQ(mocha.text, 0xFFFFFFu);
  EXPECT_EQ(mocha.disabled_text, 0x6D6D6Du);
}

TEST(Themes, CurrentThemeStartsAsVerdantAndCanBeReplaced) {
  // Holds only while nothing earlier in the process has left another theme published.
  EXPECT_EQ(current_theme()->name, "Verdant");
  set_current_theme(*builtin_theme_named("Ember"));
  EXPECT_EQ(current_theme()->name, "Ember");
  set_current_theme(*builtin_theme_named("Verdant"));
}

}  // namespace
}  // namespace tessary::theme
