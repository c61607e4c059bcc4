/*
 * Converts colours between gamma-encoded sRGB and OKLCH by way of linear RGB and Oklab. Towards
 * sRGB, the linear components are kept unclamped until the gamut test has seen them, and only then
 * encoded and clamped. The gamut-fitting conversion repeats that test at falling chroma, so its
 * result keeps the requested lightness and hue where plain clamping could shift both.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "theme/detail/oklch.h"

namespace tessary::theme::detail {
namespace {

constexpr float GAMUT_TOLERANCE = 0.0001f;
constexpr int CHROMA_STEPS = 20;

using Linear = std::array<float, 3>;

// Cubing undoes the cube roots of srgb_to_oklch and keeps the sign, so out-of-range colours give
// components below 0 or above 1 that linear_in_gamut can detect.
Linear oklch_to_linear(const Lch& color) {
  float a = color.c * std::cos(color.h);
  float b = color.c * std::sin(color.h);
  float l_ = color.l + 0.3963377774f * a + 0.2158037573f * b;
  float m_ = color.l - 0.1055613458f * a - 0.0638541728f * b;
  float s_ = color.l - 0.0894841775f * a - 1.2914855480f * b;
  float l = l_ * l_ * l_;
  float m = m_ * m_ * m_;
  float s = s_ * s_ * s_;
  return {4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
          -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
          -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s};
}

bool linear_in_gamut(const Linear& linear) {
  return std::all_of(linear.begin(), linear.end(), [](float component) {
    return component >= -GAMUT_TOLERANCE && component <= 1.0f + GAMUT_TOLERANCE;
  });
}

Rgb encode(const Linear& linear) {
  Rgb out{};
  // The lower clamp comes before encoding because std::pow of a negative base with a fractional
  // exponent gives NaN.
  for (std::size_t i = 0; i < 3; ++i) out[i] = std::clamp(srgb_encode(std::max(linear[i], 0.0f)), 0.0f, 1.0f);
  return out;
}

}  // namespace

float srgb_decode(float component) {
  return component <= 0.04045f ? component / 12.92f : std::pow((component + 0.055f) / 1.055f, 2.4f);
}

float srgb_encode(float component) {
  return component <= 0.0031308f ? 12.92f * component : 1.055f * std::pow(component, 1.0f / 2.4f) - 0.055f;
}

Lch srgb_to_oklch(const Rgb& color) {
  float r = srgb_decode(color[0]);
  float g = srgb_decode(color[1]);
  float b = srgb_decode(color[2]);
  float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
  float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
  float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
  float lightness = 0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s;
  float ok_a = 1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s;
  float ok_b = 0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s;
  float chroma = std::sqrt(ok_a * ok_a + ok_b * ok_b);
  // Near grey, the angle would come from rounding noise alone, so it is fixed at 0.
  return {lightness, chroma, chroma < 1e-6f ? 0.0f : std::atan2(ok_b, ok_a)};
}

Rgb oklch_to_srgb(const Lch& color) { return encode(oklch_to_linear(color)); }

bool in_gamut(const Lch& color) { return linear_in_gamut(oklch_to_linear(color)); }

Rgb oklch_to_srgb_in_gamut(const Lch& color) {
  Linear linear = oklch_to_linear(color);
  if (linear_in_gamut(linear)) return encode(linear);
  // lo is the highest chroma known to fit, starting from grey, and hi one that does not. Twenty
  // halvings narrow a chroma of 0.4 to about 4e-7.
  float lo = 0.0f;
  float hi = color.c;
  for (int i = 0; i < CHROMA_STEPS; ++i) {
    float mid = (lo + hi) / 2.0f;
    if (linear_in_gamut(oklch_to_linear({color.l, mid, color.h}))) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return oklch_to_srgb({color.l, lo, color.h});
}

}  // namespace tessary::theme::detail
