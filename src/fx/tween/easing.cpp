#include "fx/tween/easing.h"

namespace tessary::fx {

namespace {
// The usual "back" constant; the cubic term carries one more so that the
// curve still ends at exactly 1.
constexpr float BACK = 1.70158f;
}  // namespace

float ease_out_back(float t) {
  float u = t - 1.0f;
  return 1.0f + (BACK + 1.0f) * u * u * u + BACK * u * u;
}

float ease_in_out_cubic(float t) {
  if (t < 0.5f) return 4.0f * t * t * t;
  float u = 2.0f - 2.0f * t;
  return 1.0f - u * u * u / 2.0f;
}

float ease_out_cubic(float t) {
  float u = 1.0f - t;
  return 1.0f - u * u * u;
}

float ease_in_out_quad(float t) {
  if (t < 0.5f) return 2.0f * t * t;
  float u = 2.0f - 2.0f * t;
  return 1.0f - u * u / 2.0f;
}

}  // namespace tessary::fx
