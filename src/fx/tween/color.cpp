#include "fx/tween/color.h"

#include <algorithm>
#include <cmath>

namespace tessary::fx {
namespace {

constexpr float EPSILON = 1e-7f;

struct Hsl {
  float hue = 0.0f;  // 0..1
  float saturation = 0.0f;
  float lightness = 0.0f;
};

Hsl to_hsl(const Vec3& c) {
  float r = c[0], g = c[1], b = c[2];
  float high = std::max({r, g, b});
  float low = std::min({r, g, b});
  Hsl out;
  out.lightness = (high + low) / 2.0f;
  float range = high - low;
  if (range < EPSILON) return out;
  // HDR colours can make the denominator vanish (max + min = 2 at lightness
  // 1). Every saturation gives the same colour there, so it counts as 0
  // rather than dividing by zero; elsewhere the formula stands, including
  // the negative saturations of max + min > 2, which convert back exactly.
  float denominator = out.lightness <= 0.5f ? high + low : 2.0f - high - low;
  out.saturation = std::fabs(denominator) < EPSILON ? 0.0f : range / denominator;
  float hue = 0.0f;
  if (std::fabs(r - high) < EPSILON) {
    hue = (g - b) / range + (g < b ? 6.0f : 0.0f);
  } else if (std::fabs(g - high) < EPSILON) {
    hue = (b - r) / range + 2.0f;
  } else {
    hue = (r - g) / range + 4.0f;
  }
  out.hue = hue / 6.0f;
  return out;
}

float hue_channel(float p, float q, float t) {
  if (t < 0.0f) t += 1.0f;
  if (t > 1.0f) t -= 1.0f;
  if (t < 1.0f / 6.0f) return p + (q - p) * 6.0f * t;
  if (t < 0.5f) return q;
  if (t < 2.0f / 3.0f) return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
  return p;
}

Vec3 to_rgb(const Hsl& c) {
  // A negative saturation (HDR, max + min > 2) is a real colour, not grey.
  if (std::fabs(c.saturation) < EPSILON) return {c.lightness, c.lightness, c.lightness};
  float q = c.lightness < 0.5f ? c.lightness * (1.0f + c.saturation)
                               : c.lightness + c.saturation - c.lightness * c.saturation;
  float p = 2.0f * c.lightness - q;
  return {hue_channel(p, q, c.hue + 1.0f / 3.0f), hue_channel(p, q, c.hue), hue_channel(p, q, c.hue - 1.0f / 3.0f)};
}

}  // namespace

Vec3 lerp_color_hsl(const Vec3& a, const Vec3& b, float t) {
  if (t <= 0.0f) return a;
  if (t >= 1.0f) return b;
  Hsl from = to_hsl(a);
  Hsl to = to_hsl(b);
  float dh = to.hue - from.hue;
  if (dh > 0.5f) {
    dh -= 1.0f;
  } else if (dh < -0.5f) {
    dh += 1.0f;
  }
  Hsl mixed;
  // The hue modulo 1, in 0..1 also when negative (floor rather than fmod,
  // which costs as much as the rest of the blend).
  float hue = from.hue + dh * t;
  mixed.hue = hue - std::floor(hue);
  mixed.saturation = from.saturation + (to.saturation - from.saturation) * t;
  mixed.lightness = from.lightness + (to.lightness - from.lightness) * t;
  return to_rgb(mixed);
}

}  // namespace tessary::fx
