#pragma once
// The panel palette: the colours the web panels take from the current
// theme. A theme gives three seeds (background, text, cursor); the palette
// derives ten colours from them in OKLCH and guarantees WCAG contrast between
// text, accents and the card they sit on. Two renderings carry it into pages:
// a `:root` rule for pages being built and a script for a page already shown.

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "theme/theme.h"

namespace tessary::theme {

// sRGB triples in 0..1, gamma-encoded.
struct ThemePalette {
  Rgb surface{};       // page surface, a little darker than the card
  Rgb card{};          // card and pane background
  Rgb bg{};            // recessed background
  Rgb text{};          // contrast at least 4.5 against the card
  Rgb muted{};         // secondary text
  Rgb border{};
  Rgb accent{};        // from the cursor colour, contrast at least 3 against the card
  Rgb accent_hover{};  // likewise
  Rgb link{};          // from the cursor colour, contrast at least 4.5 against the card
  Rgb accent_text{};   // near-white or near-black, for text on the accent
  bool is_dark = false;
  bool operator==(const ThemePalette&) const = default;
};

// For the current theme.
ThemePalette derive_palette();
// For a given theme. Seed components that are not finite count as 0 (NaN,
// -inf) or 1 (+inf).
ThemePalette derive_palette(const Theme& theme);

// The ten custom properties in the order pages declare them ("--link" before
// "--accent"), each with its "#rrggbb" value.
using CssVariable = std::pair<std::string_view, std::string>;
std::array<CssVariable, 10> palette_css_variables(const ThemePalette& palette);

// ":root {" with color-scheme and the ten properties, thirteen lines.
std::string theme_css_block(const ThemePalette& palette);
std::string theme_css_block();
// A script that sets the same properties on a shown page, color-scheme last.
std::string theme_css_script(const ThemePalette& palette);
std::string theme_css_script();

// "#" and three lower-case hex bytes; each byte saturates at 00 and ff (NaN
// gives 00).
std::string css_hex_color(const Rgb& color);

// WCAG measures of gamma-encoded sRGB colours.
float relative_luminance(const Rgb& color);
float contrast_ratio(const Rgb& a, const Rgb& b);

}  // namespace tessary::theme
