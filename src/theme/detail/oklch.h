#pragma once
// OKLCH conversions of gamma-encoded sRGB colours, for the panel palette and
// its tests.

#include "theme/theme.h"

namespace tessary::theme::detail {

struct Lch {
  float l = 0.0f;  // Oklab lightness, 0..1
  float c = 0.0f;  // chroma
  float h = 0.0f;  // hue, radians; 0 when the chroma is below 1e-6
};

float srgb_decode(float component);
float srgb_encode(float component);

Lch srgb_to_oklch(const Rgb& color);
// Linear components clamped at 0 from below, encoded, clamped to 0..1.
Rgb oklch_to_srgb(const Lch& color);
// Whether every linear component lies within [-0.0001, 1.0001].
bool in_gamut(const Lch& color);
// Keeps lightness and hue and lowers the chroma (20 bisection steps) until
// the colour fits the sRGB gamut.
Rgb oklch_to_srgb_in_gamut(const Lch& color);

}  // namespace tessary::theme::detail
