/*
 * Derives the panel palette from a theme's background, text and cursor, and renders it as CSS. The
 * steps build on each other: surface comes from the tinted background, card is set off from
 * surface, and text, accent and link are then fitted against card, so a change to an early step
 * moves the later colours. Fitting works by bisection in OKLCH, over lightness to gain contrast
 * and over chroma to regain colour. Contrast is measured on the final sRGB values, because gamut
 * fitting and clamping can alter what was asked for.
 */
#include "theme/palette.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "theme/detail/oklch.h"

namespace tessary::theme {
namespace {

using detail::Lch;
using detail::oklch_to_srgb;
using detail::oklch_to_srgb_in_gamut;
using detail::srgb_to_oklch;

constexpr int LIGHTNESS_STEPS = 24;
constexpr int CHROMA_STEPS = 20;

struct Fit {
  Rgb color;
  bool met = false;
};

// Looks for the lightness nearest to fg's own that reaches the target, going lighter for a
// positive dir and darker otherwise. From lightness 0.5 going up, the first try is 0.75; if that
// meets the target the next is 0.625, if not 0.875. The search relies on contrast growing along
// dir.
Fit fit_lightness_for_contrast(const Rgb& fg, const Rgb& bg, float target, float dir) {
  if (contrast_ratio(fg, bg) >= target) return {fg, true};
  Lch lch = srgb_to_oklch(fg);
  float lo = dir > 0.0f ? lch.l : 0.0f;
  float hi = dir > 0.0f ? 1.0f : lch.l;
  Rgb best = fg;
  for (int i = 0; i < LIGHTNESS_STEPS; ++i) {
    float mid = (lo + hi) / 2.0f;
    Rgb candidate = oklch_to_srgb_in_gamut({mid, lch.c, lch.h});
    bool meets = contrast_ratio(candidate, bg) >= target;
    if (meets) best = candidate;
    // Meeting the target walks back towards fg's own lightness; missing it
    // walks further away.
    if (meets == (dir > 0.0f)) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  // If no candidate met the target, best is still fg, which failed the test at the top, so met
  // comes out false.
  return {best, contrast_ratio(best, bg) >= target};
}

Rgb near_white(float hue) { return oklch_to_srgb_in_gamut({0.97f, 0.01f, hue}); }
Rgb near_black(float hue) { return oklch_to_srgb_in_gamut({0.18f, 0.02f, hue}); }

// Moves fg away from bg: a darker fg gets darker, an equal or lighter one lighter. If that side
// runs out of room, near-white or near-black in fg's hue takes its place, whichever contrasts
// more; a tie gives black.
Rgb ensure_contrast(const Rgb& fg, const Rgb& bg, float target) {
  Lch lch = srgb_to_oklch(fg);
  float dir = lch.l < srgb_to_oklch(bg).l ? -1.0f : 1.0f;
  Fit fit = fit_lightness_for_contrast(fg, bg, target, dir);
  if (fit.met) return fit.color;
  Rgb white = near_white(lch.h);
  Rgb black = near_black(lch.h);
  return contrast_ratio(white, bg) > contrast_ratio(black, bg) ? white : black;
}

Rgb shift_lightness(const Rgb& base, const Rgb& ref, float target, float dir, float amount) {
  Lch lch = srgb_to_oklch(base);
  Rgb shifted = oklch_to_srgb_in_gamut({std::clamp(lch.l + dir * amount, 0.0f, 1.0f), lch.c, lch.h});
  // The met flag is ignored on purpose of the result: when the target is out of reach, the fit
  // returns its input, so the plain shift stands.
  if (contrast_ratio(shifted, ref) < target) shifted = fit_lightness_for_contrast(shifted, ref, target, dir).color;
  return shifted;
}

// Raises the chroma of src at its own lightness and hue as far as the gamut, the cap and the
// contrast against ref allow. With a source chroma of 0.08, a gamut limit of 0.15 and a cap of
// 0.12, it tries 0.12 first and searches between 0.08 and 0.12 only if that misses the target.
Rgb raise_chroma(const Rgb& src, float cap, const Rgb& ref, float target) {
  Lch lch = srgb_to_oklch(src);
  float lo = 0.0f;
  float hi = 0.5f;
  for (int i = 0; i < CHROMA_STEPS; ++i) {
    float mid = (lo + hi) / 2.0f;
    if (detail::in_gamut({lch.l, mid, lch.h})) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  // A NaN cap means no cap.
  float raised = std::isnan(cap) ? lo : std::min(lo, cap);
  if (raised <= lch.c) return src;
  // The plain conversion is enough here: raised is no higher than a chroma that already passed the
  // gamut test.
  Rgb candidate = oklch_to_srgb({lch.l, raised, lch.h});
  if (contrast_ratio(candidate, ref) >= target) return candidate;
  lo = lch.c;
  hi = raised;
  for (int i = 0; i < CHROMA_STEPS; ++i) {
    float mid = (lo + hi) / 2.0f;
    if (contrast_ratio(oklch_to_srgb({lch.l, mid, lch.h}), ref) >= target) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  // No raise met the target: the source itself, rather than its round trip
  // through OKLCH, which could land a rounding step below the target.
  if (lo == lch.c) return src;
  return oklch_to_srgb({lch.l, lo, lch.h});
}

Lch with_lightness(Lch lch, float lightness) {
  lch.l = std::clamp(lightness, 0.0f, 1.0f);
  return lch;
}

// A theme file may hold nan or inf (TOML allows them): such a component
// counts as 0, or 1 for +inf.
float finite_component(float value) {
  if (std::isnan(value)) return 0.0f;
  if (std::isinf(value)) return value > 0.0f ? 1.0f : 0.0f;
  return value;
}

// Drops the alpha and replaces non-finite components, since a NaN would spread through the
// conversions and make each contrast comparison false.
Rgb seed(const Rgba& color) {
  return {finite_component(color[0]), finite_component(color[1]), finite_component(color[2])};
}

std::string_view color_scheme(const ThemePalette& palette) { return palette.is_dark ? "dark" : "light"; }

}  // namespace

float relative_luminance(const Rgb& color) {
  return 0.2126f * detail::srgb_decode(color[0]) + 0.7152f * detail::srgb_decode(color[1]) +
         0.0722f * detail::srgb_decode(color[2]);
}

// The order of the arguments does not matter. The 0.05 terms avoid a division by zero for black
// and give black on white 1.05 / 0.05 = 21.
float contrast_ratio(const Rgb& a, const Rgb& b) {
  float la = relative_luminance(a);
  float lb = relative_luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// The temporary shared pointer lives until the end of the full expression, so the theme stays
// alive during the call even if another one is published meanwhile.
ThemePalette derive_palette() { return derive_palette(*current_theme()); }

ThemePalette derive_palette(const Theme& theme) {
  Rgb background = seed(theme.background);
  Rgb text = seed(theme.text);
  Rgb cursor = seed(theme.cursor);
  ThemePalette out;
  // On the stored components, not the decoded ones.
  out.is_dark = 0.2126f * background[0] + 0.7152f * background[1] + 0.0722f * background[2] <= 0.5f;

  // The panels take a hue a third of the wheel away from the background's,
  // on the side nearer to a warm yellow (70 degrees).
  Lch background_lch = srgb_to_oklch(background);
  constexpr float THIRD = 2.0f * std::numbers::pi_v<float> / 3.0f;
  constexpr float WARM = 70.0f * std::numbers::pi_v<float> / 180.0f;
  float plus = background_lch.h + THIRD;
  float minus = background_lch.h - THIRD;
  // Comparing cosines measures the distance around the wheel without handling the wrap at 360
  // degrees. A background hue of 200 gives candidates 320 and 80, and 80 wins; a grey background
  // has hue 0 and gives 120.
  float hue = std::cos(minus - WARM) > std::cos(plus - WARM) ? minus : plus;

  Lch text_lch = srgb_to_oklch(text);
  Rgb tinted_background = oklch_to_srgb_in_gamut({background_lch.l, background_lch.c, hue});
  Rgb tinted_text = oklch_to_srgb_in_gamut({text_lch.l, text_lch.c, hue});

  // Read back from the fitted colour, because changing the hue may have cost chroma to stay in
  // gamut.
  Lch tinted = srgb_to_oklch(tinted_background);
  Lch base_lch{tinted.l, tinted.c * 0.6f, tinted.h};
  Rgb base = oklch_to_srgb_in_gamut(base_lch);
  Lch base_back = srgb_to_oklch(base);
  out.surface = oklch_to_srgb_in_gamut({std::max(base_back.l - 0.03f, 0.0f), base_back.c, base_back.h});
  out.card = shift_lightness(base, out.surface, 1.2f, 1.0f, out.is_dark ? 0.06f : 0.04f);
  // The card serves as both base and reference, so the result is the card darkened by 0.025, or
  // further until it contrasts 1.1 with the card.
  out.bg = shift_lightness(out.card, out.card, 1.1f, -1.0f, 0.025f);
  out.text = ensure_contrast(tinted_text, out.card, 4.5f);

  float cursor_chroma = srgb_to_oklch(cursor).c;
  Rgb accent_seed = contrast_ratio(cursor, out.card) >= 3.0f ? cursor : ensure_contrast(cursor, out.card, 3.0f);
  // Fitting may have cost the cursor some of its chroma; this restores it up to the cursor's
  // original value, as long as the contrast holds.
  out.accent = raise_chroma(accent_seed, cursor_chroma, out.card, 3.0f);
  out.link = raise_chroma(ensure_contrast(cursor, out.card, 4.5f), cursor_chroma, out.card, 4.5f);

  Lch accent = srgb_to_oklch(out.accent);
  // Hover is tried lighter first and goes darker only when the lighter colour falls below 3.0
  // against the card.
  Rgb hover_seed = oklch_to_srgb_in_gamut(with_lightness(accent, accent.l + 0.05f));
  if (contrast_ratio(hover_seed, out.card) < 3.0f) {
    hover_seed = oklch_to_srgb_in_gamut(with_lightness(accent, accent.l - 0.05f));
  }
  out.accent_hover = raise_chroma(hover_seed, accent.c, out.card, 3.0f);

  Lch text_final = srgb_to_oklch(out.text);
  Lch card = srgb_to_oklch(out.card);
  // Muted lies 42% of the way from text to card in lightness, and border 18% of the way from card
  // to text. With text at 0.9 and card at 0.3 that gives 0.648 and 0.408.
  out.muted = oklch_to_srgb_in_gamut({text_final.l + 0.42f * (card.l - text_final.l), text_final.c, text_final.h});
  out.border = oklch_to_srgb_in_gamut({card.l + 0.18f * (text_final.l - card.l), text_final.c, text_final.h});

  Rgb white = near_white(accent.h);
  Rgb black = near_black(accent.h);
  out.accent_text = contrast_ratio(white, out.accent) > contrast_ratio(black, out.accent) ? white : black;
  return out;
}

std::string css_hex_color(const Rgb& color) {
  auto byte = [](float component) -> unsigned {
    if (!(component > 0.0f)) return 0;  // NaN too
    if (component >= 1.0f) return 255;
    // NaN and infinities have returned by now, so lround gets a value strictly between 0 and 255;
    // 0.5 gives 127.5, rounded to 128, or "80".
    return static_cast<unsigned>(std::lround(component * 255.0f));
  };
  return fmt::format("#{:02x}{:02x}{:02x}", byte(color[0]), byte(color[1]), byte(color[2]));
}

// The names are views of string literals, so they stay valid after the palette is gone.
std::array<CssVariable, 10> palette_css_variables(const ThemePalette& palette) {
  return {{
      {"--surface", css_hex_color(palette.surface)},
      {"--card", css_hex_color(palette.card)},
      {"--bg", css_hex_color(palette.bg)},
      {"--text", css_hex_color(palette.text)},
      {"--muted", css_hex_color(palette.muted)},
      {"--border", css_hex_color(palette.border)},
      {"--link", css_hex_color(palette.link)},
      {"--accent", css_hex_color(palette.accent)},
      {"--accent-hover", css_hex_color(palette.accent_hover)},
      {"--accent-text", css_hex_color(palette.accent_text)},
  }};
}

std::string theme_css_block(const ThemePalette& palette) {
  std::string out = fmt::format(":root {{\n    color-scheme: {};\n", color_scheme(palette));
  for (const auto& [name, value] : palette_css_variables(palette)) out += fmt::format("    {}: {};\n", name, value);
  out += "}\n";
  return out;
}

std::string theme_css_block() { return theme_css_block(derive_palette()); }

// The function wrapper keeps s out of the page's globals. Inline properties on the root element
// override the :root rule from theme_css_block, so a shown page changes without its stylesheet
// being touched. The values hold only "#" and hex digits and need no quoting.
std::string theme_css_script(const ThemePalette& palette) {
  std::string out = "(function(){var s=document.documentElement.style;";
  for (const auto& [name, value] : palette_css_variables(palette)) {
    out += fmt::format("s.setProperty('{}','{}');", name, value);
  }
  out += fmt::format("s.setProperty('color-scheme','{}');}})();", color_scheme(palette));
  return out;
}

std::string theme_css_script() { return theme_css_script(derive_palette()); }

}  // namespace tessary::theme
