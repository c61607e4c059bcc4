/*
 * Checks the path from a theme's seed colours to a finished palette and on to the CSS text that
 * carries it. Built-in themes, awkward seeds and a parsed theme file go through derive_palette,
 * and the results are held to contrast targets against the card colour. The hex writer, the CSS
 * block and the script are compared with exact strings, some of them from a palette filled in by
 * hand. The last test sets the current theme, which the calls without an argument read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "theme/detail/oklch.h"
#include "theme/palette.h"
#include "theme/user_themes.h"

namespace tessary::theme {
namespace {

// Drops alpha, so that a theme's colour can be compared with a palette's.
Rgb rgb(const Rgba& color) { return {color[0], color[1], color[2]}; }

// Feeds the finiteness and range checks; a colour missing from this list is skipped by both.
std::vector<Rgb> colours(const ThemePalette& p) {
  return {p.surface, p.card, p.bg, p.text, p.muted, p.border, p.accent, p.accent_hover, p.link, p.accent_text};
}

// The guarantees every palette keeps: text and links readable on the card,
// accents visible on it. Where even near-white or near-black cannot reach a
// target, the better of those two is used, and that is what is checked.
// (An HDR cursor that already stands out is kept as the accent as it is, so
// only finiteness holds for every colour; the hex writer saturates.)
void expect_guarantees(const ThemePalette& p) {
  for (const Rgb& colour : colours(p)) {
    for (float component : colour) EXPECT_TRUE(std::isfinite(component)) << component;
  }
  // Keeps the hue of the given colour, builds a near-white and a near-black from it, and answers
  // the higher of their contrasts with the card.
  auto best_extreme = [&](const Rgb& from) {
    float hue = detail::srgb_to_oklch(from).h;
    return std::max(contrast_ratio(detail::oklch_to_srgb_in_gamut({0.97f, 0.01f, hue}), p.card),
                    contrast_ratio(detail::oklch_to_srgb_in_gamut({0.18f, 0.02f, hue}), p.card));
  };
  // A ratio under the target is not a failure in itself: it passes if it equals the best extreme
  // to within 0.001. A colour that misses the target while a better extreme exists fails.
  auto expect_at_least = [&](const char* what, const Rgb& colour, float target) {
    float ratio = contrast_ratio(colour, p.card);
    if (ratio < target) {
      EXPECT_NEAR(ratio, best_extreme(colour), 1e-3f) << what;
    } else {
      SUCCEED();
    }
  };
  expect_at_least("text", p.text, 4.5f);
  expect_at_least("link", p.link, 4.5f);
  expect_at_least("accent", p.accent, 3.0f);
  expect_at_least("accent hover", p.accent_hover, 3.0f);
}

TEST(Palette, BuiltinThemes) {
  // Built-ins not named here must come out light, so a new dark one has to be added. Names are
  // compared byte for byte, accents included.
  const std::set<std::string> dark = {"Catppuccin Frappé", "Catppuccin Macchiato", "Catppuccin Mocha"};
  for (const Theme& theme : builtin_themes()) {
    SCOPED_TRACE(theme.name);
    ThemePalette p = derive_palette(theme);
    EXPECT_EQ(p.is_dark, dark.contains(theme.name));
    // The built-ins all reach every target outright.
    EXPECT_GE(contrast_ratio(p.text, p.card), 4.5f);
    EXPECT_GE(contrast_ratio(p.link, p.card), 4.5f);
    EXPECT_GE(contrast_ratio(p.accent, p.card), 3.0f);
    EXPECT_GE(contrast_ratio(p.accent_hover, p.card), 3.0f);
    expect_guarantees(p);
    for (const Rgb& colour : colours(p)) {
      // Both comparisons are false for NaN, so NaN fails here as well.
      for (float component : colour) EXPECT_TRUE(component >= 0.0f && component <= 1.0f) << component;
    }
    // A cursor that already stands out on the card is the accent as it is.
    if (contrast_ratio(rgb(theme.cursor), p.card) >= 3.0f) {
      EXPECT_EQ(p.accent, rgb(theme.cursor));
    }
    // The surface sits a little below the card, the recessed background too.
    EXPECT_LT(relative_luminance(p.surface), relative_luminance(p.card));
    // Strictly less, which needs a card brighter than pure black. Only the built-ins are held to
    // this order, not the edge-case seeds below.
    EXPECT_LT(relative_luminance(p.bg), relative_luminance(p.card));
    std::string block = theme_css_block(p);
    // Browsers pick the colours of their own controls and scrollbars by color-scheme, so it has to
    // agree with is_dark.
    EXPECT_NE(block.find(p.is_dark ? "color-scheme: dark;" : "color-scheme: light;"), std::string::npos);
  }
}

TEST(Palette, SeedEdgeCases) {
  struct Row {
    const char* name;
    Rgba background, text, cursor;
    // False means only that the accent is not compared with the cursor, not that the two must
    // differ.
    bool accent_is_cursor;
  };
  // With black on black the seeds have no contrast at all, so a palette that passed them through
  // unchanged would fail the text check.
  const std::vector<Row> rows = {
      {"neutral grey background", {0.5f, 0.5f, 0.5f, 1}, {0.1f, 0.1f, 0.1f, 1}, {0.2f, 0.4f, 0.8f, 1}, false},
      {"dark cursor on white stays the accent", {1, 1, 1, 1}, {0, 0, 0, 1}, {0.1f, 0.2f, 0.55f, 1}, true},
      {"cursor as light as the card", {0.95f, 0.95f, 0.9f, 1}, {0.2f, 0.2f, 0.2f, 1}, {0.96f, 0.95f, 0.9f, 1},
       false},
      {"black on black", {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, false},
      {"HDR seeds", {0.02f, 0.02f, 0.03f, 1}, {1.8f, 1.6f, 1.2f, 1}, {2.0f, 0.3f, 0.1f, 1}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The copy supplies the fields that a row does not set; only the three seeds below vary.
    Theme theme = *builtin_theme_named("Verdant");
    theme.background = row.background;
    theme.text = row.text;
    theme.cursor = row.cursor;
    ThemePalette p = derive_palette(theme);
    expect_guarantees(p);
    if (row.accent_is_cursor) {
      EXPECT_EQ(p.accent, rgb(row.cursor));
    }
  }
}

TEST(Palette, ThemeFileWithNotANumber) {
  // TOML lets a theme file say nan and inf; such components count as 0
  // (nan, -inf) or 1 (+inf).
  auto file = parse_theme_file(
      "name = \"Odd\"\n[colors]\n"
      "background = [nan, 0.9, inf, 1.0]\n"
      "text = [-inf, nan, 0.2, 1.0]\n"
      "cursor = [inf, nan, -nan, 1.0]\n"
      "decoration = [0.7, 0.7, 0.7, 0.7]\n"
      "highlight_bg = [0.8, 0.7, 0.3, 1.0]\n"
      "highlight_text = [0.2, 0.2, 0.2, 1.0]\n"
      "selection = [0.5, 0.5, 0.5, 0.6]\n");
  ASSERT_TRUE(file.has_value());
  std::optional<Theme> odd = theme_from_file(*file);
  ASSERT_TRUE(odd.has_value());
  // The NaN must still be there after loading. Otherwise the comparison below would not show that
  // derive_palette itself replaces it.
  ASSERT_TRUE(std::isnan(odd->background[0]));
  // The same theme with the rule above applied by hand: the background {nan, 0.9, inf} becomes {0,
  // 0.9, 1}, and the cursor's -nan counts as 0 just like nan.
  Theme finite = *odd;
  finite.background = {0.0f, 0.9f, 1.0f, 1.0f};
  finite.text = {0.0f, 0.0f, 0.2f, 1.0f};
  finite.cursor = {1.0f, 0.0f, 0.0f, 1.0f};
  ThemePalette p = derive_palette(*odd);
  // NaN equals nothing, not even itself, so one left in the palette would fail this too.
  EXPECT_EQ(p, derive_palette(finite));
  expect_guarantees(p);
  for (const auto& [name, value] : palette_css_variables(p)) {
    // Seven characters are the # and six lower-case hex digits, two for each channel.
    EXPECT_EQ(value.size(), 7u) << name;
    EXPECT_EQ(value.find_first_not_of("#0123456789abcdef"), std::string::npos) << name << " " << value;
  }
}

TEST(Palette, HexBytesSaturate) {
  struct Row {
    Rgb colour;
    const char* hex;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Components are scaled by 255 and rounded to the nearest byte: 0.5 gives 127.5, so 128 or 80 in
  // hex, while 0.0019 gives 0.48 and 0.0021 gives 0.54, so 00 and 01. Values outside 0 to 1 must
  // be clamped before they become integers, because converting a float as large as 1e30 is
  // undefined in C++.
  const std::vector<Row> rows = {
      {{0, 0, 0}, "#000000"},         {{1, 1, 1}, "#ffffff"},       {{1.0f, 2.5f, 1e30f}, "#ffffff"},
      {{-0.2f, -1e30f, 0}, "#000000"}, {{nan, inf, -inf}, "#00ff00"}, {{0.5f, 0.2f, 0.999f}, "#8033ff"},
      {{0.0019f, 0.0021f, 0.1f}, "#00011a"},
  };
  for (const Row& row : rows) EXPECT_EQ(css_hex_color(row.colour), row.hex);
}

TEST(Palette, CssBlockAndScript) {
  // Filled by hand, so the expected strings depend on the writers alone and not on how palettes
  // are derived.
  ThemePalette p;
  p.surface = {0.1f, 0.1f, 0.1f};
  p.card = {0.2f, 0.2f, 0.2f};
  p.bg = {0.15f, 0.15f, 0.15f};
  p.text = {0.9f, 0.9f, 0.9f};
  p.muted = {0.6f, 0.6f, 0.6f};
  p.border = {0.3f, 0.3f, 0.3f};
  p.accent = {1.0f, 0.0f, 0.0f};
  p.accent_hover = {1.0f, 0.2f, 0.2f};
  p.link = {0.0f, 0.0f, 1.0f};
  p.accent_text = {1.0f, 1.0f, 1.0f};
  p.is_dark = true;
  // Compared whole, so the order of the variables, the indentation and the final line feed all
  // count.
  EXPECT_EQ(theme_css_block(p),
            ":root {\n"
            "    color-scheme: dark;\n"
            "    --surface: #1a1a1a;\n"
            "    --card: #333333;\n"
            "    --bg: #262626;\n"
            "    --text: #e6e6e6;\n"
            "    --muted: #999999;\n"
            "    --border: #4d4d4d;\n"
            "    --link: #0000ff;\n"
            "    --accent: #ff0000;\n"
            "    --accent-hover: #ff3333;\n"
            "    --accent-text: #ffffff;\n"
            "}\n");
  p.is_dark = false;
  // The function wrapper keeps `s` out of the page's global scope. Properties set on the root
  // element's own style win over a plain :root rule, so running the script recolours a page that
  // already has the block.
  EXPECT_EQ(theme_css_script(p),
            "(function(){var s=document.documentElement.style;"
            "s.setProperty('--surface','#1a1a1a');s.setProperty('--card','#333333');"
            "s.setProperty('--bg','#262626');s.setProperty('--text','#e6e6e6');"
            "s.setProperty('--muted','#999999');s.setProperty('--border','#4d4d4d');"
            "s.setProperty('--link','#0000ff');s.setProperty('--accent','#ff0000');"
            "s.setProperty('--accent-hover','#ff3333');s.setProperty('--accent-text','#ffffff');"
            "s.setProperty('color-scheme','light');})();");
  // Any theme's block has thirteen lines.
  for (const Theme& theme : builtin_themes()) {
    std::string block = theme_css_block(derive_palette(theme));
    // One line opens the rule, one holds color-scheme, ten hold the variables and one closes it.
    // Counting line feeds gives 13 only because the last line ends with one too.
    EXPECT_EQ(std::count(block.begin(), block.end(), '\n'), 13) << theme.name;
  }
}

TEST(Palette, CurrentThemeIsTheDefault) {
  set_current_theme(*builtin_theme_named("Catppuccin Mocha"));
  EXPECT_EQ(derive_palette(), derive_palette(*builtin_theme_named("Catppuccin Mocha")));
  EXPECT_EQ(theme_css_script(), theme_css_script(derive_palette()));
  // Switching a second time shows that the result follows the current theme and is not kept from
  // the first call.
  set_current_theme(*builtin_theme_named("Verdant"));
  EXPECT_EQ(theme_css_block(), theme_css_block(derive_palette(*builtin_theme_named("Verdant"))));
}

}  // namespace
}  // namespace tessary::theme
