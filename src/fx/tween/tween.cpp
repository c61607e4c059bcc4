/*
 * Evaluates tweens at a progress value. Both public functions go through one visitor, which
 * returns a constant as it is, blends an eased pair by its curve, or finds the two keys around t
 * and runs the spline through them. Scalars and vectors share that path, since mix and catmull_rom
 * are overloaded for both.
 */
#include "fx/tween/tween.h"

#include <cmath>

namespace tessary::fx {
namespace {

// At u = 0 this gives p1 and at u = 1 it gives p2; p0 and p3 only shape the slope.
float catmull_rom(float p0, float p1, float p2, float p3, float u) {
  float u2 = u * u;
  float u3 = u2 * u;
  return 0.5f * (2.0f * p1 + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * u3);
}

Vec3 catmull_rom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float u) {
  Vec3 out{};
  for (std::size_t c = 0; c < 3; ++c) out[c] = catmull_rom(p0[c], p1[c], p2[c], p3[c], u);
  return out;
}

float mix(float from, float to, float eased) { return from + (to - from) * eased; }

Vec3 mix(const Vec3& from, const Vec3& to, float eased) {
  return {mix(from[0], to[0], eased), mix(from[1], to[1], eased), mix(from[2], to[2], eased)};
}

// One segment search on the shared times; the end keys are repeated so the
// curve needs no tangents of its own at the ends.
template <class Value>
Value sample_keys(const Keyframes<Value>& keys, float t) {
  const auto& times = keys.times();
  const auto& values = keys.values();
  std::size_t n = keys.count();
  // Before the first key or after the last the end value holds, and a single key is settled here.
  if (t <= times[0]) return values[0];
  if (t >= times[n - 1]) return values[n - 1];
  std::size_t i = 1;
  while (i < n - 1 && !(t < times[i])) ++i;
  float span = times[i] - times[i - 1];
  // A span under 1e-10 is not divided by; u = 0 then yields the segment's first key.
  float u = std::fabs(span) < 1e-10f ? 0.0f : (t - times[i - 1]) / span;
  const Value& p0 = i - 1 == 0 ? values[i - 1] : values[i - 2];
  const Value& p3 = i + 1 >= n ? values[n - 1] : values[i + 1];
  return catmull_rom(p0, values[i - 1], values[i], p3, u);
}

template <class Value, class Variant>
Value sample(const Variant& tween, float t) {
  return std::visit(
      [t](const auto& curve) -> Value {
        using Curve = std::decay_t<decltype(curve)>;
        if constexpr (std::is_same_v<Curve, Constant<Value>>) {
          return curve.value;
        } else if constexpr (std::is_same_v<Curve, Eased<Value>>) {
          return mix(curve.from, curve.to, curve.easing(t));
        } else {
          return sample_keys(curve, t);
        }
      },
      tween);
}

}  // namespace

float sample_tween(const Tween& tween, float t) { return sample<float>(tween, t); }

Vec3 sample_tween3(const Tween3& tween, float t) { return sample<Vec3>(tween, t); }

}  // namespace tessary::fx
